#include "Domain/EPSG/Database/EPSG_DB.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Schema.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Utils/FileLockProbe.h"
#include "Utils/Fileutils.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"

namespace fs = std::filesystem;

namespace Domain::EPSG {

namespace {

// A transaction collects at most this many distinct changed types; more become one
// AllEntitiesChanged at the commit.
constexpr std::size_t kMaxCollectedTypes = 4;

bool FileExists(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::u8path(path), ec);
}

bool FolderExists(const std::string &path)
{
    std::error_code ec;
    return fs::is_directory(fs::u8path(path), ec);
}

// SQLite's primary result codes that say why a file could not be opened or written.
constexpr int kSQLitePerm = 3;
constexpr int kSQLiteBusy = 5;
constexpr int kSQLiteLocked = 6;
constexpr int kSQLiteReadOnly = 8;
constexpr int kSQLiteIOError = 10;
constexpr int kSQLiteCorrupt = 11;
constexpr int kSQLiteFull = 13;
constexpr int kSQLiteCantOpen = 14;
constexpr int kSQLiteNotADatabase = 26;

// Why an existing user file could not be opened or upgraded, in words; empty when the failure's
// own text is all there is to say.
std::string DescribeOpenFailureCause(const std::exception &failure)
{
    if (const auto *database = dynamic_cast<const DB::SQLiteException *>(&failure)) {
        switch (database->GetResultCode() & 0xff) {
        case kSQLiteFull:
            return "the disk is full";
        case kSQLiteNotADatabase:
            return "the file is not a database";
        case kSQLiteCorrupt:
            return "the database file is damaged";
        case kSQLitePerm:
        case kSQLiteReadOnly:
        case kSQLiteCantOpen:
            return "no permission to read or write the file or its folder";
        case kSQLiteBusy:
        case kSQLiteLocked:
            return "the file is in use by another program";
        case kSQLiteIOError:
            return "the file could not be read or written";
        default:
            return {};
        }
    }
    if (const auto *file = dynamic_cast<const fs::filesystem_error *>(&failure)) {
        const std::error_code code = file->code();
        if (code == std::errc::no_space_on_device)
            return "the disk is full (the backup of the old file could not be written)";
        if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
            code == std::errc::read_only_file_system)
            return "no permission to write in the folder (the backup of the old file could not "
                   "be written)";
        return "the backup of the old file could not be written";
    }
    return {};
}

// Why a database that is written cannot be kept in `folder`, whose file system refuses locks.
std::string LocksRefusedText(const std::string &folder)
{
    return "the file system of the folder " + folder + " refuses file locks (" +
           std::strerror(ENOLCK) +
           "), and a database that is written needs them, so that two programs never write over "
           "each other. A network share without its lock service (NFS without its lock manager) "
           "does this; the reference database, which is only read, needs none.";
}

// Codes whose rows come first in a table of an old file: a file written without primary keys
// may hold several rows of one code, and only the first of them is carried over.
std::string FirstRowOfEachCode(const EPSG_DAO &dao)
{
    return "rowid in (select min(rowid) from " + dao.GetTable() + " group by " +
           dao.GetCodeColumn() + ")";
}

// Names the rows of an old table that are not the first of their code.
void NameLaterRowsOfACode(DB::SQLite &old, const EPSG_DAO &dao,
                          std::vector<UpgradeLeftRecord> &left)
{
    const std::string sql = "select " + dao.GetCodeColumn() + ", " + dao.GetNameColumn() +
                            " from " + dao.GetTable() + " where not " + FirstRowOfEachCode(dao) +
                            " order by " + dao.GetCodeColumn() + ", rowid";
    std::unique_ptr<DB::SQLiteResult> row = old.ExecuteQuery(sql);
    if (!row)
        return;
    do {
        left.push_back({dao.GetTable(), row->GetInt(0), row->GetString(1),
                        "a second record with this code; the first one was carried over"});
    } while (row->Next());
}

