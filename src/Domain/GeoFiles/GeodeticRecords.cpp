/*
 * Implements the two records' resets and conversions. Names go in as UTF-8 and are stored as
 * Windows-1252 bytes cut to fit their fixed arrays; rotations and scale are converted from file
 * units when set. IsWGS84 and IsNAD83 compare the stored name and ellipsoid figures with fixed
 * values.
 */
#include "Domain/GeoFiles/GeodeticRecords.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Utils/Cp1252.h"
#include "Utils/Mathutils.h"
#include "Utils/Stringutils.h"

namespace Domain {

namespace {

// Differs from pi / 648000 (4.84813681...e-06) from the ninth significant digit on.
constexpr double kRadiansPerArcSecond = 4.8481368e-06;

// The whole array is cleared first, so every byte after the text is NUL; at most N - 1 bytes are
// copied, so a 25-byte name put into name[19] keeps its first 18 bytes.
template <std::size_t N> void StoreText(char (&field)[N], const std::string &utf8)
{
    const std::string bytes = Utf8ToCp1252(utf8);
    const std::size_t count = bytes.size() < N - 1 ? bytes.size() : N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), count);
}

template <std::size_t N> std::string LoadText(const char (&field)[N])
{
    // strnlen stops at N, so an array with no NUL is read as N bytes rather than past its end.
    return TrimText(Cp1252ToUtf8(std::string(field, strnlen(field, N))));
}

bool IsOneOf(const std::string &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name == candidate)
            return true;
    return false;
}

} // namespace

// ---- datum_struct ------------------------------------------------------------------------------

void datum_struct::Reset()
{
    std::memset(name, 0, sizeof name);
    std::memset(ellipsoid, 0, sizeof ellipsoid);
    // An unset record then scales by 1 on both the axes and the shift; shift_kind 0 is the
    // position-vector convention.
    axis_unit_factor = 1.0;
    semi_major_axis = 0.0;
    inverse_flattening = 0.0;
    direction = 0;
    shift_kind = 0;
    dx = dy = dz = 0.0;
    rx = ry = rz = 0.0;
    scale = 1.0;
}

std::string datum_struct::GetName() const { return LoadText(name); }
void datum_struct::SetName(const std::string &text) { StoreText(name, text); }
void datum_struct::SetEllipsoidName(const std::string &text) { StoreText(ellipsoid, text); }
std::string datum_struct::GetEllipsoidName() const { return LoadText(ellipsoid); }

void datum_struct::SetRotationX(double arcSeconds) { rx = arcSeconds * kRadiansPerArcSecond; }
void datum_struct::SetRotationY(double arcSeconds) { ry = arcSeconds * kRadiansPerArcSecond; }
void datum_struct::SetRotationZ(double arcSeconds) { rz = arcSeconds * kRadiansPerArcSecond; }

// For example, -1.5 ppm gives 0.9999985; anything finer than 1e-10, which is 0.0001 ppm, is
// rounded away.
void datum_struct::SetScalePPM(double ppm) { scale = RoundToDecimals(1.0 + ppm / 1000000.0, 10); }

bool datum_struct::HasEllipsoid() const
{
    const std::string kind(ellipsoid, strnlen(ellipsoid, sizeof ellipsoid));
    return !IsOneOf(kind, {"COMPOUND", "VERTICAL", "ENGINEERING", "GEOCENTRIC"});
}

bool datum_struct::IsWGS84() const
{
    // 298.257223563 rounds to 298.257224 and passes, while 298.257222101 rounds to 298.257222 and
    // fails.
    return IsOneOf(GetName(), {"WGS84", "WGS 84", "WGS-84", "WGS_84", "WGS/84", "WGS\\84"}) &&
           semi_major_axis == 6378137.0 &&
           std::fabs(RoundToDecimals(inverse_flattening, 6) - 298.257224) < 1e-6;
}

bool datum_struct::IsNAD83() const
{
    // Five decimals accept both 298.257222101 and 298.257223563 (each rounds to 298.25722), so
    // here the name decides.
    return IsOneOf(GetName(), {"NAD83", "NAD 83", "NAD-83", "NAD_83", "NAD/83", "NAD\\83"}) &&
           semi_major_axis == 6378137.0 &&
           std::fabs(RoundToDecimals(inverse_flattening, 5) - 298.25722) < 0.00001;
}

// ---- projection_struct -------------------------------------------------------------------------

void projection_struct::Reset()
{
    std::memset(name, 0, sizeof name);
    // Type 1 is gptUTMNorth, the same lower bound that TakeValues clamps file types to.
    type = 1;
    grid_unit_factor = 0.0;
    zone = 0;
    latitude_of_origin = longitude_of_origin = 0.0;
    false_northing = false_easting = 0.0;
    scale_factor = 1.0;
    standard_parallel_1 = standard_parallel_2 = 0.0;
    centre_longitude = azimuth = skew_angle = 0.0;
    variant = 0;
    oblique_variant = 0;
}

std::string projection_struct::GetName() const { return LoadText(name); }
void projection_struct::SetName(const std::string &text) { StoreText(name, text); }

} // namespace Domain
