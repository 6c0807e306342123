// The station record: one survey station, at once the in-memory record of the station windows and
// computations and the record of the station file (*.stn), which holds nothing but these records
// back to back.
//
// The record is byte for byte the file's, 1,788 bytes, little-endian, with the offsets checked at
// compile time below; it is read and written with one memcpy. Its numbers sit at odd offsets, so
// they are held as Unaligned values: read them by value, and to hand one to a function that fills a
// `double &` or `double *`, take a local copy and assign it back (a reference or pointer to a
// misaligned number does not compile). Its text fields hold Windows-1252 bytes inside
// their fixed width, NUL-terminated when shorter; the accessors take and give UTF-8, read every
// field within its width (also when the file put no NUL in it) and write characters outside
// Windows-1252 as "?". The reserved bytes are kept as read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "Utils/Unaligned.h"

// The value of convergence and point scale factor that means "not computed".
inline constexpr double StationNotComputed = -999999999.9;

// Codes the program gives to new stations start here.
inline constexpr int FirstStationCode = 34000;

struct KelvarinStation {
    static constexpr std::size_t NameSize = 81;
    static constexpr std::size_t RemarksSize = 255;
    static constexpr std::size_t InformationSourceSize = 255;
    static constexpr std::size_t DataSourceSize = 41;
    static constexpr std::size_t RevisionDateSize = 11;
    static constexpr std::size_t ReservedSize = 1016;

    // A cleared record: every byte zero.
    KelvarinStation();

    Unaligned<std::int32_t> code;            // unique in a file
    char name[NameSize];                     // at most 80 characters and a NUL
    Unaligned<std::int32_t> geog_crs_code;   // geographic CRS of latitude, longitude, height; 0 none
    Unaligned<double> latitude;              // radians, north positive
    Unaligned<double> longitude;             // radians, east positive
    Unaligned<std::int32_t> geog_uom_code;   // unit latitude and longitude are shown in
    Unaligned<double> height;                // ellipsoidal height, in the height unit
    Unaligned<std::int32_t> height_uom_code;
    Unaligned<double> X;                     // geocentric, in the geocentric unit
    Unaligned<double> Y;
    Unaligned<double> Z;
    Unaligned<std::int32_t> geocen_uom_code;
    Unaligned<std::int32_t> grid_crs_code;   // projected CRS of easting and northing; 0 none
    Unaligned<double> easting;               // in the grid unit
    Unaligned<double> northing;
    Unaligned<std::int32_t> grid_uom_code;
    Unaligned<double> elevation;             // in the elevation unit
    Unaligned<std::int32_t> elevation_uom_code;
    Unaligned<double> convergence;           // radians; StationNotComputed when not computed
    Unaligned<double> scale_factor;          // unity; StationNotComputed when not computed
    char remarks[RemarksSize];
    char information_source[InformationSourceSize];
    char data_source[DataSourceSize];        // "USER" for stations the program makes or copies
    char revision_date[RevisionDateSize];    // date text, at most 10 characters
    std::uint8_t deprecated;                 // 0 no, 1 yes
    Unaligned<double> epoch;                 // decimal year; 0.0 none
    std::uint8_t reserved[ReservedSize];     // written as read

    // The text fields as UTF-8 (each read within its width).
    std::string GetName() const;
    std::string GetRemarks() const;
    std::string GetInformationSource() const;
    std::string GetDataSource() const;
    std::string GetRevisionDate() const;
    // Stores UTF-8 text in Windows-1252, cut to the field's width less its NUL.
    void SetName(const std::string &text);
    void SetRemarks(const std::string &text);
    void SetInformationSource(const std::string &text);
    void SetDataSource(const std::string &text);
    void SetRevisionDate(const std::string &text);
};

// The file layout, byte for byte.
static_assert(std::endian::native == std::endian::little, "the station file is little-endian");
static_assert(std::numeric_limits<double>::is_iec559, "the station file holds IEEE 754 doubles");
static_assert(sizeof(KelvarinStation) == 1788);
static_assert(alignof(KelvarinStation) == 1, "no member may need alignment: the record has no padding");
static_assert(std::is_trivially_copyable_v<KelvarinStation>);
// A reference or pointer to a member that sits misaligned does not compile.
static_assert(
    !std::is_constructible_v<double &, decltype((std::declval<KelvarinStation &>().latitude))>);
