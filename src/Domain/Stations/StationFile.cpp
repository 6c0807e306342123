#include "Domain/Stations/StationFile.h"

#include <fcntl.h>
#include <unistd.h>

StationFile::StationFile(const std::string &fileName, Domain::EPSG::CoordRefSys *defaultCRS)
    : fileName_(fileName), defaultCRS_(defaultCRS)
{
}

StationFile::~StationFile() = default;

bool StationFile::Read()
{
    // O_CREAT without O_TRUNC: an existing file is left exactly as it is.
    const int fd = ::open(fileName_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
