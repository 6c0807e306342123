// NTv2 grid shift (EPSG 9615).
#include "Domain/EPSG/Transformations/NTv2_CoordinateTransformation.h"

#include <filesystem>
#include <system_error>

#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Grids/NTv2.h"

namespace Domain::EPSG {

NTv2_CoordinateTransformation::NTv2_CoordinateTransformation(CoordOp *operation, bool reverse,
                                                             const std::string &gridFolder)
    : CoordinateTransformation(operation, reverse), m_gridFolder(gridFolder)
{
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
    if (!IsPlainGridFileName(fileName)) {
        SetError("Invalid NTv2 gridfile name:\n\n" + fileName);
        return;
    }
    m_gridPath = (std::filesystem::path(m_gridFolder) / fileName).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_gridPath, ec)) {
        SetError("NTv2 gridfile not found:\n\n" + m_gridPath);
        return;
    }
    bool ok = false;
    auto grid = std::make_unique<NTv2>(m_gridPath, ok);
    if (!ok) {
        SetError("Error initialising NTv2: " + grid->GetErrorText());
        return;
    }
    m_grid = std::move(grid);
}

bool NTv2_CoordinateTransformation::Transform(double &lat, double &lon, double &, double &,
                                              double &, double &)
{
    if (!m_grid)
        return false;
    return m_grid->Shift(lat, lon, m_reverse);
}

} // namespace Domain::EPSG
