// Name tables of the EPSG enumerations and the revision-date texts.
#include "Domain/EPSG/Entities/EntityTypes.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "Utils/Stringutils.h"

namespace Domain::EPSG {

// The tables are constant data: built by the compiler, never changed at run time.
const std::string_view EntityTypeNames[EntityTypeCount] = {
    "Area",
    "Coordinate Axis",
    "Coordinate Axis Name",
    "Coordinate Operation",
    "Coordinate Operation Method",
    "Coordinate Operation Parameter",
    "Coordinate Operation Parameter Value",
    "Coordinate Reference System",
    "Coordinate System",
    "Datum",
    "DatumEnsembleMember", // written without blanks, like its short name
    "Ellipsoid",
    "Extent",
    "Prime Meridian",
    "Scope",
    "Unit of Measure",
    "Usage",
};

const std::string_view EntityShortNames[EntityTypeCount] = {
    "Area",   "CoordAxis", "CoordAxisName", "CoordOp",  "CoordOpMethod",       "CoordOpParm",
    "CoordOpParmVal", "CRS", "CoordSys",    "Datum",    "DatumEnsembleMember", "Ellipsoid",
    "Extent", "PM",        "Scope",         "UOM",      "Usage",
};

const std::string_view OperationTypeNames[OperationTypeCount] = {
    "conversion", "transformation", "concatenated operation"};

const std::string_view CSTypeNames[CSTypeCount] = {
    "cartesian", "oblique cartesian", "projected",   "ellipsoidal", "spherical", "gravity-related",
    "polar",     "cylindrical",       "multi-linear", "vertical",   "ordinal",   "affine"};

// The first eight in alphabetical order, "derived" last; the numbers are fixed.
const std::string_view CRSKindNames[CRSKindCount] = {
    "compound",  "engineering", "geocentric", "geographic 2D", "geographic 3D",
    "image",     "projected",   "vertical",   "derived"};

const std::string_view DatumTypeNames[DatumTypeCount] = {
    "geodetic", "vertical", "engineering", "ensemble", "dynamic geodetic"};

const std::string_view UOMTypeNames[UOMTypeCount] = {"length", "angle", "scale", "time", "other"};

std::string ToLowerAscii(std::string_view text) { return ToLowerText(std::string(text)); }

std::string GetNameByIndex(int index, const std::string_view *table, int count) {
    if (table == nullptr || index < 0 || index >= count)
        return std::string();
    return std::string(table[index]);
}

int GetIndexByName(std::string_view name, const std::string_view *table, int count) {
    if (table == nullptr)
        return -1;
    // Letter case never matters (ASCII lower-casing, whatever the locale); nothing is trimmed.
    const std::string wanted = ToLowerText(std::string(name));
    for (int i = 0; i < count; ++i) {
        if (ToLowerText(std::string(table[i])) == wanted)
            return i;
    }
    return -1;
}

std::vector<std::string> GetNameList(const std::string_view *table, int count) {
    std::vector<std::string> names;
    if (table == nullptr)
        return names;
    names.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        names.emplace_back(table[i]);
    return names;
}

std::string GetEntityTypeName(int entityType) {
    return GetNameByIndex(entityType, EntityTypeNames, EntityTypeCount);
}
std::string GetEntityShortName(int entityType) {
    return GetNameByIndex(entityType, EntityShortNames, EntityTypeCount);
}

std::string GetOperationTypeName(int index) {
    return GetNameByIndex(index, OperationTypeNames, OperationTypeCount);
}
int GetOperationTypeIndex(std::string_view name) {
    return GetIndexByName(name, OperationTypeNames, OperationTypeCount);
}

std::string GetCSTypeName(int index) { return GetNameByIndex(index, CSTypeNames, CSTypeCount); }
int GetCSTypeIndex(std::string_view name) {
    return GetIndexByName(name, CSTypeNames, CSTypeCount);
}
std::vector<std::string> GetCSTypeNames() { return GetNameList(CSTypeNames, CSTypeCount); }

std::string GetCRSKindName(int index) {
    return GetNameByIndex(index, CRSKindNames, CRSKindCount);
}
int GetCRSKindIndex(std::string_view name) {
    return GetIndexByName(name, CRSKindNames, CRSKindCount);
}
std::vector<std::string> GetCRSKindNames() { return GetNameList(CRSKindNames, CRSKindCount); }

std::string GetDatumTypeName(int index) {
    return GetNameByIndex(index, DatumTypeNames, DatumTypeCount);
}
int GetDatumTypeIndex(std::string_view name) {
    return GetIndexByName(name, DatumTypeNames, DatumTypeCount);
}
std::vector<std::string> GetDatumTypeNames() {
    return GetNameList(DatumTypeNames, DatumTypeCount);
}

std::string GetUOMTypeName(int index) {
    return GetNameByIndex(index, UOMTypeNames, UOMTypeCount);
}
int GetUOMTypeIndex(std::string_view name) {
    return GetIndexByName(name, UOMTypeNames, UOMTypeCount);
}
std::vector<std::string> GetUOMTypeNames() { return GetNameList(UOMTypeNames, UOMTypeCount); }

namespace {

// Characters [first, first + length) of the text (0-based), cut at its end.
std::string_view DatePart(std::string_view text, size_t first, size_t length) {
    if (first >= text.size())
        return {};
    return text.substr(first, length);
}

// A whole decimal number (optional sign, digits only); anything else, the empty part included,
// counts as 1.
int DatePartValue(std::string_view part) {
    int value = 0;
    const char *begin = part.data();
    const char *end = part.data() + part.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return 1;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return 1;
    return value;
}

} // namespace

bool TryParseDateText(std::string_view text, DateTime &out) {
    // Year-month-day with unpadded month and day first ("2019-5-7" is 7 May, not 1 January by
    // position); the fixed positions for everything else ("2019", "2000/02/29").
    if (TryParseYearMonthDay(std::string(text), out))
        return true;
    const int year = DatePartValue(DatePart(text, 0, 4));
    const int month = DatePartValue(DatePart(text, 5, 2));
    const int day = DatePartValue(DatePart(text, 8, 2));
    return TryEncodeDate(year, month, day, out);
}

DateTime ParseDateText(std::string_view text) {
    DateTime date = 0.0;
    if (!TryParseDateText(text, date))
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid date");
    return date;
}

std::string FormatDateText(DateTime date) {
    // Only days of the years 1 to 9999 have a "yyyy-mm-dd" text; anything else (a not-a-number,
    // a value far outside the calendar) gives the empty text instead of a garbled date.
    static const auto dayRange = [] {
        std::pair<DateTime, DateTime> range{0.0, 0.0};
        TryEncodeDate(1, 1, 1, range.first);
        TryEncodeDate(9999, 12, 31, range.second);
        return range;
    }();
    // (Before 1899-12-30 the time part counts away from zero, so the first day reaches down to
    // its code minus one.)
    if (!(date > dayRange.first - 1.0 && date < dayRange.second + 1.0))
        return std::string();
    const DateTimeParts parts = DecodeDateTime(date);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return buffer;
}

} // namespace Domain::EPSG
