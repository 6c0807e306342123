// NTv2 grid shift (EPSG 9615).
#include "Domain/EPSG/Transformations/NTv2_CoordinateTransformation.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Grids/NTv2.h"
#include "Utils/Angularutils.h"

namespace Domain::EPSG {

namespace {

// Axes of a header and of a datum's ellipsoid agree within this (metres). Headers round their
// axes (Clarke 1880 IGN's minor axis 6356515 for 6356514.999..., GRS 1980's 6356752.314), while
// ellipsoids a grid joins differ by tens of metres and more.
constexpr double kAxisTolerance = 1.0;

// The ellipsoid of a datum with its axes computed, or null.
const Ellipsoid *EllipsoidOf(const Datum *datum)
{
    // Null when the datum or its ellipsoid is missing, or when ComputeConstants fails. The axes
    // are only read after that call has succeeded, and callers treat null as a header they cannot
    // judge.
    if (datum == nullptr || datum->ellipsoid == nullptr || !datum->ellipsoid->ComputeConstants())
        return nullptr;
    return datum->ellipsoid;
}

// Only finite, positive axes count as given. Zero, negative or NaN values make
// HeaderRunsAgainstOperation leave the grid as it stands.
bool Given(double major, double minor)
{
    return std::isfinite(major) && std::isfinite(minor) && major > 0 && minor > 0;
}

// Both axes must lie within kAxisTolerance. For example, a header minor axis of 6356515 agrees
// with an ellipsoid's 6356514.999.
bool Agree(double major, double minor, const Ellipsoid &e)
{
    return std::fabs(major - e.a) <= kAxisTolerance && std::fabs(minor - e.b) <= kAxisTolerance;
}

} // namespace

NTv2_CoordinateTransformation::NTv2_CoordinateTransformation(CoordOp *operation, bool reverse,
                                                             const std::string &gridFolder)
    : CoordinateTransformation(operation, reverse), m_gridFolder(gridFolder)
{
    // The one parameter is the grid file name, read by position in ReadParameters.
    m_requiredParameterCount = 1;
}

NTv2_CoordinateTransformation::~NTv2_CoordinateTransformation() = default;

void NTv2_CoordinateTransformation::ReadParameters()
{
    if (m_gridFolder.empty()) {
        SetError("No NTv2 directory given");
        return;
    }
    const std::string fileName = ParameterFileName(0);
    // The name is checked before it is joined to the folder, so the path built below stays inside
    // m_gridFolder.
    if (!IsPlainGridFileName(fileName)) {
        SetError("Invalid NTv2 gridfile name:\n\n" + fileName);
        return;
    }
    m_gridFileName = fileName;
    m_gridPath = (std::filesystem::path(m_gridFolder) / fileName).string();
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    if (!std::filesystem::is_regular_file(m_gridPath, ec)) {
        SetError("NTv2 gridfile not found:\n\n" + m_gridPath);
        return;
    }
    bool ok = false;
    // The grid object is kept even on failure so that its fault text can go into the message.
    // m_grid stays null, so Transform then returns false.
    auto grid = std::make_unique<NTv2>(m_gridPath, ok);
    if (!ok) {
        SetError("Error initialising NTv2: grid file " + fileName + ": " + grid->GetFaultText() +
                 "\n\nNTv2 grid files are read from the folder:\n\n" + m_gridFolder +
                 "\n\nPut a complete NTv2 grid file of that name there.");
        return;
    }
    m_grid = std::move(grid);
    // This must follow the assignment to m_grid, because HeaderRunsAgainstOperation reads the
    // header through it.
    m_gridRunsAgainstOperation = HeaderRunsAgainstOperation();
    ReadPrimeMeridians();
}

bool NTv2_CoordinateTransformation::HeaderRunsAgainstOperation() const
{
    // The operation's own source and target, whichever way this object applies it.
    const Ellipsoid *source = EllipsoidOf(m_reverse ? m_targetDatum : m_sourceDatum);
    const Ellipsoid *target = EllipsoidOf(m_reverse ? m_sourceDatum : m_targetDatum);
    // When the two ellipsoids agree, the header cannot show a direction.
    if (source == nullptr || target == nullptr || Agree(source->a, source->b, *target))
        return false;
    const NTv2::Systems header = m_grid->GetSystems();
    if (!Given(header.sourceMajor, header.sourceMinor) ||
        !Given(header.targetMajor, header.targetMinor))
        return false;
    const bool forwards = Agree(header.sourceMajor, header.sourceMinor, *source) &&
                          Agree(header.targetMajor, header.targetMinor, *target);
    const bool backwards = Agree(header.sourceMajor, header.sourceMinor, *target) &&
                           Agree(header.targetMajor, header.targetMinor, *source);
    // The !forwards test matters when the two ellipsoids differ by 2 m or less, since a header can
    // then agree both ways. Example: with operation source Clarke 1880 IGN, target GRS 1980 and a
    // header from GRS 1980 to Clarke, backwards is true and forwards false, so the result is true.
    return backwards && !forwards;
}

bool NTv2_CoordinateTransformation::Transform(double &lat, double &lon, double &, double &,
                                              double &, double &)
{
    if (!m_grid)
        return false;
    // This is an exclusive or. A forward operation with a backwards file inverts the grid, and a
    // reverse operation with one applies it forward.
    const bool inverse = m_reverse != m_gridRunsAgainstOperation;
    // The grid counts longitudes from Greenwich, whatever meridian the CRSs count from.
    double latitude = lat, longitude = lon + m_sourceMeridian;
    if (m_grid->Shift(latitude, longitude, inverse)) {
        lat = latitude;
        lon = ReduceLongitude(longitude - m_targetMeridian);
        return true;
    }
    // Tells a point off the grid apart from one inside it where the shift failed. In both cases
    // lat and lon are left as they came.
    if (!m_grid->Covers(latitude, longitude))
        SetPointError("outside the extent of grid file " + m_gridFileName);
    else
        SetPointError("the inverse shift of grid file " + m_gridFileName +
                      " does not settle at this point, near the edge of the grid");
    return false;
}

} // namespace Domain::EPSG
