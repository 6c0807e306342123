// The grid handle of one NTv2 grid file, as the NTv2 transformation uses it.
//
// It opens the file with every node loaded into memory and the headers kept, shifts single points
// given in radians, and turns the grid library's error codes into their texts. The library itself
// (NTv2GridFile.h) stays behind this class: callers see only the opaque handle.
#pragma once

#include <string>

struct NTv2GridFile;

namespace Domain::EPSG {

class NTv2 {
  public:
    // Opens the grid file at `path` ("gsb" binary or "gsa" ASCII). ok is false when it cannot be
    // opened or read; GetErrorText then tells why (for example "Cannot open file").
    NTv2(const std::string &path, bool &ok);
    ~NTv2();
    NTv2(const NTv2 &) = delete;
    NTv2 &operator=(const NTv2 &) = delete;

    // Shifts one point in place: latitude and longitude in radians, longitude positive east.
    // reverse = false applies the grid's shift (source to target datum), true inverts it. Returns
    // false, leaving both values unchanged, when no grid serves the point or the inversion does
    // not settle.
    bool Shift(double &latitude, double &longitude, bool reverse) const;

    // The text of the error of the open; empty after a successful open.
    std::string GetErrorText() const { return m_errorText; }

    // The open grid file, or null when the open failed.
    const NTv2GridFile *GetGridFile() const { return m_gridFile; }

  private:
    NTv2GridFile *m_gridFile = nullptr; // owned
    std::string m_errorText;
};

} // namespace Domain::EPSG
