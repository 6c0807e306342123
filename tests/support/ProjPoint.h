// One point through PROJ, the independent implementation the station tests agree with: the
// projection of an EPSG projected CRS both ways, its convergence and point scale factor, and the
// geocentric coordinates of a point on an ellipsoid. Every length is in metres and every angle
// in radians: the projection is taken in metres, since PROJ's factors on a grid in feet come out
// scaled by the unit. And a check that a station record holds one position. Only test programs
// that link PROJ include this.
#pragma once

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <string>

#include "Domain/Stations/KelvarinStation.h"

namespace ProjPoint {

struct PjDeleter {
    void operator()(PJ *p) const { proj_destroy(p); }
};
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

inline PJ_CONTEXT *Context()
{
    static PJ_CONTEXT *ctx = [] {
        PJ_CONTEXT *c = proj_context_create();
        proj_context_set_enable_network(c, 0);
        proj_log_level(c, PJ_LOG_NONE);
        return c;
    }();
    return ctx;
}

// The projection of the CRS, longitude and latitude in radians to easting and northing in metres.
inline PjPtr ProjectionInMetres(int crsCode)
{
    PjPtr crs(proj_create(Context(), ("EPSG:" + std::to_string(crsCode)).c_str()));
    if (!crs)
        return nullptr;
    const char *text = proj_as_proj_string(Context(), crs.get(), PJ_PROJ_4, nullptr);
    if (!text)
        return nullptr;
    std::string definition = text;
    for (const std::string drop : {" +type=crs", " +no_defs"})
        if (const auto at = definition.find(drop); at != std::string::npos)
            definition.erase(at, drop.size());
    if (const auto at = definition.find("+units="); at != std::string::npos)
        definition.replace(at, definition.find(' ', at) - at, "+units=m");
    return PjPtr(proj_create(Context(), definition.c_str()));
}

struct Grid {
    double easting = NAN, northing = NAN;
};
struct Geographic {
    double latitude = NAN, longitude = NAN;
};
struct Factors {
    double convergence = NAN, scale = NAN; // convergence from grid north to true north
};
struct Geocentric {
    double X = NAN, Y = NAN, Z = NAN;
};

inline Grid Forward(int crsCode, double latitude, double longitude)
{
    PjPtr p = ProjectionInMetres(crsCode);
    if (!p)
        return {};
    const PJ_COORD c = proj_trans(p.get(), PJ_FWD, proj_coord(longitude, latitude, 0, 0));
    return {c.xy.x, c.xy.y};
}

inline Geographic Inverse(int crsCode, double easting, double northing)
{
    PjPtr p = ProjectionInMetres(crsCode);
    if (!p)
        return {};
    const PJ_COORD c = proj_trans(p.get(), PJ_INV, proj_coord(easting, northing, 0, 0));
    return {c.lp.phi, c.lp.lam};
}

// PROJ's meridian convergence runs from true north to grid north: the other sign of ours. The
// longitude is counted from the CRS's prime meridian (Paris for 27572), as the station keeps it;
// Forward and Inverse count it from Greenwich.
inline Factors FactorsAt(int crsCode, double latitude, double longitude)
{
    PjPtr p = ProjectionInMetres(crsCode);
    if (!p)
        return {};
    const PJ_FACTORS f = proj_factors(p.get(), proj_coord(longitude, latitude, 0, 0));
    if (proj_errno(p.get()) != 0)
        return {};
    return {-f.meridian_convergence, f.meridional_scale};
}

// `ellipsoid` as PROJ names it ("GRS80").
inline Geocentric GeocentricOf(const std::string &ellipsoid, double latitude, double longitude, double height)
{
    PjPtr p(proj_create(Context(), ("+proj=cart +ellps=" + ellipsoid).c_str()));
    if (!p)
        return {};
    const PJ_COORD c = proj_trans(p.get(), PJ_FWD, proj_coord(longitude, latitude, height, 0));
    return {c.xyz.x, c.xyz.y, c.xyz.z};
}

// Agreement with PROJ: 5e-11 radians is 0.3 mm on the ground (PROJ takes the false origin of a
// grid in US survey feet in metres rounded to 0.1 micrometre, which moves it 0.1 mm).
constexpr double kAngle = 5e-11;
constexpr double kScale = 1e-10;
// 1 mm: PROJ's Paris meridian (2 deg 20 min 14.025 s) lies 5.8e-11 radians from the dataset's
// 2.5969213 grads, 0.25 mm at the geocentric coordinates of France.
constexpr double kMetres = 1e-3;

// The record holds one position: its geographic, geocentric (metres), grid and factor values
// agree with PROJ at its point, on its grid when it has one (without one: no easting and
// northing, no factors). `gridUnit` and `heightUnit` are the metres of one unit of its easting
// and northing and of its height; `ellipsoid` is PROJ's name of its ellipsoid and
// `primeMeridian` the Greenwich longitude (radians) its longitudes are counted from.
inline void ExpectOnePosition(const KelvarinStation &s, double gridUnit, double heightUnit, const std::string &where,
                              const std::string &ellipsoid = "GRS80", double primeMeridian = 0.0)
{
    SCOPED_TRACE(where);
    if (s.geocen_uom_code == 0) {
        // No height was read or kept, so no geocentric coordinates were computed.
        EXPECT_EQ(s.height_uom_code, 0);
        EXPECT_EQ(s.X, 0.0);
        EXPECT_EQ(s.Y, 0.0);
        EXPECT_EQ(s.Z, 0.0);
    } else {
        const Geocentric xyz =
            GeocentricOf(ellipsoid, s.latitude, s.longitude + primeMeridian, s.height * heightUnit);
        EXPECT_NEAR(s.X, xyz.X, kMetres);
        EXPECT_NEAR(s.Y, xyz.Y, kMetres);
        EXPECT_NEAR(s.Z, xyz.Z, kMetres);
    }
    if (s.grid_crs_code == 0) {
        EXPECT_EQ(s.easting, 0.0);
        EXPECT_EQ(s.northing, 0.0);
        EXPECT_EQ(s.convergence, StationNotComputed);
        EXPECT_EQ(s.scale_factor, StationNotComputed);
        return;
    }
    const Geographic geo = Inverse(s.grid_crs_code, s.easting * gridUnit, s.northing * gridUnit);
    EXPECT_NEAR(s.latitude, geo.latitude, kAngle);
    EXPECT_NEAR(s.longitude + primeMeridian, geo.longitude, kAngle);
    const Factors f = FactorsAt(s.grid_crs_code, s.latitude, s.longitude);
    EXPECT_NEAR(s.convergence, f.convergence, kAngle);
    EXPECT_NEAR(s.scale_factor, f.scale, kScale);
}

} // namespace ProjPoint
