// The small records that the station list, the import dialog and the import engine pass around:
// a row of a station list, the steps of an import run and its working state, and where a format
// letter sits in an input record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/KelvarinProject.h"
#include "Domain/Stations/KelvarinStation.h"

namespace Domain::EPSG {
class CoordRefSys;
class CoordOp;
class CoordinateTransformation;
class Projection;
} // namespace Domain::EPSG

// One row of a station list.
struct StationListItem {
    int index = 0;           // position of the station in the station file
    std::string crsCaption;  // display text of the station's CRS
    KelvarinStation station; // a copy of the record
};

// The steps of one import or conversion run, executed in list order for every record.
enum ImportProcessStep : int {
    InputGeographicToGrid = 0,
    InputGridToGeographic = 1,
    InputGeographicToGeocentric = 2,
    InputGeocentricToGeographic = 3,
    GeographicTransformation = 4,
    OutputGeographicToGrid = 5,
    OutputGeographicToGeocentric = 6,
    OutputGeocentricToGeographic = 7,
};

// Where one format letter sits in an input record. Fixed width: 1-based columns of the letter's
// first and last occurrence; delimited: `first` is the 0-based field number. Absent: first < 0.
struct FormatFieldRange {
    int first = -1;
    int last = -1;

    bool IsPresent() const { return first >= 0; }
    int Width() const { return last - first + 1; }
};

// Everything one import or conversion run needs, built by the import dialog. The CRSs and the
// operation belong to the database's cache.
struct StationImportProcessParms {
    StationImportParms parms;
    int mode = 0; // 1 file conversion, 0 import into the station file
    Domain::EPSG::CoordRefSys *input_crs = nullptr;
    Domain::EPSG::CoordRefSys *output_crs = nullptr;      // null: none
    Domain::EPSG::CoordRefSys *input_base_crs = nullptr;  // base geographic CRS, or the CRS itself
    Domain::EPSG::CoordRefSys *output_base_crs = nullptr;
    Domain::EPSG::CoordOp *transformation = nullptr;      // between the two base CRSs; null none
    bool reversed = false;                                // applied from its target to its source
    std::vector<std::string> input_files;                 // full paths
};

// The working state of one run: the step list, the current record's values, and the projections
// and transformation it built (owned) with the operation they came from (owned by the database).
struct ImportOperation {
    ImportOperation();
    ~ImportOperation();
    ImportOperation(const ImportOperation &) = delete;
    ImportOperation &operator=(const ImportOperation &) = delete;

    std::vector<ImportProcessStep> steps;
    std::string name;
    double lat_deg = 0.0, lat_min = 0.0, lat_sec = 0.0;
    char lat_hem = 0;
    double lon_deg = 0.0, lon_min = 0.0, lon_sec = 0.0;
    char lon_hem = 0;
    double height = 0.0;    // z
    double easting = 0.0;   // E
    double northing = 0.0;  // N
    double elevation = 0.0; // v
    double Z = 0.0, X = 0.0, Y = 0.0;
    double epoch = 0.0;     // e
    // Values the point does not have: the record left them blank or its format has no field for
    // them, and no step computed them from values it has (an elevation from a height, a height
    // from an elevation or from X, Y, Z, X, Y, Z from a height). Written as empty fields, never
    // as a zero.
    bool no_elevation = false;
    bool no_height = false;
    bool no_geocentric = false;
    bool no_epoch = false;
    // The CRS the point is written in has no grid coordinates (a geographic or geocentric output):
    // easting and northing are not written, whatever they hold.
    bool no_grid = false;
    std::unique_ptr<Domain::EPSG::Projection> input_projection;
    std::unique_ptr<Domain::EPSG::CoordinateTransformation> transformation;
    Domain::EPSG::CoordOp *operation = nullptr;
    std::unique_ptr<Domain::EPSG::Projection> output_projection;
};
