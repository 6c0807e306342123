#include "Domain/Stations/StationFields.h"

#include <cstddef>
#include <cstring>

#include "Domain/Stations/StationIdentity.h"
#include "Utils/Stringutils.h"

namespace Domain {
namespace {

enum class FieldKind { Text, Angle, Number, Marker, Code, Flag, Bytes };

struct FieldSpec {
    const char *name;
    std::size_t offset;
    std::size_t size;
    FieldKind kind;
};

#define STATION_FIELD(label, member, kind)                                                                             \
    FieldSpec { label, offsetof(KelvarinStation, member), sizeof(KelvarinStation::member), FieldKind::kind }

// Every byte of the record but the code, field by field.
const FieldSpec kFields[] = {
    STATION_FIELD("Name", name, Text),
    STATION_FIELD("Geographic CRS", geog_crs_code, Code),
    STATION_FIELD("Latitude", latitude, Angle),
    STATION_FIELD("Longitude", longitude, Angle),
    STATION_FIELD("Latitude and longitude unit", geog_uom_code, Code),
    STATION_FIELD("Height", height, Number),
    STATION_FIELD("Height unit", height_uom_code, Code),
    STATION_FIELD("X", X, Number),
    STATION_FIELD("Y", Y, Number),
    STATION_FIELD("Z", Z, Number),
    STATION_FIELD("Geocentric unit", geocen_uom_code, Code),
    STATION_FIELD("Grid CRS", grid_crs_code, Code),
    STATION_FIELD("Easting", easting, Number),
    STATION_FIELD("Northing", northing, Number),
    STATION_FIELD("Grid unit", grid_uom_code, Code),
    STATION_FIELD("Elevation", elevation, Number),
    STATION_FIELD("Elevation unit", elevation_uom_code, Code),
    STATION_FIELD("Convergence", convergence, Marker),
    STATION_FIELD("Scale factor", scale_factor, Marker),
    STATION_FIELD("Remarks", remarks, Text),
    STATION_FIELD("Information source", information_source, Text),
    STATION_FIELD("Data source", data_source, Text),
    STATION_FIELD("Revision date", revision_date, Text),
    STATION_FIELD("Deprecated", deprecated, Flag),
    STATION_FIELD("Epoch", epoch, Number),
    STATION_FIELD("Reserved bytes", reserved, Bytes),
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

double NumberOf(const KelvarinStation &record, const FieldSpec &field)
{
    double value = 0.0;
    std::memcpy(&value, Bytes(record, field), sizeof value);
    return value;
}

std::string ValueText(const KelvarinStation &record, const FieldSpec &field)
{
    switch (field.kind) {
    case FieldKind::Text:
        return "\"" + AnsiFieldToUtf8(reinterpret_cast<const char *>(Bytes(record, field)), field.size) + "\"";
    case FieldKind::Angle: {
        // The other coordinate zero, so that only this one's words are kept.
        KelvarinStation point;
        point.geog_crs_code = 1;
        const bool latitude = field.offset == offsetof(KelvarinStation, latitude);
        (latitude ? point.latitude : point.longitude) = NumberOf(record, field);
        const std::string both = StationPlaceText(point);
        const std::size_t blank = both.find(' ');
        return latitude ? both.substr(0, blank) : both.substr(blank + 1);
    }
    case FieldKind::Marker:
        if (NumberOf(record, field) == StationNotComputed)
            return "not computed";
        return FloatToShortestText(NumberOf(record, field));
    case FieldKind::Number:
        return FloatToShortestText(NumberOf(record, field));
    case FieldKind::Code: {
        std::int32_t code = 0;
        std::memcpy(&code, Bytes(record, field), sizeof code);
        return code == 0 ? std::string("none") : std::to_string(code);
    }
    case FieldKind::Flag:
        return *Bytes(record, field) != 0 ? "Yes" : "No";
    case FieldKind::Bytes:
        break;
    }
    return "(not shown)";
}

void CopyField(KelvarinStation &into, const KelvarinStation &from, const FieldSpec &field)
{
    std::memcpy(reinterpret_cast<unsigned char *>(&into) + field.offset, Bytes(from, field), field.size);
}

} // namespace

KelvarinStation MergeStationFields(const KelvarinStation &base, const KelvarinStation &mine,
                                   const KelvarinStation &theirs, std::vector<StationFieldConflict> &conflicts)
{
    KelvarinStation merged = theirs;
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const FieldSpec &field = kFields[i];
        if (SameField(mine, base, field) || SameField(mine, theirs, field))
            continue;
        if (SameField(theirs, base, field))
            CopyField(merged, mine, field);
        else
            conflicts.push_back({static_cast<int>(i), field.name, ValueText(mine, field), ValueText(theirs, field)});
    }
    return merged;
}

void TakeStationFields(KelvarinStation &into, const KelvarinStation &from,
                       const std::vector<StationFieldConflict> &fields)
{
    for (const StationFieldConflict &conflict : fields)
        CopyField(into, from, kFields[static_cast<std::size_t>(conflict.field)]);
}

std::string StationFieldConflictsText(const std::vector<StationFieldConflict> &conflicts)
{
    std::string text;
    for (const StationFieldConflict &conflict : conflicts)
        text += (text.empty() ? "" : "\n") + conflict.name + ": here " + conflict.mine + ", there " + conflict.theirs;
    return text;
}

} // namespace Domain
