/*
 * Maps observation type numbers to their keywords and back, and gives the critical value of a
 * confidence index as text. It also builds unit lookups: one that queries the database on every
 * call, and one that keeps its own copies of the units a network uses.
 */
#include "Domain/Computations/NetworkData.h"

#include <map>
#include <memory>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Utils/Stringutils.h"

namespace Domain {

namespace {

// The order follows the ObservationType numbers, so a type's value indexes its keyword.
constexpr std::array<const char *, ObservationTypeCount> Keywords = {
    "DIST", "BRNG", "EAST", "NORTH", "X", "Y", "Z", "DX", "DY", "DZ"};

} // namespace

const char *ObservationKeyword(int type)
{
    if (type < 0 || type >= ObservationTypeCount)
        return "";
    return Keywords[static_cast<std::size_t>(type)];
}

// Exact, case-sensitive match, so the caller upper-cases the keyword first.
int ObservationTypeOfKeyword(const std::string &keyword)
{
    for (int type = 0; type < ObservationTypeCount; ++type) {
        if (keyword == Keywords[static_cast<std::size_t>(type)])
            return type;
    }
    return -1;
}

std::string CriticalValueText(int confidenceIndex)
{
    // An index out of range falls back to DefaultConfidenceIndex 6, giving "3.291".
    if (confidenceIndex < 0 || confidenceIndex >= ConfidenceLevelCount)
        confidenceIndex = DefaultConfidenceIndex;
    return FloatToFixedText(ConfidenceValues[static_cast<std::size_t>(confidenceIndex)], 3);
}

UnitLookup MakeDatabaseUnitLookup(EPSG::EPSG_DB *db)
{
    return [db](int code) -> const EPSG::UOM * {
        // Code 0 counts as no unit and is never queried.
        if (db == nullptr || !db->UOMDAO || code == 0)
            return nullptr;
        try {
            return db->UOMDAO->GetByCode(code);
        } catch (const DB::SQLiteException &) {
            return nullptr;
        }
    };
}

UnitLookup SnapshotUnits(const Network &network, const UnitLookup &source)
{
    auto units = std::make_shared<std::map<int, EPSG::UOM>>();
    auto take = [&](int code) {
        // A code missing from the source is not stored, so a later node using it asks the source
        // again.
        if (units->count(code) != 0 || !source)
            return;
        if (const EPSG::UOM *unit = source(code)) {
            units->emplace(code, EPSG::UOM(unit->GetCode(), unit->GetName(), unit->GetType(),
                                           unit->GetTargetUOMCode(), unit->GetFactorB(),
                                           unit->GetFactorC()));
        }
    };
    for (const NetNode &node : network.nodes)
        take(node.uom_code);
    for (const NetObservation &obs : network.observations)
        take(obs.uom_code);
    // The map is filled before this point and never changed after, so each returned pointer stays
    // valid while any copy of the lookup lives.
    return [units](int code) -> const EPSG::UOM * {
        const auto found = units->find(code);
        return found == units->end() ? nullptr : &found->second;
    };
}

} // namespace Domain