static_assert(
    !std::is_convertible_v<decltype(&std::declval<KelvarinStation &>().code), std::int32_t *>);
static_assert(offsetof(KelvarinStation, code) == 0);
static_assert(offsetof(KelvarinStation, name) == 4);
static_assert(offsetof(KelvarinStation, geog_crs_code) == 85);
static_assert(offsetof(KelvarinStation, latitude) == 89);
static_assert(offsetof(KelvarinStation, longitude) == 97);
static_assert(offsetof(KelvarinStation, geog_uom_code) == 105);
static_assert(offsetof(KelvarinStation, height) == 109);
static_assert(offsetof(KelvarinStation, height_uom_code) == 117);
static_assert(offsetof(KelvarinStation, X) == 121);
static_assert(offsetof(KelvarinStation, Y) == 129);
static_assert(offsetof(KelvarinStation, Z) == 137);
static_assert(offsetof(KelvarinStation, geocen_uom_code) == 145);
static_assert(offsetof(KelvarinStation, grid_crs_code) == 149);
static_assert(offsetof(KelvarinStation, easting) == 153);
static_assert(offsetof(KelvarinStation, northing) == 161);
static_assert(offsetof(KelvarinStation, grid_uom_code) == 169);
static_assert(offsetof(KelvarinStation, elevation) == 173);
static_assert(offsetof(KelvarinStation, elevation_uom_code) == 181);
static_assert(offsetof(KelvarinStation, convergence) == 185);
static_assert(offsetof(KelvarinStation, scale_factor) == 193);
static_assert(offsetof(KelvarinStation, remarks) == 201);
static_assert(offsetof(KelvarinStation, information_source) == 456);
static_assert(offsetof(KelvarinStation, data_source) == 711);
static_assert(offsetof(KelvarinStation, revision_date) == 752);
static_assert(offsetof(KelvarinStation, deprecated) == 763);
static_assert(offsetof(KelvarinStation, epoch) == 764);
static_assert(offsetof(KelvarinStation, reserved) == 772);

inline constexpr std::size_t StationRecordSize = sizeof(KelvarinStation);

// Makes room for `count` records (a larger capacity is kept). A store of many records is asked of
// the system in large pages where it has them, which makes first filling it several times cheaper
// (a hundred thousand stations fill 179 MB); elsewhere nothing changes. Throws std::bad_alloc as
// reserve does.
void ReserveStationRecords(std::vector<KelvarinStation> &records, std::size_t count);

// Why the bytes of a record cannot be a station record, as when a file of another kind is read as
// stations: a name field that does not end within its 81 bytes, or a deprecated flag other than 0
// and 1. Empty for a record that can be one.
std::string StationRecordFault(const KelvarinStation &record);

// Puts the text (UTF-8) into an 81-byte name field: converted to Windows-1252, at most 80 bytes,
// the rest of the field NUL, so the field always ends in a NUL. Never fails.
void CopyToStationName(char *field, const std::string &text);

// How a name (UTF-8, trimmed) is kept in the station file, read back as UTF-8, and what changed
// it when that is not the name whole: characters outside Windows-1252 stored as "?", and a name
// of more than the field's 80 characters (one byte each in Windows-1252, so a cut never falls
// inside a character) cut to its first 80.
struct StoredStationName {
    std::string stored;
    std::string change; // empty when the name is kept whole
};
StoredStationName StationNameAsStored(const std::string &name);

// Trims the name field in place of the bytes at or below the blank at both ends and makes it a
// proper name field (NUL after the name, byte 80 NUL): what CopyToStationName of the trimmed name
// gives, without a round trip through UTF-8.
void NormaliseStationName(char *field);

// Windows-1252 text of a fixed field (read up to the first NUL or the width) as UTF-8. Bytes that
// Windows-1252 leaves undefined come out as the C1 control of the same number, so a round trip
// keeps them.
std::string AnsiFieldToUtf8(const char *field, std::size_t width);
// UTF-8 text as Windows-1252: characters outside it (and bytes that are not UTF-8) become "?".
std::string Utf8ToAnsi(const std::string &text);
// Windows-1252 text as UTF-8.
std::string AnsiToUtf8(const std::string &text);
// Stores UTF-8 text into a fixed field of `width` bytes: at most width - 1 bytes of Windows-1252,
// then NUL to the end of the field.
void Utf8ToAnsiField(char *field, std::size_t width, const std::string &text);
