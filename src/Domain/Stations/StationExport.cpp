/*
 * Writes stations to a delimited text file, one line per station, with the fields the parameters
 * select. ExportStations rejects an empty selection, list or file name before touching any file,
 * then fills one DelimitedLineValues per station and hands it to AppendDelimitedLine. Angles go
 * out as degrees and as degrees, minutes and seconds. Lengths pass through a UnitConverter that
 * caches one database lookup per unit code. Values a station lacks are flagged so that their
 * fields stay empty, and are counted for the notes given after a successful commit.
 */
#include "Domain/Stations/StationExport.h"

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/CoordinateFormats.h"
#include "Utils/Angularutils.h"
#include "Utils/Fileutils.h"
#include "Utils/Stringutils.h"

#include <map>

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Unit lookups of one export: each code asked of the database once.
class UnitConverter {
public:
    // The database may be null: then only metre values convert, and every other unit reads as
    // unknown.
    explicit UnitConverter(Domain::EPSG::EPSG_DB *database) : m_Database(database) {}

    // The length in metres; false for a unit that is not a length unit the database holds (or
    // no unit at all), whose values cannot be given in metres.
    bool ToMetres(double value, int code, double &metres)
    {
        // The metre needs no lookup, so it converts even without a database.
        if (code == Domain::EPSG::uomMetre) {
            metres = value;
            return true;
        }
        const Domain::EPSG::UOM *unit = Find(code);
        if (unit == nullptr || !unit->IsLengthUnit())
            return false;
        metres = unit->ConvertToBase(value);
        return true;
    }

private:
    const Domain::EPSG::UOM *Find(int code)
    {
        // Code 0 means no unit; these misses are not cached, since they cost no query.
        if (code == 0 || m_Database == nullptr || !m_Database->UOMDAO)
            return nullptr;
        const auto it = m_Units.find(code);
        if (it != m_Units.end())
            return it->second;
        const Domain::EPSG::UOM *unit = m_Database->UOMDAO->GetByCode(code);
        // A null result is cached too, so an unknown code is asked of the database only once per
        // export.
        m_Units.emplace(code, unit);
        return unit;
    }

    Domain::EPSG::EPSG_DB *m_Database;
    std::map<int, const Domain::EPSG::UOM *> m_Units;
};

// Degrees, minutes and seconds of an angle as the line wants them.
void SplitDMS(double radians, int axis, double &degrees, double &minutes, double &seconds, char &letter)
{
    // RadiansToDMS gives whole degrees and minutes as ints; the callers pass axis 0 for latitude
    // and 1 for longitude.
    int wholeDegrees = 0, wholeMinutes = 0;
    RadiansToDMS(radians, axis, wholeDegrees, wholeMinutes, seconds, letter);
    degrees = wholeDegrees;
    minutes = wholeMinutes;
}

} // namespace

