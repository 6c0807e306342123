#include "Domain/EPSG/Population/EPSG_DB_Populator.h"

#include <set>
#include <string>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

namespace Domain::EPSG {

EPSG_DB_Populator::EPSG_DB_Populator(EPSG_DB *database) : m_database(database) {}

EPSG_DB_Populator::~EPSG_DB_Populator() = default;

void EPSG_DB_Populator::Populate()
{
    if (m_database == nullptr || m_database->IsNotOpen() || !m_database->CoordAxisDAO)
        throw DB::SQLiteException("unable to populate database: database not open");

    // Caching is off while the batches run: the present codes come from summary queries that
    // build no entities, and nothing loaded meanwhile may outlive the run in a cache.
    m_database->DisableCaching();
    try {
        TransactionGuard transaction(*m_database);
        PopulateCoordAxes();
        PopulateCoordAxisNames();
        PopulateCoordOpMethods();
        PopulateCoordOpParams();
        PopulateCoordSystems();
        PopulateUnitsOfMeasure();
        PopulateParamUsages();
        m_database->EnableCaching();
        // The batches wrote past the data-access objects, so no cache can be trusted; the notice
        // that all entities changed waits for the commit.
        m_database->ResetCaches();
        // Only this level: inside a caller's transaction the caller commits (and the observers
        // hear of the run then), so that its own work is never committed behind its back.
        transaction.Commit();
    } catch (...) {
        // The guard has rolled the transaction back; the database serves what it held before.
        m_database->EnableCaching();
        throw;
    }
}

EPSG_DB_Populator::PresentCodes EPSG_DB_Populator::GetPresentCodes(EPSG_DAO *dao)
{
    PresentCodes present;
    std::vector<EntitySummary> summaries;
    dao->GetSummaries(summaries);
    for (const EntitySummary &summary : summaries)
        present[summary.code] = true;
    return present;
}

EPSG_DB_Populator::PresentCodes
EPSG_DB_Populator::GetCoordSysCodesWithAxes(CoordAxis_EPSG_DAO *dao)
{
    PresentCodes present;
    // With caching on the loaded axes belong to the cache, and the reset below frees them; a
    // load with caching off would leave them owned by nobody.
    m_database->EnableCaching();
    std::vector<CoordAxis *> axes;
    dao->GetAll(axes);
    for (const CoordAxis *axis : axes)
        present[axis->coordSysCode] = true;
    axes.clear();
    m_database->ResetCaches();
    m_database->DisableCaching();
    return present;
}

void EPSG_DB_Populator::RunScript(const std::string &script)
{
    // An empty script runs nothing and succeeds.
    m_database->GetSQLite()->ExecuteScript(script);
}

void EPSG_DB_Populator::RunGuarded(std::span<const PopulatorRows::Statement> statements,
                                   PresentCodes present, bool markAppended)
{
    std::string script;
    for (const PopulatorRows::Statement &statement : statements) {
        bool &isPresent = present[statement.key]; // an absent key enters as false
        if (isPresent)
            continue;
        script += statement.sql;
        if (markAppended)
            isPresent = true;
    }
    RunScript(script);
}

void EPSG_DB_Populator::PopulateCoordAxes()
{
    // Decided per coordinate system: one that has any axis receives none, one that has none
    // receives all of its axes, also where they stand apart in the list.
    RunGuarded(PopulatorRows::CoordAxisStatements(),
               GetCoordSysCodesWithAxes(m_database->CoordAxisDAO.get()), false);
}

void EPSG_DB_Populator::PopulateCoordAxisNames()
{
    RunGuarded(PopulatorRows::CoordAxisNameStatements(),
               GetPresentCodes(m_database->CoordAxisNameDAO.get()), false);
}

void EPSG_DB_Populator::PopulateCoordOpMethods()
{
    RunGuarded(PopulatorRows::CoordOpMethodStatements(),
               GetPresentCodes(m_database->CoordOpMethodDAO.get()), false);
}

void EPSG_DB_Populator::PopulateCoordOpParams()
{
    // A parameter comes once per method that takes it; only its first statement is written.
    RunGuarded(PopulatorRows::CoordOpParamStatements(),
               GetPresentCodes(m_database->CoordOpParmDAO.get()), true);
}

void EPSG_DB_Populator::PopulateCoordSystems()
{
    RunGuarded(PopulatorRows::CoordSystemStatements(),
               GetPresentCodes(m_database->CoordSysDAO.get()), false);
}

void EPSG_DB_Populator::PopulateUnitsOfMeasure()
{
    RunGuarded(PopulatorRows::UnitOfMeasureStatements(),
               GetPresentCodes(m_database->UOMDAO.get()), false);
}

void EPSG_DB_Populator::PopulateParamUsages()
{
    // No guard: each method's usages are deleted and written again, so that a built-in method
    // takes exactly its built-in parameters, in their order and with their sign reversal. But
    // only when any of them differs: a database that is up to date is not written at all.
    std::string script;
    std::set<int> methods;
    for (const PopulatorRows::Statement &statement : PopulatorRows::ParamUsageStatements()) {
        script += statement.sql;
        methods.insert(statement.key);
    }
    if (!ParamUsagesDiffer(script, methods))
        return;
    RunScript(script);
}

bool EPSG_DB_Populator::ParamUsagesDiffer(const std::string &script, const std::set<int> &methods)
{
    // The built-in rows are made in a temporary table (in memory, never in the file) by the
    // same statements, and compared with the rows of those methods in the database.
    constexpr const char *table = "epsg_coordoperationparamusage";
    constexpr const char *builtIn = "temp.builtin_paramusage";
    DB::SQLite *sql = m_database->GetSQLite();
    sql->ExecuteScript(std::string("drop table if exists ") + builtIn + "; create table " +
                       builtIn + " as select * from main." + table + " where 0;");
    std::string temporary;
    const std::string name = table;
    for (std::size_t at = 0;;) {
        const std::size_t found = script.find(name, at);
        temporary += script.substr(at, found == std::string::npos ? found : found - at);
        if (found == std::string::npos)
            break;
        temporary += builtIn;
        at = found + name.size();
    }
    sql->ExecuteScript(temporary);
    std::string codes;
    for (int method : methods)
        codes += (codes.empty() ? "" : ",") + std::to_string(method);
    const std::string present = std::string("select * from main.") + table +
                                " where coord_op_method_code in (" + codes + ")";
    const std::string wanted = std::string("select * from ") + builtIn;
    const int differences = sql->ExecuteScalar(
        "select (select count(*) from (" + present + " except " + wanted + ")) + " +
        "(select count(*) from (" + wanted + " except " + present + "))");
    sql->ExecuteCommand(std::string("drop table ") + builtIn + ";");
    return differences > 0;
}

} // namespace Domain::EPSG
