// Binary NTv2 grid files written by the tests: an independent model of a grid in file units and
// the bytes of a ".gsb" file holding it, in either byte order, with or without pads and END
// record, with the overview's systems and ellipsoids as a test wants them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace NTv2TestFiles {

// --- An independent model of a grid file, in file units (seconds, longitudes positive west) ----

struct TestGrid {
    std::string name = "GRID";
    std::string parent = "NONE";
    double sLat = 0, nLat = 0, eLong = 0, wLong = 0, latInc = 0, lonInc = 0;
    int gsCount = -1; // -1: rows x columns
    // Node (r, c) at r * columns + c; rows from the south, columns from the east.
    std::vector<float> latShift, lonShift, latAcc, lonAcc;

    int Rows() const { return static_cast<int>(std::lround((nLat - sLat) / latInc)) + 1; }
    int Columns() const { return static_cast<int>(std::lround((wLong - eLong) / lonInc)) + 1; }
    // Geographic position of a node in degrees, longitude positive east.
    double NodeLat(int r) const { return (sLat + r * latInc) / 3600.0; }
    double NodeLon(int c) const { return -(eLong + c * lonInc) / 3600.0; }
    float LatAt(int r, int c) const
    {
        return latShift[static_cast<std::size_t>(r * Columns() + c)];
    }
    float LonAt(int r, int c) const
    {
        return lonShift[static_cast<std::size_t>(r * Columns() + c)];
    }
};

// A grid in whole degrees (converted to seconds) with constant shifts in seconds.
inline TestGrid Grid(std::string name, std::string parent, double south, double north, double west,
              double east, double inc, float latShift, float lonShiftWest)
{
    TestGrid g;
    g.name = std::move(name);
    g.parent = std::move(parent);
    g.sLat = south * 3600;
    g.nLat = north * 3600;
    g.eLong = -east * 3600;
    g.wLong = -west * 3600;
    g.latInc = g.lonInc = inc * 3600;
    const std::size_t n = static_cast<std::size_t>(g.Rows() * g.Columns());
    g.latShift.assign(n, latShift);
    g.lonShift.assign(n, lonShiftWest);
    g.latAcc.assign(n, 0.01f);
    g.lonAcc.assign(n, 0.02f);
    return g;
}

struct Layout {
    bool bigEndian = false;
    bool pads = true;
    bool withEnd = true;
    std::string gsType = "SECONDS ";
    // The overview's source and target (SYSTEM_F, SYSTEM_T) and their ellipsoid axes in metres:
    // Clarke 1880 (IGN) to GRS 1980 unless a test says otherwise.
    std::string systemF = "FROM", systemT = "TO";
    double majorF = 6378249.2, minorF = 6356515.0, majorT = 6378137.0, minorT = 6356752.314;
};

class ByteWriter {
  public:
    explicit ByteWriter(const Layout &l) : m_l(l) {}
    void Text8(const std::string &s)
    {
        std::string t = s.substr(0, 8);
        t.resize(8, ' ');
        m_bytes += t;
    }
    void Int(const std::string &kw, std::int32_t v)
    {
        Text8(kw);
        Put(std::bit_cast<std::uint32_t>(v), 4);
        if (m_l.pads)
            m_bytes.append(4, '\0');
    }
    void Dbl(const std::string &kw, double v)
    {
        Text8(kw);
        Put(std::bit_cast<std::uint64_t>(v), 8);
    }
    void Str(const std::string &kw, const std::string &v)
    {
        Text8(kw);
        Text8(v);
    }
    void Flt(float v) { Put(std::bit_cast<std::uint32_t>(v), 4); }
    std::string &Bytes() { return m_bytes; }

  private:
    void Put(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) {
            const int shift = 8 * (m_l.bigEndian ? n - 1 - i : i);
            m_bytes.push_back(static_cast<char>((v >> shift) & 0xff));
        }
    }
    const Layout &m_l;
    std::string m_bytes;
};

inline std::string GsbBytes(const std::vector<TestGrid> &grids, const Layout &l = {})
{
    ByteWriter w(l);
    w.Int("NUM_OREC", 11);
    w.Int("NUM_SREC", 11);
    w.Int("NUM_FILE", static_cast<std::int32_t>(grids.size()));
    w.Str("GS_TYPE", l.gsType);
    w.Str("VERSION", "TEST1.0");
    w.Str("SYSTEM_F", l.systemF);
    w.Str("SYSTEM_T", l.systemT);
    w.Dbl("MAJOR_F", l.majorF);
    w.Dbl("MINOR_F", l.minorF);
    w.Dbl("MAJOR_T", l.majorT);
    w.Dbl("MINOR_T", l.minorT);
    for (const TestGrid &g : grids) {
        w.Str("SUB_NAME", g.name);
        w.Str("PARENT", g.parent);
        w.Str("CREATED", "20260101");
        w.Str("UPDATED", "20260102");
        w.Dbl("S_LAT", g.sLat);
        w.Dbl("N_LAT", g.nLat);
        w.Dbl("E_LONG", g.eLong);
        w.Dbl("W_LONG", g.wLong);
        w.Dbl("LAT_INC", g.latInc);
        w.Dbl("LONG_INC", g.lonInc);
        w.Int("GS_COUNT", g.gsCount >= 0 ? g.gsCount : g.Rows() * g.Columns());
        for (std::size_t i = 0; i < g.latShift.size(); ++i) {
            w.Flt(g.latShift[i]);
            w.Flt(g.lonShift[i]);
            w.Flt(g.latAcc.empty() ? 0.0f : g.latAcc[i]);
            w.Flt(g.lonAcc.empty() ? 0.0f : g.lonAcc[i]);
        }
    }
    if (l.withEnd) {
        w.Text8("END");
        w.Bytes().append(8, '\0');
    }
    return w.Bytes();
}

} // namespace NTv2TestFiles
