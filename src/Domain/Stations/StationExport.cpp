#include "Domain/Stations/StationExport.h"

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/CoordinateFormats.h"
#include "Utils/Angularutils.h"
#include "Utils/Fileutils.h"

#include <map>

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Unit lookups of one export: each code asked of the database once.
class UnitConverter {
public:
    explicit UnitConverter(Domain::EPSG::EPSG_DB *database) : m_Database(database) {}

    double ToBase(double value, int code)
    {
        const Domain::EPSG::UOM *unit = Find(code);
        return unit != nullptr ? unit->ConvertToBase(value) : value;
    }

private:
    const Domain::EPSG::UOM *Find(int code)
    {
        if (code == 0 || m_Database == nullptr || !m_Database->UOMDAO)
            return nullptr;
        const auto it = m_Units.find(code);
        if (it != m_Units.end())
            return it->second;
        const Domain::EPSG::UOM *unit = m_Database->UOMDAO->GetByCode(code);
        m_Units.emplace(code, unit);
        return unit;
    }

    Domain::EPSG::EPSG_DB *m_Database;
    std::map<int, const Domain::EPSG::UOM *> m_Units;
};

void AppendDMS(std::string &out, double radians, int axis, char d)
{
    int wholeDegrees = 0, wholeMinutes = 0;
    double seconds = 0.0;
    char letter = ' ';
    RadiansToDMS(radians, axis, wholeDegrees, wholeMinutes, seconds, letter);
    double degrees = wholeDegrees, minutes = wholeMinutes;
    RoundDMSSeconds(degrees, minutes, seconds, 4);
    AppendFixed(out, degrees, 0, axis == 0 ? 2 : 3, true);
    out += d;
    AppendFixed(out, minutes, 0, 2, true);
    out += d;
    AppendFixed(out, seconds, 4, 7, true);
    out += d;
    out += letter;
}

} // namespace

bool ExportStations(const std::string &fileName, Domain::EPSG::EPSG_DB *database, const StationExportParms &parms,
                    const std::vector<KelvarinStation> &stations, std::string &error)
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
    AtomicFileWriter writer(fileName);
    std::string reason;
    if (!writer.Open(reason)) {
        error = "Unable to open output file :" + fileName + ".";
        return false;
    }

    UnitConverter units(database);
    const char d = parms.delimiter;
    std::string line;
    for (const KelvarinStation &s : stations) {
        line.clear();
        bool written = false;
        const auto group = [&] {
            if (written)
                line += d;
            written = true;
        };
        if (parms.output_name) {
            group();
            for (char c : s.GetName())
                line += c == d ? '_' : c;
        }
        if (parms.output_geog) {
            group();
            if (parms.output_dmsh) {
                AppendDMS(line, s.latitude, 0, d);
                line += d;
                AppendDMS(line, s.longitude, 1, d);
            } else {
                AppendFixed(line, s.latitude * kDegreesPerRadian, parms.ndp_deg);
                line += d;
                AppendFixed(line, s.longitude * kDegreesPerRadian, parms.ndp_deg);
            }
        }
        if (parms.output_geog_height) {
            group();
            AppendFixed(line, units.ToBase(s.height, s.height_uom_code), 3);
        }
        if (parms.output_grid) {
            group();
            AppendFixed(line, units.ToBase(s.easting, s.grid_uom_code), 3);
            line += d;
            AppendFixed(line, units.ToBase(s.northing, s.grid_uom_code), 3);
        }
        if (parms.output_grid_elev) {
            group();
            AppendFixed(line, units.ToBase(s.elevation, s.elevation_uom_code), 3);
        }
        if (parms.output_geocen) {
            group();
            AppendFixed(line, units.ToBase(s.X, s.geocen_uom_code), 3);
            line += d;
            AppendFixed(line, units.ToBase(s.Y, s.geocen_uom_code), 3);
            line += d;
            AppendFixed(line, units.ToBase(s.Z, s.geocen_uom_code), 3);
        }
        if (parms.output_epoch) {
            group();
            AppendFixed(line, s.epoch, 2);
        }
        line += CoordinateLineEnd;
        writer.Write(line);
    }
    if (!writer.Commit(reason)) {
        error = "Unable to write output file :" + fileName + ".\n\n" + reason;
        return false;
    }
    return true;
}
