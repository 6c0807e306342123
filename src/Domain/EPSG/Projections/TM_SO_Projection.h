// Transverse Mercator (South Orientated), EPSG method 9808, after EPSG Guidance Note 7-2 section
// 3.4.1.2: the grid axes point west and south, so the easting and northing outputs hold the
// westing W and the southing S. The ordinary Transverse Mercator with both axes reversed.
#pragma once

#include "Domain/EPSG/Projections/TM_Projection.h"

namespace Domain::EPSG {

class TM_SO_Projection : public TM_Projection {
public:
    explicit TM_SO_Projection(CoordRefSys *crs);

    std::string GetName() const override;
};

} // namespace Domain::EPSG
