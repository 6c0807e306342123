// Geographic/geocentric conversion, EPSG method 9602 (EPSG Guidance Note 7-2, section 4.1.1), on
// the datum of the operation's source CRS (or of the CRS pair the caller gives a conversion that
// names no CRSs). Forward always goes from lat, lon, h to X, Y, Z and
// reverse from X, Y, Z to lat, lon, h, whatever the kinds of the operation's CRSs.
#pragma once

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class GeogGeocen_CoordinateTransformation : public CoordinateTransformation {
public:
    GeogGeocen_CoordinateTransformation(CoordOp *operation, bool reverse);
    // Refuses a conversion whose ellipsoid is unknown: one that names no CRSs, made without
    // the caller's CRS pair (it could convert no point).
    void ReadParameters() override;
    // False, with nothing written, when the datum, its ellipsoid or its prime meridian is missing.
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;
};

} // namespace Domain::EPSG
