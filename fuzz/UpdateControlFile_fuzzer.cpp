// libFuzzer target: the update control file reader and the what's-new selection.
#include <cstddef>
#include <cstdint>
#include <string>

#include "App/WebUpdateRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    App::UpdateControlFile file;
    std::string error;
    if (App::ParseUpdateControlFile(text, file, error)) {
        (void)App::IsNewerVersion(file.Version, "1.00");
        (void)App::WhatsNewLinesToShow(file.WhatsNew, "1.00");
    }
    return 0;
}
