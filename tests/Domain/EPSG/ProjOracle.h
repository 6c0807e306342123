// What the agreement sweeps share: the reference database built once per test program from the
// EPSG dataset that Debian's proj-data installs (the database the program itself builds), a PROJ
// context as the independent implementation to agree with, points spread over an extent, and the
// per-method table the sweeps print.
#pragma once

#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "support/TestSupport.h"

namespace ProjOracle {

inline const char *Dataset()
{
    const char *given = std::getenv("ZELQ_EPSG_DATASET");
    return given != nullptr && *given != '\0' ? given : "/usr/share/proj/proj.db";
}

// The reference database, built on first use and kept for the whole test program.
class ReferenceDatabase {
public:
    static ReferenceDatabase &Get()
    {
        static ReferenceDatabase instance;
        return instance;
    }
    bool Available() const { return std::filesystem::exists(Dataset()); }
    Domain::EPSG::EPSG_DB *Db()
    {
        if (!m_tried) {
            m_tried = true;
            m_folder = std::make_unique<TestSupport::TempDir>();
            const std::string path = (m_folder->Path() / "EPSG" / "epsg_v10.db").string();
            Domain::EPSG::ReferenceDatabaseBuilder builder;
            if (builder.Build(Dataset(), path, false))
                m_db = Domain::EPSG::EPSG_DB::CreateReferenceDB(path, m_folder->Path().string());
            else
                m_error = builder.GetError();
        }
        return m_db && !m_db->IsNotOpen() ? m_db.get() : nullptr;
    }
    const std::string &Error() const { return m_error; }

