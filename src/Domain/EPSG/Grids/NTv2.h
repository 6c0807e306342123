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
    // The source and target a grid file's overview header names: SYSTEM_F and SYSTEM_T (trimmed)
    // and the axes of their ellipsoids in metres (MAJOR_F, MINOR_F, MAJOR_T, MINOR_T; 0 or not
    // finite where the file gives none).
    struct Systems {
        std::string source, target;
        double sourceMajor = 0, sourceMinor = 0, targetMajor = 0, targetMinor = 0;
    };

    // Opens the grid file at `path` ("gsb" binary or "gsa" ASCII). ok is false when it cannot be
    // opened or read; GetErrorText then tells why (for example "Cannot open file").
    NTv2(const std::string &path, bool &ok);
    ~NTv2();
    NTv2(const NTv2 &) = delete;
    NTv2 &operator=(const NTv2 &) = delete;

    // Shifts one point in place: latitude and longitude in radians, longitude positive east.
    // reverse = false applies the grid's shift (source to target datum), true inverts it. The
    // longitude may be written in any turn: it is looked up on the grid's side of 180 degrees,
    // and the shifted longitude is given back within -pi..pi. Returns
    // false, leaving both values unchanged, when no grid serves the point or the inversion does
    // not settle.
    bool Shift(double &latitude, double &longitude, bool reverse) const;

    // Whether a sub-grid (or the margin around a top-level grid) serves the point: latitude and
    // longitude in radians, longitude positive east, in any turn.
    bool Covers(double latitude, double longitude) const;

    // The source and target the file's header names; empty names and zero axes when not open.
    Systems GetSystems() const;

    // The text of the error of the open; empty after a successful open.
    std::string GetErrorText() const { return m_errorText; }

    // What is wrong with a file the open refused, in words for the user, ending in the grid
    // library's own text in parentheses ("it ends before the data its header announces
    // (Truncated file)"); empty after a successful open.
    std::string GetFaultText() const;

    // The open grid file, or null when the open failed.
    const NTv2GridFile *GetGridFile() const { return m_gridFile; }

  private:
    NTv2GridFile *m_gridFile = nullptr; // owned
    int m_errorCode = 0;
    std::string m_errorText;
};

} // namespace Domain::EPSG
