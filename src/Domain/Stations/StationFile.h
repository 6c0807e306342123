// The open station file of a project.
//
// This is the least the main window needs until the station records arrive: it opens the file
// (creating an empty one when there is none) and holds no stations, so it never writes: a file
// that holds stations is never truncated by it.
#pragma once

#include <string>

namespace Domain::EPSG {
class CoordRefSys;
}

class StationFile {
public:
    // Touches no file.
    StationFile(const std::string &fileName, Domain::EPSG::CoordRefSys *defaultCRS);
    ~StationFile();
    StationFile(const StationFile &) = delete;
    StationFile &operator=(const StationFile &) = delete;

    // Opens the file, creating an empty one when none exists; false when it cannot be opened or
    // created.
    bool Read();

    int GetCount() const { return 0; }

private:
    std::string fileName_;
    Domain::EPSG::CoordRefSys *defaultCRS_;
};
