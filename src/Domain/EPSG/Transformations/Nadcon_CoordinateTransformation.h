// NADCON grid shift, EPSG method 9613: latitude and longitude shifted by differences interpolated
// from the pair of grid files the operation names (parameters 8657 "Latitude difference file"
// and 8658 "Longitude difference file", taken by position) in the Nadcon folder below the
// databases folder. Reverse inverts the shift.
//
// Only the named pair is used. Several NADCON grids overlap (the St. Paul and St. George island
// grids lie inside the Alaska grid) and the HARN grids share their extents with the NAD 27
// grids, so taking whichever grid of the folder first contains the point would apply another
// operation's shifts.
#pragma once

#include <memory>
#include <string>

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class NadCon;

class Nadcon_CoordinateTransformation : public CoordinateTransformation {
public:
    // `gridFolder`: the Nadcon folder (the factory forms it from the databases folder).
    Nadcon_CoordinateTransformation(CoordOp *operation, bool reverse,
                                    const std::string &gridFolder);
    ~Nadcon_CoordinateTransformation() override;
    // Checks the two files the operation names (plain file names only, so that no stored name
    // reaches outside the folder) and opens that pair.
    void ReadParameters() override;
    // Shifts latitude and longitude (radians); false, with the point unchanged and the reason in
    // the error text, outside the grid.
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;

    const std::string &GetGridFolder() const { return m_gridFolder; }

private:
    std::string m_gridFolder;
    std::string m_gridFiles; // "conus.las and conus.los", for the reason a point fails
    std::unique_ptr<NadCon> m_grid; // the named pair; null until ReadParameters opened it
};

} // namespace Domain::EPSG
