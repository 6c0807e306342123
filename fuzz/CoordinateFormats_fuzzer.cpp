// libFuzzer target: the coordinate record readers (fixed width, delimited, P1/90, SPS) and the
// writers fed from what they read; a written receiver card reads back with its groups in place.
// The first byte picks the format string's length; the record follows it. A record a reader
// accepts holds finite numbers and a name without control characters; one it refuses comes with
// the reason.
#include "App/KelvarinProject.h"
#include "Domain/Stations/CoordinateFormats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// What an accepted record must be, and a refusal must say.
void Check(bool accepted, const ImportOperation &op, const std::string &refusal)
{
    if (!accepted)
        return;
    if (!refusal.empty())
        __builtin_trap();
    for (const double v : {op.lat_deg, op.lat_min, op.lat_sec, op.lon_deg, op.lon_min, op.lon_sec, op.height,
                           op.easting, op.northing, op.elevation, op.X, op.Y, op.Z, op.epoch})
        if (!std::isfinite(v))
            __builtin_trap();
    for (const char c : op.name)
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t formatLength = data[0] % 40;
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string format = rest.substr(0, formatLength);
    const std::string record = rest.size() > formatLength ? rest.substr(formatLength) : std::string();

    // Each reader on a fresh state, so that what an accepted record holds is its own.
    std::string out, refusal;
    const FieldRanges fixed = ComputeFieldRanges(format, true);
    {
        ImportOperation op;
        Check(ReadFixedWidthRecord(record, fixed, op, refusal), op, refusal);
    }
    const FieldRanges delimited = ComputeFieldRanges(format, false);
    int fields = 0;
    for (const char *delimiter : {",", "##"}) {
        ImportOperation op;
        refusal.clear();
        Check(ReadDelimitedRecord(record, delimiter, format, delimited, op, fields, refusal), op, refusal);
    }

    ImportOperation op;
    std::string point;
    refusal.clear();
    Check(ReadP190MainCard(record, op, point, refusal), op, refusal);
    AppendP190MainCard(out, record, op);
    P190ReceiverValues converted;
    for (int g = 0; g < 3; ++g) {
        refusal.clear();
        const bool accepted = ReadP190ReceiverGroup(record, g, point, op, refusal);
        Check(accepted, op, refusal);
        if (accepted)
            converted[g] = std::array<double, 2>{op.easting, op.northing};
    }
    // The written R card reads back as it was written: a group without values holds no point and
    // ends nothing, a converted group is a point again (when every value fits its columns).
    std::string card;
    AppendP190ReceiverCard(card, record, converted);
    card.resize(card.size() - CoordinateLineEnd.size());
    // "R", three groups of 26 columns, and column 80 when the record has one.
    if (card.size() == 1 + 3 * 26 + (record.size() >= CardWidth ? 1 : 0)) {
        for (int g = 0; g < 3; ++g) {
            ImportOperation again;
            refusal.clear();
            const bool accepted = ReadP190ReceiverGroup(card, g, point, again, refusal);
            if (accepted != converted[g].has_value() || (!accepted && !refusal.empty()))
                __builtin_trap();
        }
    }
    out += card;
    refusal.clear();
    Check(ReadSPSRecord(record, SwitchesToOlderSPSLayout(record), op, refusal), op, refusal);
    AppendSPSRecord(out, record, op);

    StationImportParms parms;
    parms.use_mask_for_output = (data[0] & 0x80) != 0;
    AppendDelimitedLine(out, op, DelimitedLineFormat{OutputFieldsOf(parms, fixed), ',', (data[0] & 0x40) != 0, 8});
    return 0;
}