// Entities that the caller of a DAO owns (loaded while caching is off) are freed with the list.
template <class T> struct OwnedList {
    std::vector<T *> items;
    ~OwnedList()
    {
        for (T *item : items)
            delete item;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

EPSG_DB::EPSG_DB(int mode, const std::string &path, const std::string &databaseFolder,
                 bool inMemory, bool readOnly)
    : m_mode(mode), m_inMemory(inMemory), m_readOnly(readOnly), m_path(path),
      m_databaseFolder(databaseFolder)
{
    Open();
}

EPSG_DB::~EPSG_DB() { Close(); }

std::unique_ptr<EPSG_DB> EPSG_DB::CreateReferenceDB(const std::string &path,
                                                    const std::string &databaseFolder)
{
    return std::make_unique<EPSG_DB>(ReferenceMode, path, databaseFolder, false, true);
}

std::unique_ptr<EPSG_DB> EPSG_DB::CreateUserDB(const std::string &path,
                                               const std::string &databaseFolder, bool readOnly)
{
    return std::make_unique<EPSG_DB>(UserMode, path, databaseFolder, false, readOnly);
}

EPSG_DAO *EPSG_DB::GetDAO(int entityType) const
{
    if (entityType < 0 || entityType >= static_cast<int>(m_daos.size()))
        return nullptr;
    return m_daos[static_cast<std::size_t>(entityType)];
}

// ---------------------------------------------------------------------------------------------
// State and paths

bool EPSG_DB::IsNotOpen() const { return m_openFailed || !m_connection; }

std::string EPSG_DB::GetErrorMessage() const
{
    if (m_openFailed)
        return m_openError;
    if (m_connection)
        return {};
    return "could not open database";
}

std::string EPSG_DB::GetRecentCodesPath() const
{
    if (m_path.empty())
        return "recent_codes.ini";
    return GetDirectoryName(m_path) + "/recent_codes.ini";
}

bool EPSG_DB::IsSameDatabase(const EPSG_DB *other) const
{
    if (other == nullptr)
        return false;
    if (m_inMemory && other->m_inMemory)
        return this == other;
    if (m_inMemory != other->m_inMemory)
        return false;
    return m_path == other->m_path;
}

void EPSG_DB::SetOpenError(const std::string &message)
{
    m_openFailed = true;
    m_openError = message;
}

// ---------------------------------------------------------------------------------------------
// Opening

void EPSG_DB::Open()
{
    m_transactionDepth = 0;
    if (!m_path.empty())
        m_path = GetFullPath(m_path);

    if (m_inMemory)
        OpenInMemory();
    else if (m_mode == ReferenceMode)
        OpenReference();
    else if (m_mode == UserMode || m_mode == WorkingMode)
        OpenUser();

    if (IsNotOpen())
        return;
    // The upgrade of a version 9 file made them already, inside its transaction.
    if (m_daos.empty())
        CreateDAOs();
}

void EPSG_DB::ReadDataModel()
{
    const int version = m_connection ? m_connection->ExecuteScalar("pragma user_version") : 0;
    if (version <= 9)
        m_dataModel = DataModelV9;
    else if (version > 10)
        m_dataModel = DataModelCurrent;
    else
        m_dataModel = DataModelV10;
}

void EPSG_DB::SetUserVersion(int version)
{
    m_connection->ExecuteCommand("pragma user_version = " + std::to_string(version) + ";");
    ReadDataModel();
}

void EPSG_DB::ConfigureConnection(bool skipForeignKeys, bool writableFile)
{
    m_connection->ExecuteCommand("pragma encoding = utf8;");
    m_connection->ExecuteScalar("pragma locking_mode = normal;");
    // The user's own records live in the writable file: its rollback journal stays on disk and
    // writes are synced at the critical moments, so a crash or power cut mid-save cannot leave
    // a damaged database. Large writes are fast anyway, because they run in one transaction.
    m_connection->ExecuteCommand("pragma synchronous = normal;");
    if (writableFile)
        m_connection->ExecuteScalar("pragma journal_mode = delete;");
    m_connection->ExecuteCommand("pragma temp_store = memory;");
    m_connection->ExecuteCommand("pragma cache_size = 10000;");
    m_connection->ExecuteScalar("pragma busy_timeout = 5000;");
    if (!skipForeignKeys)
        m_connection->ExecuteCommand("pragma foreign_keys = on;");
}

void EPSG_DB::OpenReference()
{
    if (!FileExists(m_path)) {
        SetOpenError("Unable to find EPSG DB at: " + m_path);
        return;
    }
    try {
        // The reference database is never written in place: its builder writes a new file and
        // renames it over the old one, and this connection cannot write. So it is read without
        // locks, which opens it also on a share that refuses them (NFS without its lock
        // manager); one replaced while the program runs is read on as the file that was opened.
        m_connection = std::make_unique<DB::SQLite>(m_path, DB::SQLite::Immutable);
        ConfigureConnection(true, false);
        ReadDataModel();
    } catch (const DB::SQLiteException &e) {
        m_connection.reset();
        // What failed, in words: a file that is no database, one that cannot be read.
        SetOpenError("error opening Reference EPSG DB at: " + m_path + "\n\n" +
                     DB::DescribeFailure(e));
    }
}

void EPSG_DB::OpenUser()
{
    if (!FolderExists(GetDirectoryName(m_path))) {
        SetOpenError("cannot create DB at: \n    " + m_path + "\nfolder does not exist");
        return;
    }
    const bool existed = FileExists(m_path);
    // SQLite locks the file to read or write it and reports a lock that the file system refuses
    // as one held by another program ("database is locked"). A file system that refuses locks
    // (a share without its lock service) is told by a lock tried on a file of the folder, and
    // the database is refused for that reason, with nothing made or changed: a database that is
    // written without locks can be damaged by two programs writing at once.
    if (!m_readOnly && ProbeFileLocks(GetDirectoryName(m_path)) == FileLockSupport::Refused) {
        const std::string reason = LocksRefusedText(GetDirectoryName(m_path));
        SetOpenError(existed ? "The existing database file " + m_path +
                                   " could not be opened; the file is unchanged.\n\nCause: " +
                                   reason
                             : "error creating DB at " + m_path + " :\n\n" + reason);
        return;
    }
    UpgradeReport report;
    try {
        m_connection = std::make_unique<DB::SQLite>(
            m_path, m_readOnly ? DB::SQLite::ReadOnly : DB::SQLite::ReadWrite);
        // A file that only SQLite's read-only fallback could open (read-only media, a file the
        // user may not write) is what it is: a read-only database, neither upgraded nor written.
        if (existed && m_connection->IsReadOnlyFile())
            m_readOnly = true;
        if (existed) {
            m_fileVersion = m_connection->ExecuteScalar("pragma user_version");
            // A newer release wrote a layout this one does not know (more columns, more
            // tables): writing ours into it would damage it. It is only read, through a
            // connection that cannot write.
            if (IsWrittenByNewerRelease() && !m_readOnly) {
                m_connection.reset();
                m_connection = std::make_unique<DB::SQLite>(m_path, DB::SQLite::ReadOnly);
                m_readOnly = true;
            }
        }
        ConfigureConnection(m_readOnly, !m_readOnly);
        if (!m_readOnly)
            ReadDataModel();
        // A file of the current layout is opened without a write, so that it opens also where
        // nothing can be written (a full disk, read-only media).
        if (!m_readOnly && (!existed || m_dataModel != DataModelCurrent)) {
            if (existed) {
                report.upgraded = true;
                report.path = m_path;
                report.fromVersion = m_fileVersion;
                report.fromDataModel = m_dataModel;
                report.toVersion = SchemaVersion;
            }
            // Creation and every upgrade run in one transaction that ends with the stamp of
            // the current version: either the file is brought up completely or it stays as it
            // was, and a failed upgrade is simply repeated at the next open.
            m_connection->BeginTransaction();
            if (!existed) {
                m_connection->ExecuteScript(GetSchemaScript());
            } else if (m_dataModel == DataModelV9) {
                UpgradeFromV9Model();
                report.backupPath = GetV9BackupPath();
            } else if (m_dataModel == DataModelV10) {
                AddAnchorEpoch();
                CountRecordsKeptInPlace(report);
            }
            SetUserVersion(SchemaVersion);
            if (m_v9CopyPending) {
                CreateDAOs();
                CopyFromV9Backup(report);
            }
            m_connection->EndTransaction();
        }
        ReadDataModel();
    } catch (const std::exception &e) {
        // Not only SQLite failures: a backup copy that cannot be written ends the open too,
        // with the file untouched.
        DeleteDAOs();
        if (m_connection) {
            try {
                m_connection->Rollback();
            } catch (const DB::SQLiteException &) {
                // The connection is dropped below; SQLite rolls back when it closes.
            }
            m_connection.reset();
        }
        m_v9CopyPending = false;
        if (!existed) {
            if (!m_readOnly) {
                // The empty file was made by this open; leaving it would pass for a version 9
                // file next time.
                std::error_code ec;
                fs::remove(fs::u8path(m_path), ec);
            }
            SetOpenError("error creating DB at " + m_path + " :\n\n" + DB::DescribeFailure(e));
            return;
        }
        const std::string cause = DescribeOpenFailureCause(e);
        SetOpenError("The existing database file " + m_path +
                     " could not be opened or upgraded; the file is unchanged.\n\n" +
                     (cause.empty() ? std::string() : "Cause: " + cause + ".\n\n") +
                     DB::DescribeFailure(e));
        return;
    }
    if (report.upgraded) {
        if (!report.backupPath.empty())
            WriteUpgradeList(report);
        m_upgradeReport = std::move(report);
    }
}

bool EPSG_DB::IsWrittenByNewerRelease() const { return m_fileVersion > SchemaVersion; }

void EPSG_DB::OpenInMemory()
{
    try {
        m_connection = std::make_unique<DB::SQLite>(":memory:", DB::SQLite::ReadWrite);
        ConfigureConnection(false, false);
        m_connection->BeginTransaction();
        m_connection->ExecuteScript(GetSchemaScript());
        SetUserVersion(SchemaVersion);
        m_connection->EndTransaction();
        ReadDataModel();
    } catch (const DB::SQLiteException &e) {
        m_connection.reset();
        SetOpenError(std::string("error opening in-memory EPSG DB\n\n(") + e.what() + ")");
    }
}

void EPSG_DB::CreateDAOs()
{
    DB::SQLite *c = m_connection.get();
    const int dm = m_dataModel;
    // Each object gets the objects through which it resolves its references, so the order
    // matters: everything is made after what it refers to.
    AreaDAO = std::make_unique<Area_EPSG_DAO>(c, dm);
    ExtentDAO = std::make_unique<Extent_EPSG_DAO>(c, dm);
    ScopeDAO = std::make_unique<Scope_EPSG_DAO>(c, dm);
    UOMDAO = std::make_unique<UOM_EPSG_DAO>(c, dm);
    UsageDAO = std::make_unique<Usage_EPSG_DAO>(c, dm);
    CoordOpParmDAO = std::make_unique<CoordOpParm_EPSG_DAO>(c, dm);
    CoordOpParmValDAO =
        std::make_unique<CoordOpParmVal_EPSG_DAO>(c, dm, CoordOpParmDAO.get(), UOMDAO.get());
    CoordOpMethodDAO = std::make_unique<CoordOpMethod_EPSG_DAO>(c, dm, CoordOpParmDAO.get());
    CoordAxisNameDAO = std::make_unique<CoordAxisName_EPSG_DAO>(c, dm);
    CoordAxisDAO =
        std::make_unique<CoordAxis_EPSG_DAO>(c, dm, CoordAxisNameDAO.get(), UOMDAO.get());
    CoordSysDAO = std::make_unique<CoordSys_EPSG_DAO>(c, dm, CoordAxisDAO.get());
    EllipsoidDAO = std::make_unique<Ellipsoid_EPSG_DAO>(c, dm, UOMDAO.get());
    PrimeMeridianDAO = std::make_unique<PrimeMeridian_EPSG_DAO>(c, dm, UOMDAO.get());
    DatumEnsembleMemberDAO = std::make_unique<DatumEnsembleMember_EPSG_DAO>(c, dm);
    DatumDAO = std::make_unique<Datum_EPSG_DAO>(c, dm, EllipsoidDAO.get(), PrimeMeridianDAO.get(),
                                                AreaDAO.get(), DatumEnsembleMemberDAO.get(),
                                                ExtentDAO.get(), ScopeDAO.get());
    CoordRefSysDAO = std::make_unique<CoordRefSys_EPSG_DAO>(
        c, dm, AreaDAO.get(), ExtentDAO.get(), CoordSysDAO.get(), DatumDAO.get(), ScopeDAO.get());
    CoordOpDAO = std::make_unique<CoordOp_EPSG_DAO>(
        c, dm, AreaDAO.get(), ExtentDAO.get(), CoordRefSysDAO.get(), CoordOpMethodDAO.get(),
        CoordOpParmValDAO.get(), ScopeDAO.get(), UOMDAO.get());
    CoordRefSysDAO->SetCoordOpDAO(CoordOpDAO.get());

    m_daos = {AreaDAO.get(),          CoordAxisDAO.get(),     CoordAxisNameDAO.get(),
              CoordOpDAO.get(),       CoordOpMethodDAO.get(), CoordOpParmDAO.get(),
              CoordOpParmValDAO.get(), CoordRefSysDAO.get(),  CoordSysDAO.get(),
              DatumDAO.get(),         DatumEnsembleMemberDAO.get(), EllipsoidDAO.get(),
              ExtentDAO.get(),        PrimeMeridianDAO.get(), ScopeDAO.get(),
              UOMDAO.get(),           UsageDAO.get()};
    for (EPSG_DAO *dao : m_daos) {
        dao->AddObserver(this);
        // A database opened inside nothing starts tracking with its first transaction.
        dao->StartWriteTracking();
    }
}

void EPSG_DB::DeleteDAOs()
{
    // Entity type order, Area first and Usage last.
    AreaDAO.reset();
    CoordAxisDAO.reset();
    CoordAxisNameDAO.reset();
    CoordOpDAO.reset();
    CoordOpMethodDAO.reset();
    CoordOpParmDAO.reset();
    CoordOpParmValDAO.reset();
    CoordRefSysDAO.reset();
    CoordSysDAO.reset();
    DatumDAO.reset();
    DatumEnsembleMemberDAO.reset();
    EllipsoidDAO.reset();
    ExtentDAO.reset();
    PrimeMeridianDAO.reset();
    ScopeDAO.reset();
    UOMDAO.reset();
    UsageDAO.reset();
    m_daos.clear();
}

// ---------------------------------------------------------------------------------------------
// Upgrades of older user files (inside the transaction of OpenUser)

void EPSG_DB::UpgradeFromV9Model()
{
    // The backup is the only copy of the records of the old layout once the tables are
    // dropped. It is made afresh from the file as it is now: one left by an earlier attempt may
    // hold older records, and copying from it would bring those back. Written beside and
    // renamed into place, so that a failed copy leaves no half backup to be read.
    const std::string backup = GetV9BackupPath();
    const fs::path target = fs::u8path(backup);
    const fs::path partial = fs::u8path(backup + ".partial");
    try {
        fs::copy_file(fs::u8path(m_path), partial, fs::copy_options::overwrite_existing);
        fs::rename(partial, target);
    } catch (const fs::filesystem_error &) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }

    m_connection->ExecuteCommand("drop table if exists epsg_area;");
    m_connection->ExecuteCommand("drop table if exists epsg_coordinatereferencesystem;");
    m_connection->ExecuteCommand("drop table if exists epsg_datum;");
    // Re-creates the dropped tables in the current layout and adds every missing table.
    m_connection->ExecuteScript(GetSchemaScript());
    m_v9CopyPending = true;
}

void EPSG_DB::AddAnchorEpoch()
{
    m_connection->ExecuteCommand("alter table epsg_datum add column anchor_epoch real;");
    m_connection->ExecuteScript(GetSchemaScript());
}

void EPSG_DB::CopyFromV9Backup(UpgradeReport &report)
{
    DisableCaching();
    // Read-only, so it is neither upgraded nor stamped: it reads the old layout.
    auto backup = std::make_unique<EPSG_DB>(UserMode, GetV9BackupPath(), m_databaseFolder, false,
                                            true);
    if (backup->IsNotOpen())
        throw DB::SQLiteException("unable to read the backup of the version 9 database " +
                                  GetV9BackupPath() + ": " + backup->GetErrorMessage());
    backup->DisableCaching();
    DB::SQLite &old = *backup->GetSQLite();

    // Reads the first row of each code of an old table and names the later ones.
    auto readOld = [&](auto &dao, auto &list, const std::string &kind) {
        UpgradeRecordCount count{kind, dao.GetTable(), 0, 0};
        count.read = old.ExecuteScalar("select count(*) from " + dao.GetTable());
        dao.GetByFilter(list, Filter(FirstRowOfEachCode(dao)));
        NameLaterRowsOfACode(old, dao, report.notCarried);
        return count;
    };
    // A record that cannot be written is left out and named, and the copy goes on; a failure
    // that cost the transaction (a full disk) ends the upgrade, the file unchanged.
    auto saved = [&](bool ok, const std::string &table, int code, const std::string &name) {
        if (ok)
            return true;
        m_connection->CheckTransactionAlive();
        const std::string why = m_connection->GetLastFailure();
        report.notCarried.push_back(
            {table, code, name, "it could not be written" + (why.empty() ? "" : ": " + why)});
        return false;
    };
    auto copyAll = [&](auto &targetDAO, auto &records, UpgradeRecordCount &count) {
        for (auto *record : records) {
            m_connection->ClearLastFailure();
            if (saved(targetDAO.SaveRow(*record), count.table, record->code, record->name))
                ++count.written;
        }
    };

    // Areas of use become extents: geography, country codes and deprecation; the rest of the
    // metadata is that of a new record, and what is dropped is named in the report.
    OwnedList<Area> areas;
    UpgradeRecordCount areaCount =
        readOld(*backup->AreaDAO, areas.items, "areas of use, as extents");
    std::set<int> areaCodes;
    std::set<int> extentCodes;
    for (const Area *area : areas.items) {
        areaCodes.insert(area->code);
        Extent extent;
        extent.code = area->code;
        extent.name = area->name;
        extent.description = area->areaOfUse;
        extent.southBoundLat = area->southBoundLat;
        extent.northBoundLat = area->northBoundLat;
        extent.westBoundLon = area->westBoundLon;
        extent.eastBoundLon = area->eastBoundLon;
        extent.isoA2Code = area->isoA2Code;
        extent.isoA3Code = area->isoA3Code;
        extent.isoNCode = area->isoNCode;
        extent.metadata.deprecated = area->metadata.deprecated;
        m_connection->ClearLastFailure();
        if (saved(ExtentDAO->SaveRow(extent), areaCount.table, area->code, area->name)) {
            ++areaCount.written;
            extentCodes.insert(area->code);
        }
        std::vector<std::string> dropped;
        if (!area->metadata.remarks.empty())
            dropped.push_back("remarks");
        if (!area->metadata.informationSource.empty())
            dropped.push_back("information source");
        if (!area->metadata.changeId.empty())
            dropped.push_back("change id");
        if (!area->polygonFileRef.empty())
            dropped.push_back("polygon file " + area->polygonFileRef);
        if (!dropped.empty()) {
            std::string fields;
            for (const std::string &field : dropped)
                fields += (fields.empty() ? "" : ", ") + field;
            report.droppedAreaFields.push_back(
                {areaCount.table, area->code, area->name, fields + " not carried over"});
        }
    }

    // The prime meridian table was kept: existing rows are updated, missing ones inserted. Its
    // later rows of a code are not carried over (the update would give them the first one's
    // values), so they go; the backup keeps them.
    OwnedList<PrimeMeridian> meridians;
    UpgradeRecordCount meridianCount =
        readOld(*backup->PrimeMeridianDAO, meridians.items, "prime meridians");
    m_connection->ExecuteCommand("delete from " + PrimeMeridianDAO->GetTable() + " where not " +
                                 FirstRowOfEachCode(*PrimeMeridianDAO));
    copyAll(*PrimeMeridianDAO, meridians.items, meridianCount);

    OwnedList<Datum> datums;
    UpgradeRecordCount datumCount = readOld(*backup->DatumDAO, datums.items, "datums");
    copyAll(*DatumDAO, datums.items, datumCount);

    OwnedList<CoordRefSys> systems;
    UpgradeRecordCount crsCount =
        readOld(*backup->CoordRefSysDAO, systems.items, "coordinate reference systems");
    copyAll(*CoordRefSysDAO, systems.items, crsCount);

    report.counts.insert(report.counts.end(), {areaCount, meridianCount, datumCount, crsCount});
    // The operation table was kept with all its rows.
    const std::string opTable = CoordOpDAO->GetTable();
    report.counts.push_back({"coordinate operations, kept in place", opTable,
                             old.ExecuteScalar("select count(*) from " + opTable),
                             m_connection->ExecuteScalar("select count(*) from " + opTable)});

    // Every CRS, datum and operation gets one usage from its old area of use and scope text,
    // through which the windows find its extent and scope. Equal scope texts share one scope.
    UpgradeRecordCount usageCount{"areas of use of CRSs, datums and operations, as usages",
                                  "epsg_usage", 0, 0};
    std::map<std::string, int> scopeCodes;
    int nextScopeCode = ScopeDAO->GetNewCode();
    int nextUsageCode = UsageDAO->GetNewCode();
    auto addUsage = [&](const std::string &table, int code, const std::string &name,
                        int areaCode, const std::string &scopeText) {
        if (areaCode == 0) {
            // It had no area of use; a scope needs an extent to make a usage, so a scope it had
            // is named (the text stays in the record's own row).
            if (!TrimText(scopeText).empty())
                report.notCarried.push_back(
                    {table, code, name,
                     "it has no area of use, so its scope \"" + scopeText +
                         "\" has no usage (the text stays in its own row)"});
            return;
        }
        ++usageCount.read;
        if (extentCodes.count(areaCode) == 0) {
            report.notCarried.push_back(
                {table, code, name,
                 "its area of use " + std::to_string(areaCode) +
                     (areaCodes.count(areaCode) != 0 ? " was not carried over"
                                                     : " is not in the old file") +
                     ", so it has no extent"});
            return;
        }
        auto scope = scopeCodes.find(scopeText);
        if (scope == scopeCodes.end()) {
            Scope newScope;
            newScope.code = nextScopeCode;
            newScope.scope = scopeText;
            m_connection->ClearLastFailure();
            if (!saved(ScopeDAO->SaveRow(newScope), table, code, name))
                return;
            ++nextScopeCode;
            scope = scopeCodes.emplace(scopeText, newScope.code).first;
        }
        Usage usage;
        usage.code = nextUsageCode;
        usage.objectTableName = table;
        usage.objectCode = code;
        usage.extentCode = areaCode;
        usage.scopeCode = scope->second;
        m_connection->ClearLastFailure();
        if (saved(UsageDAO->SaveRow(usage), table, code, name)) {
            ++nextUsageCode;
            ++usageCount.written;
        }
    };
    for (const Datum *datum : datums.items)
        if (DatumDAO->Exists(datum->code))
            addUsage(datumCount.table, datum->code, datum->name, datum->areaOfUseCode,
                     datum->scopeText);
    for (const CoordRefSys *crs : systems.items)
        if (CoordRefSysDAO->Exists(crs->code))
            addUsage(crsCount.table, crs->code, crs->name, crs->areaOfUseCode, crs->scopeText);
    std::unique_ptr<DB::SQLiteResult> op = old.ExecuteQuery(
        "select coord_op_code, coord_op_name, area_of_use_code, coord_op_scope from " + opTable +
        " where " + FirstRowOfEachCode(*backup->CoordOpDAO) + " order by coord_op_code");
    if (op) {
        do {
            addUsage(opTable, op->GetInt(0), op->GetString(1), op->GetInt(2), op->GetString(3));
        } while (op->Next());
    }
    op.reset();
    report.counts.push_back(usageCount);

    m_v9CopyPending = false;
    ResetCaches();
    EnableCaching();
}

void EPSG_DB::CountRecordsKeptInPlace(UpgradeReport &report)
{
    const std::pair<const char *, const char *> tables[] = {
        {"extents", "epsg_extent"},
        {"prime meridians", "epsg_primemeridian"},
        {"datums", "epsg_datum"},
        {"coordinate reference systems", "epsg_coordinatereferencesystem"},
        {"coordinate operations", "epsg_coordoperation"},
        {"usages", "epsg_usage"},
    };
    for (const auto &[kind, table] : tables) {
        const int rows = m_connection->ExecuteScalar(std::string("select count(*) from ") + table);
        report.counts.push_back({std::string(kind) + ", kept in place", table, rows, rows});
    }
}

void EPSG_DB::WriteUpgradeList(UpgradeReport &report) const
{
    // The upgrade is done and committed: a list that cannot be written is only mentioned.
    std::string error;
    try {
        if (WriteFileAtomically(GetUpgradeListPath(), report.ListText(), error))
            report.listPath = GetUpgradeListPath();
        else
            report.listError = error;
    } catch (const std::exception &e) {
        report.listError = e.what();
    }
}

// ---------------------------------------------------------------------------------------------
// Closing

bool EPSG_DB::Close()
{
    if (m_closing)
        return !m_openFailed;
    m_closing = true;

    const std::vector<EPSG_DB_Observer *> observers = m_observers;
    for (EPSG_DB_Observer *observer : observers)
        observer->DatabaseClosed();

    if (m_connection && (m_transactionDepth > 0 || m_connection->IsInTransaction())) {
        // Work that was never committed is not saved.
        m_transactionDepth = 0;
        try {
            m_connection->Rollback();
        } catch (const DB::SQLiteException &) {
            // Closing the connection rolls back in any case.
        }
    }
    if (!m_daos.empty())
        ResetCaches();
    DeleteDAOs();

    bool ok = true;
    if (m_connection) {
        try {
            m_connection->Close();
        } catch (const DB::SQLiteException &) {
            SetOpenError("error closing EPSG DB at: " + m_path);
            ok = false;
        }
        m_connection.reset();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Transactions, observers and caching

void EPSG_DB::BeginTransaction()
{
    if (!m_connection)
        throw DB::SQLiteException("begin transaction failed: database " + m_path +
                                  " is not open");
    if (m_transactionDepth == 0) {
        DropCollectedChanges();
        m_connection->BeginTransaction();
        ++m_transactionSerial;
        for (EPSG_DAO *dao : m_daos)
            dao->StartWriteTracking();
    } else {
        // A level inside a transaction that SQLite has ended already would run on its own.
        m_connection->CheckTransactionAlive();
    }
    ++m_transactionDepth;
}

void EPSG_DB::CommitTransaction(bool force)
{
    if (m_transactionDepth == 0)
        return;
    if (force)
        m_transactionDepth = 0;
    else
        --m_transactionDepth;
    if (m_transactionDepth != 0) {
        // The work of this level is gone with the transaction when that was lost.
        m_connection->CheckTransactionAlive();
        return;
    }

    try {
        m_connection->EndTransaction();
    } catch (...) {
        // The connection has rolled the work back (whatever failed: a refusal of SQLite, or no
        // memory before the END ran): nothing of it may be announced or served.
        for (EPSG_DAO *dao : m_daos)
            dao->ForgetWrittenEntities();
        const bool reset = m_cachesResetInTransaction;
        DropCollectedChanges();
        if (reset)
            NotifyAllChanged();
        throw;
    }

    // Committed: from here nothing may fail, or a saved change would be reported as failed.
    // The notices are taken over by a swap, and telling the observers never raises.
    const bool many = m_manyChanges;
    std::set<int> changed;
    changed.swap(m_changedTypes);
    DropCollectedChanges();
    if (many) {
        NotifyAllChanged();
    } else {
        for (int type : changed)
            SendEntityTypeChanged(type);
    }
}

void EPSG_DB::Rollback()
{
    if (m_transactionDepth == 0 && !(m_connection && m_connection->IsInTransaction()))
        return;
    m_transactionDepth = 0;
    const bool reset = m_cachesResetInTransaction;
    DropCollectedChanges();
    for (EPSG_DAO *dao : m_daos)
        dao->ForgetWrittenEntities();
    try {
        m_connection->Rollback();
    } catch (const DB::SQLiteException &) {
        if (reset)
            NotifyAllChanged();
        throw;
    }
    // Nothing changed in the database; but emptied caches have invalidated every pointer.
    if (reset)
        NotifyAllChanged();
}

void EPSG_DB::RollbackLevel()
{
    if (m_transactionDepth <= 1) {
        Rollback();
        return;
    }
    --m_transactionDepth;
    for (EPSG_DAO *dao : m_daos)
        dao->ForgetWrittenEntities();
    // A cache reset stays noted: the observers hear of it when the last level ends.
    m_changedTypes.clear();
    m_manyChanges = false;
    m_connection->AbandonTransaction("an earlier step of the work failed and was undone");
}

bool EPSG_DB::IsTransactionLost() const
{
    return m_transactionDepth > 0 && m_connection && m_connection->HasLostTransaction();
}

void EPSG_DB::DropCollectedChanges() noexcept
{
    m_changedTypes.clear();
    m_manyChanges = false;
    m_cachesResetInTransaction = false;
}

void EPSG_DB::AddObserver(EPSG_DB_Observer *observer) { m_observers.push_back(observer); }

void EPSG_DB::RemoveObserver(EPSG_DB_Observer *observer)
{
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if (*it == observer) {
            m_observers.erase(it);
            return;
        }
    }
}

template <class Tell> void EPSG_DB::TellObservers(Tell tell) noexcept
{
    // Told from a copy: an observer may unregister itself (or another) while it is told. Without
    // memory for the copy they are told from the list itself, where one that unregisters while
    // it is told makes the next one miss this notice.
    std::vector<EPSG_DB_Observer *> copy;
    try {
        copy = m_observers;
    } catch (...) {
        copy.clear();
    }
    const bool copied = copy.size() == m_observers.size();
    const std::vector<EPSG_DB_Observer *> &observers = copied ? copy : m_observers;
    for (std::size_t i = 0; i < observers.size(); ++i) {
        try {
            tell(*observers[i]);
        } catch (...) {
            // An observer that cannot catch up (no memory to reload its list) is its own
            // failure, not that of the change, which is made; it learns of the next one.
        }
    }
}

void EPSG_DB::SendEntityTypeChanged(int entityType) noexcept
{
    TellObservers([entityType](EPSG_DB_Observer &observer) {
        observer.EntityTypeChanged(entityType);
    });
}

void EPSG_DB::EntityTypeChanged(int entityType)
{
    if (m_transactionDepth == 0) {
        SendEntityTypeChanged(entityType);
        return;
    }
    if (m_changedTypes.size() < kMaxCollectedTypes)
        m_changedTypes.insert(entityType);
    else
        m_manyChanges = true;
}

void EPSG_DB::NotifyAllChanged() noexcept
{
    if (m_transactionDepth > 0) {
        m_manyChanges = true;
        return;
    }
    TellObservers([](EPSG_DB_Observer &observer) { observer.AllEntitiesChanged(); });
}

void EPSG_DB::ResetCaches() noexcept
{
    for (EPSG_DAO *dao : m_daos)
        dao->ClearCache();
    if (m_transactionDepth > 0)
        m_cachesResetInTransaction = true;
    if (!m_closing)
        NotifyAllChanged();
}

void EPSG_DB::DisableCaching()
{
    for (EPSG_DAO *dao : m_daos)
        dao->DisableCaching();
}

void EPSG_DB::EnableCaching()
{
    for (EPSG_DAO *dao : m_daos)
        dao->EnableCaching();
}

// ---------------------------------------------------------------------------------------------
// TransactionGuard

TransactionGuard::TransactionGuard(EPSG_DB &database) : m_database(database)
{
    m_database.BeginTransaction();
    m_serial = m_database.GetTransactionSerial();
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    try {
        Rollback();
    } catch (...) {
        // A destructor must not throw; closing the connection rolls back in any case.
    }
}

void TransactionGuard::Commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_database.IsInTransaction() || m_database.GetTransactionSerial() != m_serial)
        throw DB::SQLiteException("commit failed: the transaction was rolled back");
    m_database.CommitTransaction(false);
}

void TransactionGuard::Rollback()
{
    if (m_done)
        return;
    m_done = true;
    // Only this guard's own transaction: an inner failure may have ended it already.
    if (m_database.IsInTransaction() && m_database.GetTransactionSerial() == m_serial)
        m_database.RollbackLevel();
}

} // namespace Domain::EPSG
