// Reader of geodetic parameter files ("*.geo"): one datum, its ellipsoid, its seven-parameter
// shift to or from WGS 84 and one map projection, every value alone on a line whose number says
// what it is (no keys, sections or delimiters).
//
// Lines by index (the first line is 0): 1-3 translations (m), 4-6 rotations (arc-seconds),
// 7 scale difference (ppm), 8 semi-major axis, 9 inverse flattening, 10 direction (0: from the
// datum to WGS 84, else from WGS 84 to the datum), 11 datum name, 12 ellipsoid number (0-53),
// 14 projection type counted from 0, 15 metres per grid unit, 16 zone or variant number counted
// from 0, 19 projection name, 20-32 projection parameters by type. Angles are fixed-column
// degree-minute-second texts, negative by an S or W in column 17 or, without a letter, by a minus
// sign before the degrees. A missing or blank line gives 0 (the empty text for names); a line
// that holds text that is not a whole number or angle (blanks and tabs at both ends aside, minutes
// and seconds unsigned and below 60) fails the read, naming the line. The reader checks no value
// for plausibility: the mapper refuses a definition that lacks what it needs.
//
// A line that is not valid UTF-8 is taken as Windows-1252 text (files written by older programs).
#pragma once

#include <string>
#include <vector>

#include "Domain/GeoFiles/GeodeticRecords.h"

namespace Domain {

class GeoFileReader {
public:
    // Reads the file and fills both records (which the caller has reset). False when the file
    // cannot be opened or read, leaving the records as they were; false with both records reset
    // when an exception arose while the values were taken.
    // GetError then says why.
    bool Read(const std::string &path, datum_struct &datum, projection_struct &projection);
    // The same over the bytes of a file already in memory (lines end at line feeds, a carriage
    // return before one is dropped).
    bool ReadText(const std::string &content, datum_struct &datum, projection_struct &projection);

    // The four ways of reading a line of the last file read; a missing line gives "" or 0.
    // Texts come as UTF-8 (a line that is not valid UTF-8 is converted from Windows-1252);
    // angles are read from the line's bytes as the file holds them.
    std::string GetText(int index) const;
    double GetDouble(int index) const;
    int GetInteger(int index) const;
    double GetAngle(int index) const; // radians

    // The name of a number of the fixed ellipsoid list; "" below 0 or above 53.
    static std::string GetEllipsoidName(int number);

    // Fills the parameter fields of the record by its type and variant from lines 20 to 32;
    // throws std::runtime_error naming the first line that is not a value.
    void ReadProjectionParameters(projection_struct &projection) const;

    // Why the last read failed: `line 11: "x" is not a whole number`; empty after a success.
    const std::string &GetError() const { return m_error; }

    // The lines as the file holds them.
    const std::vector<std::string> &GetLines() const { return m_lines; }

private:
    bool TakeValues(datum_struct &datum, projection_struct &projection);
    const std::string &GetLine(int index) const;
    // The strict readings of the values: 0 for a missing or blank line; any other line must hold
    // the value whole, or std::runtime_error names it.
    double ReadNumber(int index) const;
    int ReadInteger(int index) const;
    double ReadAngle(int index) const; // radians
    template <class T>
    T ReadWhole(int index, std::string (*read)(const std::string &field, const std::string &text, T &value)) const;
    [[noreturn]] void RefuseLine(int index, const char *expected) const;

    std::vector<std::string> m_lines;
    std::string m_error;
};

} // namespace Domain
