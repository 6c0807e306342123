// libFuzzer target: the *.geo reader over arbitrary bytes, and the record operations on what it
// read (names through the code-page conversion, the datum tests).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Domain/GeoFiles/GeoFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string content(reinterpret_cast<const char *>(data), size);
    Domain::GeoFileReader reader;
    Domain::datum_struct datum;
    Domain::projection_struct projection;
    if (reader.ReadText(content, datum, projection)) {
        (void)datum.GetName();
        (void)datum.GetEllipsoidName();
        (void)datum.HasEllipsoid();
        (void)datum.IsWGS84();
        (void)datum.IsNAD83();
        (void)projection.GetName();
    }
    for (int index = -1; index < 34; ++index) {
        (void)reader.GetText(index);
        (void)reader.GetAngle(index);
    }
    return 0;
}