    std::vector<int> Codes(const std::string &sql)
    {
        std::vector<int> codes;
        auto rows = Db()->GetSQLite()->ExecuteQuery(sql);
        for (bool more = rows != nullptr; more; more = rows->Next())
            codes.push_back(rows->GetInt(0));
        return codes;
    }

private:
    bool m_tried = false;
    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<Domain::EPSG::EPSG_DB> m_db;
    std::string m_error;
};

// One PROJ context, without network access; objects are released by PjPtr.
struct PjDeleter {
    void operator()(PJ *p) const { proj_destroy(p); }
};
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

class Context {
public:
    Context() : m_ctx(proj_context_create())
    {
        proj_context_set_enable_network(m_ctx, 0);
        proj_log_level(m_ctx, PJ_LOG_NONE);
    }
    ~Context() { proj_context_destroy(m_ctx); }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
    PJ_CONTEXT *get() const { return m_ctx; }

private:
    PJ_CONTEXT *m_ctx;
};

// Radians per unit of the first axis of a CRS's coordinate system (1 for metres too: then it is
// metres per unit); 0 when PROJ cannot tell.
inline double FirstAxisUnitFactor(PJ_CONTEXT *ctx, const PJ *crs)
{
    PjPtr cs(proj_crs_get_coordinate_system(ctx, crs));
    if (!cs)
        return 0.0;
    double factor = 0.0;
    if (!proj_cs_get_axis_info(ctx, cs.get(), 0, nullptr, nullptr, nullptr, &factor, nullptr, nullptr, nullptr))
        return 0.0;
    return factor;
}

// Name and direction of one axis of a CRS's coordinate system, in lower case ("" when absent).
enum class AxisPart { Name, Abbreviation, Direction };
inline std::string AxisText(PJ_CONTEXT *ctx, const PJ *crs, int index, AxisPart part)
{
    PjPtr cs(proj_crs_get_coordinate_system(ctx, crs));
    const char *name = nullptr, *abbreviation = nullptr, *dir = nullptr;
    if (!cs || !proj_cs_get_axis_info(ctx, cs.get(), index, &name, &abbreviation, &dir, nullptr, nullptr, nullptr,
                                      nullptr))
        return "";
    const char *chosen = part == AxisPart::Name ? name : part == AxisPart::Abbreviation ? abbreviation : dir;
    std::string text = chosen != nullptr ? chosen : "";
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
inline std::string AxisName(PJ_CONTEXT *ctx, const PJ *crs, int index)
{
    return AxisText(ctx, crs, index, AxisPart::Name);
}
inline std::string AxisAbbreviation(PJ_CONTEXT *ctx, const PJ *crs, int index)
{
    return AxisText(ctx, crs, index, AxisPart::Abbreviation);
}
inline std::string AxisDirection(PJ_CONTEXT *ctx, const PJ *crs, int index)
{
    return AxisText(ctx, crs, index, AxisPart::Direction);
}

struct LatLon {
    double lat, lon; // degrees
};

// Points spread over an extent: rows x columns cell centres of its bounding box (an east bound
// below the west bound crosses the antimeridian), so that none falls on the box's edges.
inline std::vector<LatLon> SpreadOver(const Domain::EPSG::Extent &extent, int rows = 4, int columns = 5)
{
    std::vector<LatLon> points;
    const double south = extent.southBoundLat, north = extent.northBoundLat;
    double west = extent.westBoundLon, east = extent.eastBoundLon;
    if (east < west)
        east += 360.0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const double lat = south + (north - south) * (i + 0.5) / rows;
            double lon = west + (east - west) * (j + 0.5) / columns;
            if (lon > 180.0)
                lon -= 360.0;
            points.push_back({lat, lon});
        }
    return points;
}

// The per-method table of a sweep: items (CRSs or operations), points, worst difference.
struct MethodRow {
    std::string name;
    int items = 0;
    long points = 0;
    double worst = 0.0;
    int worstItem = 0;
    double worstBack = 0.0; // worst round trip, degrees
};

inline void PrintTable(const std::string &title, const std::string &itemWord, const std::string &unit,
                       const std::map<int, MethodRow> &rows, bool withRoundTrip)
{
    std::printf("\n%s\n", title.c_str());
    std::printf("%-6s %-48s %6s %7s %12s %8s %s\n", "method", "name", itemWord.c_str(), "points",
                ("worst " + unit).c_str(), "at", withRoundTrip ? "  back deg" : "");
    long items = 0, points = 0;
    for (const auto &[code, row] : rows) {
        std::printf("%-6d %-48.48s %6d %7ld %12.3e %8d", code, row.name.c_str(), row.items, row.points, row.worst,
                    row.worstItem);
        if (withRoundTrip)
            std::printf(" %10.1e", row.worstBack);
        std::printf("\n");
        items += row.items;
        points += row.points;
    }
    std::printf("%-55s %6ld %7ld\n", "total", items, points);
    std::fflush(stdout);
}

// A few faults of each method (the text after "method " keys them), for the failure message.
inline std::string FaultSample(const std::vector<std::string> &faults, int perMethod)
{
    std::string sample;
    std::map<std::string, int> shown;
    for (const std::string &fault : faults) {
        const std::size_t at = fault.find("method ");
        const std::string key = at == std::string::npos ? fault.substr(0, 12) : fault.substr(at, 11);
        if (++shown[key] <= perMethod)
            sample += fault + "\n";
    }
    return sample;
}

// The fixture of a sweep: skips where proj-data is not installed, else gives the reference
// database and a PROJ context.
class Sweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReferenceDatabase &reference = ReferenceDatabase::Get();
        if (!reference.Available())
            GTEST_SKIP() << Dataset() << " is not installed (apt-get install proj-data)";
        db = reference.Db();
        ASSERT_NE(db, nullptr) << reference.Error();
        ctx = m_context.get();
    }
    static std::vector<int> Codes(const std::string &sql) { return ReferenceDatabase::Get().Codes(sql); }

    Domain::EPSG::EPSG_DB *db = nullptr;
    PJ_CONTEXT *ctx = nullptr;

private:
    Context m_context;
};

} // namespace ProjOracle
