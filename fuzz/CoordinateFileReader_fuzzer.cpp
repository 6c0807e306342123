// libFuzzer target: reading a coordinate file as lines and as 80-column cards.
#include "Domain/Stations/CoordinateFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    char path[] = "/tmp/coordinate_fuzz_XXXXXX";
    // The reader takes a path, so the input goes into a uniquely named temporary file first; if
    // none can be made, the input is skipped.
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        CoordinateFileReader reader;
        if (reader.Open(path)) {
            std::size_t bytes = 0;
            for (std::string line; reader.ReadLine(line);)
                bytes += line.size();
            // Rewind lets the card pass read the same bytes again from the start, after the line
            // pass has reached the end.
            reader.Rewind();
            for (std::string card; reader.ReadCard(card);)
                if (card.size() > CardWidth)
                    __builtin_trap();
            // After both passes the reader must stand exactly at the file's end, and the lines
            // together cannot hold more bytes than were written.
            if (reader.Position() != reader.Size() || bytes > size)
                __builtin_trap();
        }
    }
    std::remove(path);
    return 0;
}
