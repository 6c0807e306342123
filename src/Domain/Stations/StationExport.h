// Station export: one delimited line per station with the fields the user chose, the stored
// values as they are (no CRS conversion), angles in degrees and lengths in metres.
#pragma once

#include <string>
#include <vector>

#include "App/KelvarinProject.h"
#include "Domain/Stations/KelvarinStation.h"

namespace Domain::EPSG {
class EPSG_DB;
}

// Writes the stations to `fileName` through a temporary file renamed into place, so an existing
// file is replaced only by a complete export. Lengths are brought to metres with the units of the
// database; a length whose unit it does not hold (or any unit but the metre without a database)
// is an empty field. Names are
// written in UTF-8 with every delimiter character replaced by "_". A value a station does not
// have is written as an empty field: latitude, longitude, height and X, Y, Z without a geographic
// CRS, easting, northing and elevation without a grid CRS, an epoch of 0, a length of an unknown
// unit; `notes` (when given) then gets a line saying how many stations lacked each. True when
// the file was written (`error` untouched); false with `error` set otherwise.
bool ExportStations(const std::string &fileName, Domain::EPSG::EPSG_DB *database, const StationExportParms &parms,
                    const std::vector<KelvarinStation> &stations, std::string &error,
                    std::vector<std::string> *notes = nullptr);
