// libFuzzer target: the station file reader on arbitrary bytes (whole and partial records), then
// a write of what it read when the read succeeded.
#include "Domain/Stations/StationFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    char path[] = "/tmp/station_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        StationFile file(path, nullptr);
        if (file.Read()) {
            for (int i = 0; i < file.GetCount(); ++i) {
                const KelvarinStation &s = file.GetStation(i);
                (void)s.GetName();
                (void)s.GetRemarks();
                (void)s.GetRevisionDate();
            }
            if (file.GetCount() > 0)
                file.CopyStation(file.GetStation(0).code);
        }
    }
    std::remove(path);
    return 0;
}
