// Plain records of the entity model.
#include "Domain/EPSG/Entities/EntityRecords.h"

#include <string_view>

#include "Utils/Stringutils.h"

namespace Domain::EPSG {

EntityMetaData::EntityMetaData() : dataSource("USER"), revisionDate(TodayDate()) {}

// Copies the message list, so the record keeps its messages even after the entity clears its own.
IntegrityError::IntegrityError(int code, const std::string &name,
                               const std::vector<std::string> &messages, int depth)
    : messages(messages), depth(depth) {
    summary.code = code;
    summary.name = name;
}

std::string GetCRSKindAbbreviation(const EntitySummary &summary) {
    struct Label {
        std::string_view kind;
        std::string_view label;
    };
    // The kinds "image" and "derived" have no entry, so their text falls through unchanged.
    static constexpr Label labels[] = {
        {"projected", "proj"},  {"geographic 2d", "2D"}, {"geographic 3d", "3D"},
        {"geocentric", "geoc"}, {"vertical", "vert"},    {"compound", "comp"},
        {"engineering", "eng"},
    };
    // The whole description is lower-cased and compared without trimming. "Geographic 2D" gives
    // "2D", but "geographic 2d " with a trailing blank matches nothing.
    const std::string kind = ToLowerText(summary.description);
    for (const Label &entry : labels) {
        if (kind == entry.kind)
            return std::string(entry.label);
    }
    // Returns the original, not the lower-cased, text.
    return summary.description;
}

} // namespace Domain::EPSG
