// Points per second of the coordinate transformations as the station import runs them (one
// TryTransform per point), beside PROJ on the same parameters, grid file and points (when PROJ is
// available): a seven-parameter Helmert transformation between two geographic CRSs, an NTv2 shift
// on the French NTF to RGF93 grid, and a concatenated operation (longitude rotation from the Paris
// meridian, then geocentric translations from NTF to WGS 84). Each case first checks that both
// libraries agree on its points; the table at the end gives our rate over PROJ's.
//
// PROJ runs each case as a pipeline created from a PROJ string, one point per proj_trans call.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Transformations/TransformationTestSupport.h"
#include "BenchSupport.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"

namespace fs = std::filesystem;
using namespace BenchSupport;
using namespace Domain::EPSG;
using namespace TransformationTest;

namespace {
const fs::path FrenchGrid = "/usr/share/proj/ntf_r93.gsb";

// A databases folder whose "NTv2" folder holds the French grid (as a link to the installed file).
std::string DataFolder(std::string &error)
{
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / "kelvarin-bench-transformations";
    fs::create_directories(folder / "NTv2", ec);
    const fs::path link = folder / "NTv2" / "ntf_r93.gsb";
    if (!fs::exists(link, ec))
        fs::create_symlink(FrenchGrid, link, ec);
    if (!fs::exists(link, ec))
        error = "cannot reach " + FrenchGrid.string() + " (proj-data) from " + link.string();
    return folder.string();
}

struct Case {
    const char *name;
    CoordOp *(*make)(Bank &);
    double south, north, west, east; // area of the sample points, degrees (longitude as input)
    std::string proj;                // PROJ pipeline of the same transformation
};

// WGS 72 to WGS 84, position vector: EPSG Guidance Note 7-2 example values.
CoordOp *Helmert7(Bank &bank)
{
    CoordOp *op = bank.MakeOperation("WGS 72 to WGS 84", 9606, "Position Vector transformation (geog2D domain)",
                                     bank.Geographic("WGS 72", bank.wgs72Ellipsoid, nullptr, 4),
                                     bank.Geographic("WGS 84", bank.wgs84Ellipsoid, nullptr, 4));
    const double values[] = {0.0, 0.0, 4.5, 0.0, 0.0, 0.554, 0.219};
    UOM *units[] = {bank.metre, bank.metre, bank.metre, bank.arcSecond, bank.arcSecond, bank.arcSecond, bank.ppm};
    for (int i = 0; i < 7; ++i)
        bank.AddValue(op, 8605 + i, values[i], units[i]);
    return op;
}

CoordOp *FrenchNTv2(Bank &bank)
{
    CoordOp *op = bank.MakeOperation("NTF to RGF93 (1)", 9615, "NTv2", bank.Geographic("NTF", bank.grs80),
                                     bank.Geographic("RGF93", bank.grs80));
    bank.AddFile(op, 8656, "ntf_r93.gsb");
    return op;
}

// NTF (Paris) to WGS 84: longitude rotation (2.5969213 grads), then geocentric translations from
// NTF (Clarke 1880 IGN) to WGS 84.
CoordOp *ParisChain(Bank &bank)
{
    Ellipsoid *clarke = bank.MakeEllipsoid(7011, "Clarke 1880 (IGN)", 6378249.2, 0.0);
    clarke->semiMinorAxis = 6356515.0;
    CoordRefSys *paris = bank.Geographic("NTF (Paris)", clarke, bank.paris, 4);
    CoordRefSys *ntf = bank.Geographic("NTF", clarke, nullptr, 4);
    CoordRefSys *wgs84 = bank.Geographic("WGS 84", bank.wgs84Ellipsoid, nullptr, 4);
    CoordOp *rotation = bank.MakeOperation("NTF (Paris) to NTF (1)", 9601, "Longitude rotation", paris, ntf);
    bank.AddValue(rotation, 8602, 2.5969213, bank.grad);
    CoordOp *translation = bank.MakeOperation("NTF to WGS 84 (1)", 9603, "Geocentric translations (geog2D domain)", ntf, wgs84);
    bank.AddValue(translation, 8605, -168.0, bank.metre);
    bank.AddValue(translation, 8606, -60.0, bank.metre);
    bank.AddValue(translation, 8607, 320.0, bank.metre);
    CoordOp *chain = bank.MakeOperation("NTF (Paris) to WGS 84 (1)", 0, "", paris, wgs84, 2);
    chain->steps = {rotation, translation};
    return chain;
}

const std::vector<Case> &Cases()
{
    static const std::vector<Case> cases = [] {
        char chain[512];
        std::snprintf(chain, sizeof chain,
                      "+proj=pipeline +step +proj=geogoffset +dlon=%.9f "
                      "+step +proj=cart +a=6378249.2 +b=6356515 "
                      "+step +proj=helmert +x=-168 +y=-60 +z=320 "
                      "+step +inv +proj=cart +ellps=WGS84",
                      2.5969213 * 0.9 * 3600.0);
        return std::vector<Case>{
            {"Helmert7", Helmert7, -60.0, 60.0, -180.0, 180.0,
             "+proj=pipeline +step +proj=cart +ellps=WGS72 "
             "+step +proj=helmert +x=0 +y=0 +z=4.5 +rx=0 +ry=0 +rz=0.554 +s=0.219 +convention=position_vector "
             "+step +inv +proj=cart +ellps=WGS84"},
            {"NTv2", FrenchNTv2, 42.5, 51.0, -4.5, 8.0,
             "+proj=hgridshift +grids=" + FrenchGrid.string()},
            {"Concatenated", ParisChain, 42.5, 51.0, -7.0, 5.5, chain},
        };
    }();
    return cases;
}

struct Subject {
    Bank bank;
    std::unique_ptr<CoordinateTransformation> transformation;
    std::vector<double> lat, lon, h; // radians, metres
#ifdef ZELQ_HAVE_PROJ
    PJ *pj = nullptr;
#endif
    std::string error;
};

Subject &GetSubject(const Case &c)
{
    static std::map<std::string, std::unique_ptr<Subject>> subjects;
    auto &slot = subjects[c.name];
    if (slot)
        return *slot;
    slot = std::make_unique<Subject>();
    Subject &s = *slot;
    const std::string folder = DataFolder(s.error);
    if (!s.error.empty())
        return s;
    s.transformation.reset(CreateCoordinateTransformation(c.make(s.bank), false, s.error, folder));
    if (!s.transformation)
        return s;
    Sequence sequence;
    for (int i = 0; i < PointCount; ++i) {
        s.lat.push_back((c.south + (c.north - c.south) * sequence.Next()) * Deg);
        s.lon.push_back((c.west + (c.east - c.west) * sequence.Next()) * Deg);
        s.h.push_back(500.0 * sequence.Next());
    }
#ifdef ZELQ_HAVE_PROJ
    s.pj = proj_create(ProjContext(), c.proj.c_str());
    if (s.pj == nullptr) {
        s.error = "PROJ refused " + c.proj;
        return s;
    }
    // Both libraries must agree (to about a millimetre) before their speeds mean anything.
    for (int i = 0; i < PointCount; i += 97) {
        double lat = s.lat[i], lon = s.lon[i], h = s.h[i], X = 0, Y = 0, Z = 0;
        if (!s.transformation->TryTransform(lat, lon, h, X, Y, Z)) {
            s.error = "a sample point failed";
            return s;
        }
        PJ_COORD out = proj_trans(s.pj, PJ_FWD, proj_coord(s.lon[i], s.lat[i], s.h[i], 0));
        const bool heights = std::string(c.name) != "NTv2";
        if (std::fabs(out.lpz.phi - lat) > 2e-10 || std::fabs(out.lpz.lam - lon) > 2e-10 ||
            (heights && std::fabs(out.lpz.z - h) > 1e-3)) {
            char text[256];
            std::snprintf(text, sizeof text, "PROJ disagrees: %.12f %.12f %.4f against %.12f %.12f %.4f",
                          out.lpz.phi, out.lpz.lam, out.lpz.z, lat, lon, h);
            s.error = text;
            return s;
        }
    }
#endif
    return s;
}

void Ours(benchmark::State &state, const Case *c)
{
    Subject &s = GetSubject(*c);
    if (SkipUnready(state, s.error, s.transformation != nullptr))
        return;
    CoordinateTransformation &t = *s.transformation;
    ForEachPoint(state, [&](int i) {
        double lat = s.lat[i], lon = s.lon[i], h = s.h[i], X = 0, Y = 0, Z = 0;
        const bool ok = t.TryTransform(lat, lon, h, X, Y, Z);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
        benchmark::DoNotOptimize(h);
    });
}

#ifdef ZELQ_HAVE_PROJ
void Proj(benchmark::State &state, const Case *c)
{
    Subject &s = GetSubject(*c);
    if (SkipUnready(state, s.error, s.pj != nullptr))
        return;
    ForEachPoint(state, [&](int i) {
        PJ_COORD out = proj_trans(s.pj, PJ_FWD, proj_coord(s.lon[i], s.lat[i], s.h[i], 0));
        benchmark::DoNotOptimize(out);
    });
}
#endif

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> names;
    for (const Case &c : Cases()) {
        const std::string name = c.name;
        names.push_back(name);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), Ours, &c);
#ifdef ZELQ_HAVE_PROJ
        benchmark::RegisterBenchmark((name + "/PROJ").c_str(), Proj, &c);
#endif
    }
    benchmark::Initialize(&argc, argv);
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRateTable(reporter, "transformation", 14, names);
    benchmark::Shutdown();
    return 0;
}
