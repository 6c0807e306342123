// Brings the base tables of a user database up to the reference rows built into the program.
//
// User definitions (CRSs, projections and transformations made by the user or by the geodetic
// parameter file import) refer to base EPSG records: coordinate systems and their axes, axis
// names, units of measure, operation methods, their parameters and which parameters each method
// takes. A user database must hold these rows itself. The populator adds every reference row
// whose key the table lacks and never changes a row that is present, with one exception: the
// parameter usages of the 45 computed methods are deleted and written again on every run, so
// that the methods always take exactly the built-in parameters.
//
// The work is seven batches, one per table (axes, axis names, methods, parameters, coordinate
// systems, units of measure, parameter usages). Each batch decides statement by statement with
// a map of the codes present in its table, joins the chosen statements into one script and runs
// that script once.
//
// All seven run in one transaction: either every row of the run is stored or none. Failures
// arrive as DB::SQLiteException from Populate; by then the transaction is rolled back (the
// database holds what it held before) and caching is on again, so the caller can report the
// message and go on without the new rows. Inside a transaction of the caller the populator
// joins it: it commits nothing itself, a failure rolls the caller's whole transaction back, and
// the observers hear of the run at the caller's commit.
#pragma once

#include <map>
#include <span>
#include <set>
#include <string>

#include "Domain/EPSG/Population/EPSG_DB_PopulatorRows.h"

namespace Domain::EPSG {

class EPSG_DB;
class EPSG_DAO;
class CoordAxis_EPSG_DAO;

class EPSG_DB_Populator {
public:
    // Code -> flag. True: the code is present in the table (for the axes: the coordinate system
    // already has axes). False: the code was absent when it was first looked up.
    using PresentCodes = std::map<int, bool>;

    // The database is not owned; it must stay open while the populator lives.
    explicit EPSG_DB_Populator(EPSG_DB *database);
    ~EPSG_DB_Populator();
    EPSG_DB_Populator(const EPSG_DB_Populator &) = delete;
    EPSG_DB_Populator &operator=(const EPSG_DB_Populator &) = delete;

    // Runs the seven batches in one transaction. Afterwards caching is on and every cache of the
    // database is empty (entity pointers taken before are invalid), whether the run succeeded or
    // not. On success the observers hear one AllEntitiesChanged at the (outermost) commit.
    // Raises DB::SQLiteException, with the database left as it was, when the database is not
    // open, when it cannot be written (also a read-only one) or when SQLite refuses a statement.
    void Populate();

    // True for the code of every row of the data-access object's table (one summary query).
    PresentCodes GetPresentCodes(EPSG_DAO *dao);
    // True for every coordinate system code that at least one axis row names. Loads all axes
    // with caching on, so that the cache owns them, and frees them again by resetting the
    // caches; caching is off afterwards.
    PresentCodes GetCoordSysCodesWithAxes(CoordAxis_EPSG_DAO *dao);

private:
    void PopulateCoordAxes();
    void PopulateCoordAxisNames();
    void PopulateCoordOpMethods();
    void PopulateCoordOpParams();
    void PopulateCoordSystems();
    void PopulateUnitsOfMeasure();
    void PopulateParamUsages();
    // Whether the parameter usages of the given methods differ from what the script makes.
    bool ParamUsagesDiffer(const std::string &script, const std::set<int> &methods);

    // Appends every statement whose key the map does not hold as present and runs the script
    // once, also when it is empty. With markAppended a key is set present once its first
    // statement is appended, so that its later statements are skipped.
    void RunGuarded(std::span<const PopulatorRows::Statement> statements, PresentCodes present,
                    bool markAppended);
    void RunScript(const std::string &script);

    EPSG_DB *m_database; // not owned
};

} // namespace Domain::EPSG
