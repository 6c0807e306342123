/*
 * Builds in-memory EPSG databases for the data-access tests. OpenEmpty creates one and throws with
 * its error message when it did not open. Open then runs the reference SQL script, read from the
 * test data directory on the first call and kept for the later ones. Exec and Count run raw SQL on
 * the database's connection.
 */
#include "Domain/EPSG/Database/RefDbFixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "DB/SQLite.h"
#include "support/TestSupport.h"

namespace RefDb {

namespace {
std::string ReadScript()
{
    const auto path = TestSupport::DataDir() / "refdb" / "refdb.sql";
    // Binary mode hands the script to SQLite byte for byte; a missing file throws with the path.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

std::unique_ptr<Domain::EPSG::EPSG_DB> OpenEmpty()
{
    auto db = std::make_unique<Domain::EPSG::EPSG_DB>(Domain::EPSG::EPSG_DB::UserMode, "", "",
                                                      true, false);
    if (db->IsNotOpen())
        throw std::runtime_error("in-memory database: " + db->GetErrorMessage());
    return db;
}

std::unique_ptr<Domain::EPSG::EPSG_DB> Open()
{
    auto db = OpenEmpty();
    // Read once per process; if the read throws, the static is left uninitialized and the next
    // call tries again.
    static const std::string script = ReadScript();
    db->GetSQLite()->ExecuteScript(script);
    return db;
}

void Exec(Domain::EPSG::EPSG_DB &db, const std::string &sql)
{
    db.GetSQLite()->ExecuteScript(sql);
}

int Count(Domain::EPSG::EPSG_DB &db, const std::string &fromWhere)
{
    // fromWhere must begin with "from", since it follows "select count(*) ".
    return db.GetSQLite()->ExecuteScalar("select count(*) " + fromWhere);
}

} // namespace RefDb
