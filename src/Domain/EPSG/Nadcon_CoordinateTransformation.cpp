// NADCON grid shift (EPSG 9613).
#include "Domain/EPSG/Nadcon_CoordinateTransformation.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Domain/EPSG/CoordOp.h"
#include "Domain/EPSG/CoordOpParmVal.h"
#include "Domain/EPSG/DataPaths.h"
#include "Domain/EPSG/Nadcon.h"

namespace fs = std::filesystem;

namespace Domain::EPSG {

namespace {

std::string FileNameAt(const CoordOp *operation, std::size_t index)
{
    if (operation == nullptr || index >= operation->parameterValues.size() ||
        operation->parameterValues[index] == nullptr)
        return std::string();
    return operation->parameterValues[index]->fileName;
}

bool IsFile(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A fresh private folder below the system's temporary folder; empty on failure.
fs::path MakePrivateFolder()
{
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
        return {};
    std::string pattern = (base / "kelvarin-nadcon-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return fs::path(pattern);
}

// `link` made to stand for `target`: a symbolic link, or a copy where links cannot be made.
bool LinkOrCopy(const fs::path &target, const fs::path &link)
{
    std::error_code ec;
    fs::create_symlink(fs::absolute(target, ec), link, ec);
    if (!ec)
        return true;
    ec.clear();
    return fs::copy_file(target, link, ec) && !ec;
}

// The grid set reads the standard areas of a folder; the named pair is presented to it as such an
// area in a private folder. The set keeps both files open, so the folder can go at once.
constexpr char PairAreaName[] = "conus";

} // namespace

Nadcon_CoordinateTransformation::Nadcon_CoordinateTransformation(CoordOp *operation, bool reverse,
                                                                 const std::string &gridFolder)
    : CoordinateTransformation(operation, reverse), m_gridFolder(gridFolder)
{
    m_requiredParameterCount = 2;
}

Nadcon_CoordinateTransformation::~Nadcon_CoordinateTransformation() = default;

void Nadcon_CoordinateTransformation::ReadParameters()
{
    if (m_gridFolder.empty()) {
        SetError("No Nadcon directory given");
        return;
    }
    const std::string latitudeName = FileNameAt(m_operation, 0);
    const std::string longitudeName = FileNameAt(m_operation, 1);
    for (const std::string &name : {latitudeName, longitudeName}) {
        if (!IsPlainGridFileName(name)) {
            SetError("Invalid NADCON file name:\n\n" + name);
            return;
        }
    }
    const std::string latitudeFile = (fs::path(m_gridFolder) / latitudeName).string();
    const std::string longitudeFile = (fs::path(m_gridFolder) / longitudeName).string();
    if (!IsFile(latitudeFile)) {
        SetError("File not found:\n\n" + latitudeFile);
        return;
    }
    if (!IsFile(longitudeFile)) {
        SetError("File not found:\n\n" + longitudeFile);
        return;
    }
    if (!OpenPair(latitudeFile, longitudeFile))
        SetError("Error initialising NADCON");
}

bool Nadcon_CoordinateTransformation::OpenPair(const std::string &latitudeFile,
                                               const std::string &longitudeFile)
{
    const fs::path folder = MakePrivateFolder();
    if (folder.empty())
        return false;
    bool ok = false;
    const std::string area = PairAreaName;
    if (LinkOrCopy(latitudeFile, folder / (area + ".las")) &&
        LinkOrCopy(longitudeFile, folder / (area + ".los"))) {
        auto grid = std::make_unique<NadCon>(folder.string(), ok);
        if (ok)
            m_grid = std::move(grid);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return ok;
}

bool Nadcon_CoordinateTransformation::Transform(double &lat, double &lon, double &, double &,
                                                double &, double &)
{
    if (!m_grid)
        return false;
    return m_grid->Shift(lat, lon, m_reverse ? -1 : 1);
}

} // namespace Domain::EPSG
