// NTv2 grid shift, EPSG method 9615: latitude and longitude shifted by differences interpolated
// from one NTv2 grid file (parameter 8656 "Latitude and longitude difference file") in the NTv2
// folder below the databases folder. Reverse inverts the shift through the grid handle.
//
// A grid file runs from the system its header names as source (SYSTEM_F, on the ellipsoid of
// MAJOR_F and MINOR_F) to the one it names as target. A file whose header ellipsoids are the
// operation's target and source the other way round (the two ellipsoids differing) runs against
// the operation, as when one direction's file was copied under the other direction's name: it is
// then applied in the direction it runs, inverted where the operation asks for its forward shift.
// A header whose ellipsoids are equal, absent, or match neither way leaves the grid as it stands.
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
    // Shifts latitude and longitude (radians); false, with the point unchanged and the reason in
    // the error text, outside the grid.
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;

    const std::string &GetGridFolder() const { return m_gridFolder; }
    const std::string &GetGridPath() const { return m_gridPath; }
    // True when the file's header runs from the operation's target to its source, so that the
    // grid is applied inverted with respect to the operation's direction.
    bool GridRunsAgainstOperation() const { return m_gridRunsAgainstOperation; }

private:
    bool HeaderRunsAgainstOperation() const;

    std::string m_gridFolder;
    std::string m_gridPath;
    std::string m_gridFileName;
    std::unique_ptr<NTv2> m_grid; // null until ReadParameters opened it
    bool m_gridRunsAgainstOperation = false;
};

} // namespace Domain::EPSG
