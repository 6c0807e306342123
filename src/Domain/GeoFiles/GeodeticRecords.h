// The two value records of one geodetic definition: a datum with the figure of its ellipsoid and
// the parameters of its shift to or from WGS 84, and a map projection with its type and
// parameters. The *.geo reader fills them and the mapper turns them into database entities.
//
// Both are fixed-size records of numbers and fixed-length character arrays, copied whole. Texts
// are kept as NUL-terminated Windows-1252 bytes (the code page of the files they come from),
// cut to the field's width less one byte; the setters take UTF-8 text and convert it, the
// getters convert back and trim blanks and control characters at both ends.
#pragma once

#include <cstdint>
#include <string>

namespace Domain {

struct datum_struct {
    datum_struct() { Reset(); }
    // Both names empty (every byte zero), axis_unit_factor and scale 1.0, every other number 0.
    void Reset();

    std::string GetName() const;
    // At most 18 bytes of the converted text (fewer when it is shorter), then a NUL.
    void SetName(const std::string &text);
    // At most 19 bytes.
    void SetEllipsoidName(const std::string &text);
    std::string GetEllipsoidName() const;
    // Arc-seconds, stored in radians with the factor 4.8481368e-06 exactly.
    void SetRotationX(double arcSeconds);
    void SetRotationY(double arcSeconds);
    void SetRotationZ(double arcSeconds);
    // scale = 1 + ppm / 1000000, rounded to 10 decimals.
    void SetScalePPM(double ppm);

    // False only when `ellipsoid` is exactly one of the kind words "COMPOUND", "VERTICAL",
    // "ENGINEERING", "GEOCENTRIC" (neither trimmed nor changed in case).
    bool HasEllipsoid() const;
    // The name is one of the usual spellings (with case), a is 6378137.0 exactly and 1/f
    // rounded to 6 (WGS 84: 298.257224) or 5 (NAD83: 298.25722) decimals matches.
    bool IsWGS84() const;
    bool IsNAD83() const;

    char name[19];
    char ellipsoid[20];
    double axis_unit_factor;   // metres per unit of the ellipsoid's axes
    double semi_major_axis;
    double inverse_flattening;
    // In a file: 0 = the shift goes from this datum to WGS 84, else from WGS 84 to this datum.
    // In a definition list: the entry's reference index.
    std::int32_t direction;
    // 0 position vector, 1 coordinate frame, 2 polynomial, 3 reversed polynomial, 4 NADCON,
    // 5 NADCON with source and target exchanged.
    std::int32_t shift_kind;
    double dx, dy, dz;         // metres
    double rx, ry, rz;         // radians
    double scale;              // 1 + ppm / 1000000
};

// Projection types (the value of projection_struct::type).
enum GeoProjectionType : std::int32_t {
    gptUTMNorth = 1,
    gptUTMSouth = 2,
    gptTransverseMercator = 3,
    gptTransverseMercatorSouth = 4,
    gptLambert1SP = 5,
    gptLambert2SP = 6,
    gptMercator = 7,
    gptCassini = 8,
    gptHotine = 9,
    gptPolarStereographic = 10,
    gptNewZealand = 11,
    gptNone = 12,
    gptPolyconic = 13,
};

struct projection_struct {
    projection_struct() { Reset(); }
    // name empty (every byte zero), type 1, scale_factor 1.0, every other number 0 (also
    // grid_unit_factor).
    void Reset();

    std::string GetName() const;
    // At most 59 bytes.
    void SetName(const std::string &text);

    char name[60];
    std::int32_t type;
    double grid_unit_factor;      // metres per grid unit
    std::int32_t zone;            // UTM zone (types 1 and 2)
    double latitude_of_origin;    // radians
    double longitude_of_origin;   // radians
    double false_northing;        // grid units
    double false_easting;         // grid units
    double scale_factor;
    double standard_parallel_1;   // radians
    double standard_parallel_2;   // radians (type 9: latitude of the projection centre)
    double centre_longitude;      // radians (type 9)
    double azimuth;               // radians (type 9)
    double skew_angle;            // radians (type 9)
    std::int32_t variant;         // types 7, 9, 10: 0 or 1; else the file's zone index
    std::int32_t oblique_variant; // type 9: 1 variant A, 0 variant B
};

} // namespace Domain
