// NTv2 grid shift, EPSG method 9615: latitude and longitude shifted by differences interpolated
// from one NTv2 grid file (parameter 8656 "Latitude and longitude difference file") in the NTv2
// folder below the databases folder. Reverse inverts the shift through the grid handle.
#pragma once

#include <memory>
#include <string>

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class NTv2;

class NTv2_CoordinateTransformation : public CoordinateTransformation {
public:
    // `gridFolder`: the NTv2 folder (the factory forms it from the databases folder).
    NTv2_CoordinateTransformation(CoordOp *operation, bool reverse, const std::string &gridFolder);
    ~NTv2_CoordinateTransformation() override;
    // Opens the grid file the operation names. The name comes from database records, so only a
    // plain file name is taken: a name with a separator or ".." could read outside the folder.
    void ReadParameters() override;
    // Shifts latitude and longitude (radians); false, with the point unchanged, outside the grid.
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;

    const std::string &GetGridFolder() const { return m_gridFolder; }
    const std::string &GetGridPath() const { return m_gridPath; }

private:
    std::string m_gridFolder;
    std::string m_gridPath;
    std::unique_ptr<NTv2> m_grid; // null until ReadParameters opened it
};

} // namespace Domain::EPSG
