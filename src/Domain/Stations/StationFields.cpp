#include "Domain/Stations/StationFields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/StationTexts.h"
#include "Utils/Stringutils.h"

namespace Domain {
namespace {

// The groups a merge takes whole, in the record's order.
enum StationGroup : int {
    grName,
    grPosition,
    grElevation,
    grRemarks,
    grInformationSource,
    grDataSource,
    grRevisionDate,
    grDeprecated,
    grReserved,
    grCount
};

const char *const kGroupNames[grCount] = {"Name",        "Position",      "Elevation",
                                          "Remarks",     "Information source", "Data source",
                                          "Revision date", "Deprecated",  "Reserved bytes"};

enum class FieldKind { Text, Number, Code, Flag, Bytes };

struct FieldSpec {
    std::size_t offset;
    std::size_t size;
    FieldKind kind;
    StationGroup group;
};

#define STATION_FIELD(member, kind, group)                                                                             \
    FieldSpec { offsetof(KelvarinStation, member), sizeof(KelvarinStation::member), FieldKind::kind, group }

// Every byte of the record but the code, field by field, each with its group.
const FieldSpec kFields[] = {
    STATION_FIELD(name, Text, grName),
    STATION_FIELD(geog_crs_code, Code, grPosition),
    STATION_FIELD(latitude, Number, grPosition),
    STATION_FIELD(longitude, Number, grPosition),
    STATION_FIELD(geog_uom_code, Code, grPosition),
    STATION_FIELD(height, Number, grPosition),
    STATION_FIELD(height_uom_code, Code, grPosition),
    STATION_FIELD(X, Number, grPosition),
    STATION_FIELD(Y, Number, grPosition),
    STATION_FIELD(Z, Number, grPosition),
    STATION_FIELD(geocen_uom_code, Code, grPosition),
    STATION_FIELD(grid_crs_code, Code, grPosition),
    STATION_FIELD(easting, Number, grPosition),
    STATION_FIELD(northing, Number, grPosition),
    STATION_FIELD(grid_uom_code, Code, grPosition),
    STATION_FIELD(elevation, Number, grElevation),
    STATION_FIELD(elevation_uom_code, Code, grElevation),
    STATION_FIELD(convergence, Number, grPosition),
    STATION_FIELD(scale_factor, Number, grPosition),
    STATION_FIELD(remarks, Text, grRemarks),
    STATION_FIELD(information_source, Text, grInformationSource),
    STATION_FIELD(data_source, Text, grDataSource),
    STATION_FIELD(revision_date, Text, grRevisionDate),
    STATION_FIELD(deprecated, Flag, grDeprecated),
    STATION_FIELD(epoch, Number, grPosition),
    STATION_FIELD(reserved, Bytes, grReserved),
};

#undef STATION_FIELD

const unsigned char *Bytes(const KelvarinStation &record, const FieldSpec &field)
{
    return reinterpret_cast<const unsigned char *>(&record) + field.offset;
}

// Whether the field holds the same value in both: a text field the same text (what follows its
// NUL is no part of it), any other the same bytes.
bool SameField(const KelvarinStation &a, const KelvarinStation &b, const FieldSpec &field)
{
    const auto *x = Bytes(a, field), *y = Bytes(b, field);
    if (field.kind != FieldKind::Text)
        return std::memcmp(x, y, field.size) == 0;
    const std::size_t length = ::strnlen(reinterpret_cast<const char *>(x), field.size);
    return length == ::strnlen(reinterpret_cast<const char *>(y), field.size) && std::memcmp(x, y, length) == 0;
}

bool SameGroupBytes(const KelvarinStation &a, const KelvarinStation &b, int group)
{
    return std::all_of(std::begin(kFields), std::end(kFields), [&](const FieldSpec &field) {
        return field.group != group || SameField(a, b, field);
    });
}

void CopyGroup(KelvarinStation &into, const KelvarinStation &from, int group)
{
    for (const FieldSpec &field : kFields)
        if (field.group == group)
            std::memcpy(reinterpret_cast<unsigned char *>(&into) + field.offset, Bytes(from, field), field.size);
}

const EPSG::UOM *UnitOf(const StationLookup &lookup, int code)
{
    return code != 0 && lookup.unit ? lookup.unit(code) : nullptr;
}

// ---- Quantities ------------------------------------------------------------------------------------

// Two quantities are one when they differ by no more than 1e-9 m, or by 1e-12 of their size where
// that is more: a value shown in another unit and stored so (10 m as 32.808398950131235 ft) comes
// back within some 1e-15 of its size, well inside this, and no surveyor's change is that small.
constexpr double SameLengthMetres = 1e-9;
constexpr double SameRelative = 1e-12;
// An angle is held in radians whatever unit shows it; the same 1e-9 m on the earth's surface.
constexpr double EarthRadiusMetres = 6378137.0;
constexpr double SameAngleRadians = SameLengthMetres / EarthRadiusMetres;

bool Near(double a, double b, double absolute)
{
    return a == b || std::fabs(a - b) <= std::max(absolute, SameRelative * std::max(std::fabs(a), std::fabs(b)));
}

// One quantity of a group as two versions of it are compared.
struct Quantity {
    enum Kind { Code, Length, Angle, Number } kind = Code;
    double value = 0.0;
    int unit = 0; // a length's unit code
};

// The quantities of the position or the elevation; their count in `count`.
std::array<Quantity, 13> QuantitiesOf(const KelvarinStation &s, int group, std::size_t &count)
{
    using Q = Quantity;
    if (group == grElevation) {
        count = 1;
        return {Q{Q::Length, s.elevation, s.elevation_uom_code}};
    }
    count = 13;
    return {Q{Q::Code, static_cast<double>(s.geog_crs_code)},
            Q{Q::Angle, s.latitude},
            Q{Q::Angle, s.longitude},
            Q{Q::Length, s.height, s.height_uom_code},
            Q{Q::Length, s.X, s.geocen_uom_code},
            Q{Q::Length, s.Y, s.geocen_uom_code},
            Q{Q::Length, s.Z, s.geocen_uom_code},
            Q{Q::Code, static_cast<double>(s.grid_crs_code)},
            Q{Q::Length, s.easting, s.grid_uom_code},
            Q{Q::Length, s.northing, s.grid_uom_code},
            Q{Q::Angle, s.convergence},
            Q{Q::Number, s.scale_factor},
            Q{Q::Number, s.epoch}};
}

bool SameQuantity(const Quantity &a, const Quantity &b, const StationLookup &lookup)
{
    switch (a.kind) {
    case Quantity::Code:
        return a.value == b.value;
    case Quantity::Angle:
    case Quantity::Number:
        // The not-computed marker is no value: only the marker is the marker.
        if (a.value == StationNotComputed || b.value == StationNotComputed)
            return a.value == b.value;
        return Near(a.value, b.value, a.kind == Quantity::Angle ? SameAngleRadians : 0.0);
    case Quantity::Length:
        break;
    }
    double x = a.value, y = b.value;
    const EPSG::UOM *ua = UnitOf(lookup, a.unit);
    const EPSG::UOM *ub = a.unit == b.unit ? ua : UnitOf(lookup, b.unit);
    const bool lengths = ua && ub && ua->IsLengthUnit() && ub->IsLengthUnit();
    // Values in two units are compared only through both units' factors: a unit the database
    // lacks (or a value without one) is never taken for another.
    if (a.unit != b.unit && !lengths)
        return false;
    if (lengths) {
        x = ua->ConvertToBase(x);
        y = ub->ConvertToBase(y);
    }
    return Near(x, y, SameLengthMetres);
}

bool SameQuantities(const KelvarinStation &a, const KelvarinStation &b, int group, const StationLookup &lookup)
{
    std::size_t count = 0;
    const auto qa = QuantitiesOf(a, group, count);
    const auto qb = QuantitiesOf(b, group, count);
    for (std::size_t i = 0; i < count; ++i)
        if (!SameQuantity(qa[i], qb[i], lookup))
            return false;
    return true;
}

// ---- Texts -------------------------------------------------------------------------------------------

// Values are shown with at most this many significant digits, however many it takes to tell two
// apart: a double's last digits say nothing to a surveyor.
constexpr int MostDigitsShown = 15;

int SignificantDigits(const std::string &number)
{
    int digits = 0;
    bool leading = true;
    for (const char c : number) {
        if (c < '0' || c > '9')
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// `number` (a fixed-point text of `value`) with `extra` decimals more.
std::string MoreDecimals(const std::string &number, double value, int extra)
{
    if (extra == 0)
        return number;
    const std::size_t point = number.find('.');
    const int decimals =
        point == std::string::npos || number.find('E') != std::string::npos ? 0
                                                                              : static_cast<int>(number.size() - point - 1);
    return FloatToFixedText(value, decimals + extra);
}

std::string UnitNotFoundText(int code)
{
    return code == 0 ? std::string("(no unit)") : "unit " + std::to_string(code) + " (not in the database)";
}

std::string CRSText(const StationLookup &lookup, int code)
{
    const std::string name = lookup.crsName ? lookup.crsName(code) : std::string();
    return "EPSG " + std::to_string(code) + (name.empty() ? " (not in the database)" : " " + name);
}

// One value of a group as the station window shows it, with `extra` decimals more than it does:
// the number and its unit's name.
struct ShownValue {
    const char *label = nullptr; // "latitude" ("" for the group's one value); null for a value shown by its text alone
    std::string text;            // the text of a value shown by its text alone ("no height")
    const EPSG::UOM *unit = nullptr;
    int unitCode = 0;
    bool angle = false; // held in radians, shown in `unit`
    bool unitless = false; // a number without a unit, shown with `decimals` (-1: as it stands)
    int decimals = 0;
    int axis = EPSG::axNone;
    double value = 0.0;

    // The number alone, whose digits are counted.
    std::string Number(int extra) const
    {
        if (unitless)
            return decimals < 0 ? MoreDecimals(FloatToText(value), value, extra)
                                : FloatToFixedText(value, decimals + extra);
        if (!unit)
            return MoreDecimals(FloatToText(value), value, extra);
        const double shown = angle ? unit->ConvertFromBase(value) : value;
        // An angle text has no decimals to add to: the same angle to more decimals of a degree.
        if (unit->IsAngleTextUnit() && extra > 0)
            return FloatToFixedText(shown, 9 + extra);
        return MoreDecimals(StationValueText(unit, shown, axis), shown, extra);
    }
    std::string Text(int extra) const
    {
        if (!label)
            return text;
        std::string shown = (*label ? std::string(label) + " " : std::string()) + Number(extra);
        if (unitless)
            return shown;
        if (!unit)
            return shown + (angle ? " radian" : " " + UnitNotFoundText(unitCode));
        if (unit->IsAngleTextUnit())
            return extra > 0 ? shown + " degree" : shown;
        return shown + " " + unit->GetName();
    }
};

ShownValue Value(const char *label, const StationLookup &lookup, int unitCode, double value)
{
    ShownValue v;
    v.label = label;
    v.unitCode = unitCode;
    v.unit = UnitOf(lookup, unitCode);
    v.value = value;
    return v;
}

ShownValue Angle(const char *label, const StationLookup &lookup, int unitCode, double radians, int axis)
{
    ShownValue v = Value(label, lookup, unitCode, radians);
    v.angle = true;
    v.axis = axis;
    return v;
}

ShownValue Number(const char *label, double value, int decimals)
{
    ShownValue v;
    v.label = label;
    v.unitless = true;
    v.decimals = decimals;
    v.value = value;
    return v;
}

ShownValue Said(std::string text)
{
    ShownValue v;
    v.text = std::move(text);
    return v;
}

// A version's values in sections, as the window groups them.
using ShownSection = std::pair<std::string, std::vector<ShownValue>>; // heading ("EPSG 4230 ED50"), values

// The position as the window shows it: its geographic CRS, latitude and longitude in the record's
// angle unit, height; X, Y, Z; and, with a grid CRS, that CRS, easting and northing; the epoch
// where either version has one. With `factors`, the convergence and scale factor too (they follow
// from the grid, and are shown only where nothing else tells the versions apart).
std::vector<ShownSection> PositionValues(const KelvarinStation &s, const KelvarinStation &other,
                                         const StationLookup &lookup, bool factors)
{
    std::vector<ShownSection> sections;
    std::vector<ShownValue> geographic;
    geographic.push_back(Angle("latitude", lookup, s.geog_uom_code, s.latitude, EPSG::axLatitude));
    geographic.push_back(Angle("longitude", lookup, s.geog_uom_code, s.longitude, EPSG::axLongitude));
    if (s.geog_uom_code != 0 && !UnitOf(lookup, s.geog_uom_code))
        geographic.push_back(Said("shown in radians for " + UnitNotFoundText(s.geog_uom_code)));
    geographic.push_back(HoldsNoHeight(s) ? Said("no height") : Value("height", lookup, s.height_uom_code, s.height));
    sections.emplace_back(s.geog_crs_code == 0 ? std::string("no geographic CRS") : CRSText(lookup, s.geog_crs_code),
                          std::move(geographic));
    if (HoldsNoGeocentric(s))
        sections.emplace_back("", std::vector<ShownValue>{Said("no X, Y, Z")});
    else
        sections.emplace_back("", std::vector<ShownValue>{Value("X", lookup, s.geocen_uom_code, s.X),
                                                          Value("Y", lookup, s.geocen_uom_code, s.Y),
                                                          Value("Z", lookup, s.geocen_uom_code, s.Z)});
    if (s.grid_crs_code != 0)
        sections.emplace_back(CRSText(lookup, s.grid_crs_code),
                              std::vector<ShownValue>{Value("easting", lookup, s.grid_uom_code, s.easting),
                                                      Value("northing", lookup, s.grid_uom_code, s.northing)});
    std::vector<ShownValue> more;
    if (s.epoch != 0.0 || other.epoch != 0.0)
        more.push_back(s.epoch == 0.0 ? Said("no epoch") : Number("epoch", s.epoch, -1));
    if (factors) {
        // As the window writes them: the convergence as a longitude's angle text.
        static const EPSG::UOM dms(EPSG::uomDegreeMinuteSecondHemisphere, "degree minute second hemisphere",
                                   EPSG::utAngle, EPSG::uomDegree, 0.0, 0.0);
        if (s.convergence == StationNotComputed) {
            more.push_back(Said(std::string("convergence ") + NotComputedText));
        } else {
            ShownValue convergence = Angle("convergence", lookup, 0, s.convergence, EPSG::axLongitude);
            convergence.unit = &dms;
            more.push_back(convergence);
        }
        more.push_back(s.scale_factor == StationNotComputed ? Said(std::string("scale factor ") + NotComputedText)
                                                            : Number("scale factor", s.scale_factor, 9));
    }
    if (!more.empty())
        sections.emplace_back("", std::move(more));
    return sections;
}

std::vector<ShownSection> ElevationValues(const KelvarinStation &s, const StationLookup &lookup)
{
    ShownValue v = HoldsNoElevation(s) ? Said("none") : Value("", lookup, s.elevation_uom_code, s.elevation);
    return {{"", {v}}};
}

// The texts of both versions. A value both show in the same unit, as the same text, though the
// two differ, is shown in both with the decimals that tell them apart.
std::pair<std::string, std::string> ShownTexts(const std::vector<ShownSection> &mine,
                                               const std::vector<ShownSection> &theirs)
{
    const auto find = [](const std::vector<ShownSection> &sections, const ShownValue &like) -> const ShownValue * {
        for (const ShownSection &section : sections)
            for (const ShownValue &v : section.second)
                if (v.label && like.label && std::strcmp(v.label, like.label) == 0 && v.unitCode == like.unitCode)
                    return &v;
        return nullptr;
    };
    const auto write = [&](const std::vector<ShownSection> &sections, const std::vector<ShownSection> &others) {
        std::string text;
        for (const ShownSection &section : sections) {
            std::string values;
            for (const ShownValue &v : section.second) {
                int extra = 0;
                if (const ShownValue *o = find(others, v); o && o->value != v.value) {
                    for (int more = 1; more <= MostDigitsShown && v.Number(extra) == o->Number(extra); ++more) {
                        if (SignificantDigits(v.Number(more)) > MostDigitsShown ||
                            SignificantDigits(o->Number(more)) > MostDigitsShown)
                            break;
                        extra = more;
                    }
                }
                values += (values.empty() ? "" : ", ") + v.Text(extra);
            }
            // A position's forms each on a line of their own, indented under its heading.
            text += (text.empty() ? "" : "\n  ") + (section.first.empty() ? values : section.first + ": " + values);
        }
        return text;
    };
    return {write(mine, theirs), write(theirs, mine)};
}

std::string FieldText(const KelvarinStation &record, const FieldSpec &field)
{
    switch (field.kind) {
    case FieldKind::Text:
        return "\"" + AnsiFieldToUtf8(reinterpret_cast<const char *>(Bytes(record, field)), field.size) + "\"";
    case FieldKind::Flag:
        return *Bytes(record, field) != 0 ? "Yes" : "No";
    default:
        return "(not shown)";
    }
}

StationFieldConflict Conflict(const KelvarinStation &mine, const KelvarinStation &theirs, int group,
                              const StationLookup &lookup)
{
    StationFieldConflict conflict;
    conflict.group = group;
    conflict.name = kGroupNames[group];
    if (group == grPosition) {
        std::tie(conflict.mine, conflict.theirs) =
            ShownTexts(PositionValues(mine, theirs, lookup, false), PositionValues(theirs, mine, lookup, false));
        if (conflict.mine == conflict.theirs)
            std::tie(conflict.mine, conflict.theirs) =
                ShownTexts(PositionValues(mine, theirs, lookup, true), PositionValues(theirs, mine, lookup, true));
    } else if (group == grElevation) {
        std::tie(conflict.mine, conflict.theirs) =
            ShownTexts(ElevationValues(mine, lookup), ElevationValues(theirs, lookup));
    } else {
        for (const FieldSpec &field : kFields)
            if (field.group == group) {
                conflict.mine = FieldText(mine, field);
                conflict.theirs = FieldText(theirs, field);
            }
    }
    return conflict;
}

} // namespace

StationLookup DatabaseStationLookup(std::function<EPSG::EPSG_DB *()> database)
{
    const auto open = [database]() -> EPSG::EPSG_DB * {
        EPSG::EPSG_DB *db = database ? database() : nullptr;
        return db && !db->IsNotOpen() ? db : nullptr;
    };
    StationLookup lookup;
    lookup.unit = [open](int code) -> const EPSG::UOM * {
        EPSG::EPSG_DB *db = open();
        return db && db->UOMDAO ? db->UOMDAO->GetByCode(code) : nullptr;
    };
    lookup.crsName = [open](int code) -> std::string {
        EPSG::EPSG_DB *db = open();
        const EPSG::CoordRefSys *crs = db && db->CoordRefSysDAO ? db->CoordRefSysDAO->GetByCode(code) : nullptr;
        return crs ? crs->GetName() : std::string();
    };
    return lookup;
}

KelvarinStation MergeStationFields(const KelvarinStation &base, const KelvarinStation &mine,
                                   const KelvarinStation &theirs, std::vector<StationFieldConflict> &conflicts,
                                   const StationLookup &lookup)
{
    KelvarinStation merged = theirs;
    for (int group = 0; group < grCount; ++group) {
        if (SameGroupBytes(mine, base, group) || SameGroupBytes(mine, theirs, group))
            continue;
        if (SameGroupBytes(theirs, base, group)) {
            CopyGroup(merged, mine, group);
            continue;
        }
        // Both changed the group's bytes. A copy that kept the base's quantities changed only the
        // units they are shown in, and the other copy's change is taken whole, each value in the
        // unit it was given in (12 typed in metres is stored as 12 m).
        if (group == grPosition || group == grElevation) {
            if (SameQuantities(mine, base, group, lookup) || SameQuantities(mine, theirs, group, lookup))
                continue;
            if (SameQuantities(theirs, base, group, lookup)) {
                CopyGroup(merged, mine, group);
                continue;
            }
        }
        // Both changed what the group holds. For a position that is asked about, with the two
        // whole positions as the choice, and nothing is computed here: a position is one
        // determination of the station, and a height typed in one copy onto a place moved in the
        // other makes a place that neither colleague determined (the height may belong to the old
        // mark); computing X, Y, Z or a grid again would also need the database's operations,
        // which a station file saving on another copy's version does not have.
        conflicts.push_back(Conflict(mine, theirs, group, lookup));
    }
    return merged;
}

void TakeStationFields(KelvarinStation &into, const KelvarinStation &from,
                       const std::vector<StationFieldConflict> &groups)
{
    for (const StationFieldConflict &conflict : groups)
        CopyGroup(into, from, conflict.group);
}

std::string StationFieldConflictsText(const std::vector<StationFieldConflict> &conflicts)
{
    std::string text;
    for (const StationFieldConflict &conflict : conflicts) {
        if (!text.empty())
            text += "\n";
        if (conflict.group == grPosition)
            text += conflict.name + " here:\n  " + conflict.mine + "\n" + conflict.name + " there:\n  " + conflict.theirs;
        else
            text += conflict.name + ": here " + conflict.mine + ", there " + conflict.theirs;
    }
    return text;
}

} // namespace Domain
