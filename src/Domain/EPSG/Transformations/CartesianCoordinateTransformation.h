// Abstract base of the transformations that work on geocentric Cartesian coordinates (geocentric
// translations, Helmert 7- and 15-parameter, Molodensky-Badekas): the point is brought into
// geocentric space on the source datum, moved there by the method, and brought back to geographic
// coordinates on the target datum. Whether geographic coordinates are converted is decided by the
// kinds of the source and target CRS alone, not by the domain a method's name gives.
#pragma once

#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class CartesianCoordinateTransformation : public CoordinateTransformation {
public:
    using CoordinateTransformation::CoordinateTransformation;

    // Source not geocentric: lat, lon, h on the source datum -> X, Y, Z; then the method's move
    // of X, Y, Z; target not geocentric: X, Y, Z -> lat, lon, h on the target datum. False, with
    // the point unchanged, when either conversion fails (a datum without usable ellipsoid or prime
    // meridian, or an operation of conversion type, which records no datums).
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;

    // Moves one geocentric point (metres) in place.
    virtual void TransformGeocentric(double &X, double &Y, double &Z) const = 0;

private:
    // A datum's constants as read for the points (the datums are set by the constructor, or later
    // by UseCRSPair): read again whenever the datums were set since.
    struct Side {
        unsigned datumsSet = 0; // m_datumsSet when read; 0: not read
        DatumFrame frame;
        bool usable = false;
    };
    const Side &Read(Side &side, const Datum *datum) const;

    Side m_source, m_target;
};

} // namespace Domain::EPSG
