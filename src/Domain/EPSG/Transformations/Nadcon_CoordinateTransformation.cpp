// NADCON grid shift (EPSG 9613).
#include "Domain/EPSG/Transformations/Nadcon_CoordinateTransformation.h"

#include <filesystem>
#include <system_error>

#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Grids/Nadcon.h"
#include "Utils/Angularutils.h"

namespace fs = std::filesystem;

namespace Domain::EPSG {

namespace {

// The error_code overload returns false on filesystem errors instead of throwing.
bool IsFile(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

Nadcon_CoordinateTransformation::Nadcon_CoordinateTransformation(CoordOp *operation, bool reverse,
                                                                 const std::string &gridFolder)
    : CoordinateTransformation(operation, reverse), m_gridFolder(gridFolder)
{
    // The two parameters are the latitude and longitude difference file names, taken by position.
    m_requiredParameterCount = 2;
}

Nadcon_CoordinateTransformation::~Nadcon_CoordinateTransformation() = default;

void Nadcon_CoordinateTransformation::ReadParameters()
{
    if (m_gridFolder.empty()) {
        SetError("No Nadcon directory given");
        return;
    }
    const std::string latitudeName = ParameterFileName(0);
    const std::string longitudeName = ParameterFileName(1);
    // Both names are checked before any path is built. The first invalid one is reported and
    // nothing is opened.
    for (const std::string &name : {latitudeName, longitudeName}) {
        if (!IsPlainGridFileName(name)) {
            SetError("Invalid NADCON file name:\n\n" + name);
            return;
        }
    }
    const std::string latitudeFile = (fs::path(m_gridFolder) / latitudeName).string();
    const std::string longitudeFile = (fs::path(m_gridFolder) / longitudeName).string();
    // Each file is checked on its own, so the message names the one that is missing.
    if (!IsFile(latitudeFile)) {
        SetError("File not found:\n\n" + latitudeFile);
        return;
    }
    if (!IsFile(longitudeFile)) {
        SetError("File not found:\n\n" + longitudeFile);
        return;
    }
    bool ok = false;
    // The object is built even on failure so that its error text can be reported. m_grid stays
    // null, so Transform returns false.
    auto grid = std::make_unique<NadCon>(latitudeFile, longitudeFile, ok);
    if (!ok) {
        SetError("Error initialising NADCON: " + grid->GetErrorText() +
                 "\n\nNADCON grid files are read from the folder:\n\n" + m_gridFolder +
                 "\n\nPut complete NADCON grid files of those names there.");
        return;
    }
    m_grid = std::move(grid);
    // This joined text is used only in the point error messages.
    m_gridFiles = latitudeName + " and " + longitudeName;
    ReadPrimeMeridians();
}

bool Nadcon_CoordinateTransformation::Transform(double &lat, double &lon, double &, double &,
                                                double &, double &)
{
    if (!m_grid)
        return false;
    // The grids count longitudes from Greenwich, whatever meridian the CRSs count from.
    double latitude = lat, longitude = ReduceLongitude(lon + m_sourceMeridian);
    // The direction goes to the grid as +1 forward and -1 reverse. On failure lat and lon are not
    // written.
    if (m_grid->Shift(latitude, longitude, m_reverse ? -1 : 1)) {
        lat = latitude;
        lon = ReduceLongitude(longitude - m_targetMeridian);
        return true;
    }
    // Distinguishes a point outside both grids from one inside where the files give no shift.
    if (!m_grid->Covers(latitude, longitude))
        SetPointError("outside the extent of grid files " + m_gridFiles);
    else
        SetPointError("grid files " + m_gridFiles + " give no shift at this point");
    return false;
}

} // namespace Domain::EPSG
