// libFuzzer target: the coordinate record readers (fixed width, delimited, P1/90, SPS) and the
// writers fed from what they read. The first byte picks the format string's length; the record
// follows it.
#include "App/KelvarinProject.h"
#include "Domain/Stations/CoordinateFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t formatLength = data[0] % 40;
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string format = rest.substr(0, formatLength);
    const std::string record = rest.size() > formatLength ? rest.substr(formatLength) : std::string();

    ImportOperation op;
    std::string out;
    const FieldRanges fixed = ComputeFieldRanges(format, true);
    ReadFixedWidthRecord(record, fixed, op);
    const FieldRanges delimited = ComputeFieldRanges(format, false);
    int fields = 0;
    ReadDelimitedRecord(record, ",", format, delimited, op, fields);
    ReadDelimitedRecord(record, "##", format, delimited, op, fields);

    std::string point;
    ReadP190MainCard(record, op, point);
    AppendP190MainCard(out, record, op);
    std::vector<std::array<double, 2>> converted;
    for (int g = 0; g < 3 && ReadP190ReceiverGroup(record, g, point, op); ++g)
        converted.push_back({op.easting, op.northing});
    AppendP190ReceiverCard(out, record, converted);
    ReadSPSRecord(record, SwitchesToOlderSPSLayout(record), op);
    AppendSPSRecord(out, record, op);

    StationImportParms parms;
    parms.use_mask_for_output = (data[0] & 0x80) != 0;
    AppendDelimitedLine(out, op, DelimitedLineFormat{OutputFieldsOf(parms, fixed), ',', (data[0] & 0x40) != 0, 8});
    return 0;
}
