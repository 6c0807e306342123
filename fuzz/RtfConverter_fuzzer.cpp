// libFuzzer target: the rich text reader, and the writer on what it read (which must read back).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Gui/Logic/RtfConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    Gui::RtfDocument doc;
    std::string error;
    if (Gui::ParseRtf(text, doc, error)) {
        Gui::RtfDocument back;
        if (!Gui::ParseRtf(Gui::WriteRtf(doc), back, error))
            std::abort();
    }
    return 0;
}
