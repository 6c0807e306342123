// libFuzzer target: the coastline reader of the extent window's world map.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Gui/Logic/Coastlines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto lines =
        Gui::ParseCoastlines(std::string_view(reinterpret_cast<const char *>(data), size));
    for (const auto &line : lines)
        for (const auto &point : line)
            if (point.longitude < -180 || point.longitude > 180 || point.latitude < -90 ||
                point.latitude > 90)
                __builtin_trap();
    return 0;
}