bool ExportStations(const std::string &fileName, Domain::EPSG::EPSG_DB *database, const StationExportParms &parms,
                    const std::vector<KelvarinStation> &stations, std::string &error, std::vector<std::string> *notes)
{
    if (!(parms.output_name || parms.output_geog || parms.output_geog_height || parms.output_grid ||
          parms.output_grid_elev || parms.output_geocen || parms.output_epoch)) {
        error = "No output fields selected.";
        return false;
    }
    if (stations.empty()) {
        error = "No stations to export.";
        return false;
    }
    if (fileName.empty()) {
        error = "No file specified.";
        return false;
    }
    // Nothing reaches `fileName` until Commit succeeds, so an early return leaves any existing
    // file as it was.
    AtomicFileWriter writer(fileName);
    std::string reason;
    if (!writer.Open(reason)) {
        error = "Unable to open output file :" + fileName + ".\n\n" + reason;
        return false;
    }

    UnitConverter units(database);
    const DelimitedLineFormat format{{parms.output_name, parms.output_geog, parms.output_geog_height, parms.output_grid,
                                      parms.output_grid_elev, parms.output_geocen, parms.output_epoch},
                                     parms.delimiter, parms.output_dmsh, parms.ndp_deg};
    std::string line, name;
    // Each counter grows only when the missing value's field was selected, e.g. a station without
    // a grid CRS counts in noGrid only if output_grid is set.
    long noGeographic = 0, noGrid = 0, noElevation = 0, noEpoch = 0, noUnit = 0;
    long noHeightHeld = 0;
    for (const KelvarinStation &s : stations) {
        DelimitedLineValues v;
        name = s.GetName();
        v.name = name;
        SplitDMS(s.latitude, 0, v.lat_deg, v.lat_min, v.lat_sec, v.lat_hem);
        SplitDMS(s.longitude, 1, v.lon_deg, v.lon_min, v.lon_sec, v.lon_hem);
        v.latitude = s.latitude * kDegreesPerRadian;
        v.longitude = s.longitude * kDegreesPerRadian;
        v.epoch = s.epoch;
        // Without a geographic CRS the X, Y, Z are blanked too, as they come from the same
        // position.
        v.no_geographic = v.no_geocentric = s.geog_crs_code == 0;
        v.no_grid = s.grid_crs_code == 0;
        // Without a grid CRS an elevation is still held when it was read or typed.
        v.no_elevation = s.elevation_uom_code == 0 || (v.no_grid && s.elevation == 0.0);
        v.no_epoch = s.epoch == 0.0;
        noGeographic += v.no_geographic && (parms.output_geog || parms.output_geog_height || parms.output_geocen);
        // Easting and northing, and the elevation, are counted apart: either may be empty alone.
        noGrid += v.no_grid && parms.output_grid;
        noElevation += v.no_elevation && parms.output_grid_elev;
        noEpoch += v.no_epoch && parms.output_epoch;
        // A height (and X, Y, Z) without a unit is none: the station has no height.
        const bool noHeight = s.height_uom_code == 0, noGeocentric = s.geocen_uom_code == 0;
        // Counts stations that have a geographic CRS but no height unit.
        noHeightHeld += !v.no_geographic && noHeight && (parms.output_geog_height || parms.output_geocen);
        // Lengths go out in metres; one whose unit is unknown is an empty field, never a number
        // in another unit under a metre heading.
        const bool heightKnown = units.ToMetres(s.height, s.height_uom_code, v.height);
        const bool gridKnown = units.ToMetres(s.easting, s.grid_uom_code, v.easting) &&
                               units.ToMetres(s.northing, s.grid_uom_code, v.northing);
        const bool elevationKnown = units.ToMetres(s.elevation, s.elevation_uom_code, v.elevation);
        const bool geocentricKnown = units.ToMetres(s.X, s.geocen_uom_code, v.X) &&
                                     units.ToMetres(s.Y, s.geocen_uom_code, v.Y) &&
                                     units.ToMetres(s.Z, s.geocen_uom_code, v.Z);
        // A value already blank for want of a CRS or unit is not counted again here: e.g. a
        // station with grid_crs_code 0 adds to noGrid but not to noUnit.
        const bool unknown = (!v.no_geographic && !noHeight && !heightKnown && parms.output_geog_height) ||
                             (!v.no_grid && !gridKnown && parms.output_grid) ||
                             (!v.no_elevation && !elevationKnown && parms.output_grid_elev) ||
                             (!v.no_geocentric && !noGeocentric && !geocentricKnown && parms.output_geocen);
        noUnit += unknown;
        // A height unit of 0 also fails ToMetres, so a station without a height unit gets an empty
        // height field.
        v.no_height = !heightKnown;
        v.no_grid = v.no_grid || !gridKnown;
        v.no_elevation = v.no_elevation || !elevationKnown;
        v.no_geocentric = v.no_geocentric || !geocentricKnown;
        // The line buffer is reused across stations, so it is cleared before each append.
        line.clear();
        AppendDelimitedLine(line, v, format);
        writer.Write(line);
    }
    // Commit puts the finished file in place; if it fails, `error` carries its reason and the
    // target stays unchanged.
    if (!writer.Commit(reason)) {
        error = "Unable to write output file :" + fileName + ".\n\n" + reason;
        return false;
    }
    if (notes != nullptr) {
        // A zero count gives no note; e.g. count 3 of 120 stations and "epoch" give "3 of 120
        // stations have no epoch: those fields are empty."
        const auto note = [&](long count, const char *what) {
            if (count == 0)
                return;
            std::string text;
            FormatAnsiString(text, "%ld of %zu stations have no %s: those fields are empty.", count, stations.size(),
                             what);
            notes->push_back(text);
        };
        note(noGeographic, "geographic coordinates");
        note(noGrid, "grid coordinates");
        note(noElevation, "elevation");
        note(noEpoch, "epoch");
        note(noUnit, "length unit that the database holds");
        note(noHeightHeld, "ellipsoidal height");
    }
    return true;
}
