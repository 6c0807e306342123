// libFuzzer target: a project file of arbitrary bytes loaded, then saved and loaded again; the
// save must succeed (nothing a load gives may be refused by the writer) and the second load must
// give the project the first one gave.
#include "App/KelvarinProject.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    char folder[] = "/tmp/project_fuzz_XXXXXX";
    if (!mkdtemp(folder))
        return 0;
    const KelvarinProjectManager manager(folder);
    if (FILE *f = std::fopen(manager.GetProjectPath("Fuzz").c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, f) == size;
        std::fclose(f);
        if (written) {
            KelvarinProject first;
            manager.LoadProject("Fuzz", first);
            if (!manager.SaveProject(first))
                std::abort();
            KelvarinProject second;
            manager.LoadProject("Fuzz", second);
            if (!(second == first))
                std::abort();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
