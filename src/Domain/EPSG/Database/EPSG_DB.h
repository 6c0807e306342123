// One open EPSG geodetic parameter database: a SQLite file (or an in-memory database) reached
// through one connection, with one data-access object per entity table.
//
// The object opens its database in its constructor and closes it in its destructor. A failed
// open does not throw: it leaves a flag and a message that the creator reads (IsNotOpen,
// GetErrorMessage). Three procedures:
// - the reference database, shipped with an EPSG dataset release: opened read-only, never
//   written, whatever its layout;
// - the user database: opened read-write, created with the schema when missing, and brought up
//   to the current layout (schema version 11) when it is older;
// - an in-memory database with the schema, for working copies and tests.
//
// Writes are grouped in nested transactions (BeginTransaction / CommitTransaction / Rollback,
// or a TransactionGuard). Change notices from the data-access objects reach the observers at
// once outside a transaction, and are held back to the outermost commit inside one; a rolled
// back transaction sends none.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DAO.h"
#include "Domain/EPSG/Database/UpgradeReport.h"

namespace Domain::EPSG {

class Area_EPSG_DAO;
class CoordAxis_EPSG_DAO;
class CoordAxisName_EPSG_DAO;
class CoordOp_EPSG_DAO;
class CoordOpMethod_EPSG_DAO;
class CoordOpParm_EPSG_DAO;
class CoordOpParmVal_EPSG_DAO;
class CoordRefSys_EPSG_DAO;
class CoordSys_EPSG_DAO;
class Datum_EPSG_DAO;
class DatumEnsembleMember_EPSG_DAO;
class Ellipsoid_EPSG_DAO;
class Extent_EPSG_DAO;
class PrimeMeridian_EPSG_DAO;
class Scope_EPSG_DAO;
class UOM_EPSG_DAO;
class Usage_EPSG_DAO;

// Hears of changes to a database. Notices are plain synchronous calls on the GUI thread.
class EPSG_DB_Observer {
public:
    virtual ~EPSG_DB_Observer() = default;
    // Entities of one type (0 Area .. 16 Usage) changed.
    virtual void EntityTypeChanged(int entityType) = 0;
    // Anything may have changed and the caches may have been emptied: entity pointers taken
    // before may be invalid; reload everything by code.
    virtual void AllEntitiesChanged() = 0;
    // The database is closing; forget it. Sent while its entities still exist.
    virtual void DatabaseClosed() = 0;
};

class EPSG_DB : public EPSG_DAO_Observer {
public:
    // Modes of a database.
    static constexpr int ReferenceMode = 0;
    static constexpr int UserMode = 1;
    static constexpr int WorkingMode = 2;
    // Data models: the layout a file was written in, from its "pragma user_version".
    static constexpr int DataModelV9 = 0;        // version 9 or less (also 0, no version)
    static constexpr int DataModelV10 = 1;       // version 10: no datum anchor epoch
    static constexpr int DataModelCurrent = 2;   // version 11 or more

    EPSG_DB(int mode, const std::string &path, const std::string &databaseFolder, bool inMemory,
            bool readOnly);
    ~EPSG_DB() override;
    EPSG_DB(const EPSG_DB &) = delete;
    EPSG_DB &operator=(const EPSG_DB &) = delete;

    static std::unique_ptr<EPSG_DB> CreateReferenceDB(const std::string &path,
                                                      const std::string &databaseFolder);
    static std::unique_ptr<EPSG_DB> CreateUserDB(const std::string &path,
                                                 const std::string &databaseFolder,
                                                 bool readOnly);

    // The data-access objects, one per entity type; null when the open failed or after Close.
    std::unique_ptr<Area_EPSG_DAO> AreaDAO;
    std::unique_ptr<CoordAxis_EPSG_DAO> CoordAxisDAO;
    std::unique_ptr<CoordAxisName_EPSG_DAO> CoordAxisNameDAO;
    std::unique_ptr<CoordOp_EPSG_DAO> CoordOpDAO;
    std::unique_ptr<CoordOpMethod_EPSG_DAO> CoordOpMethodDAO;
    std::unique_ptr<CoordOpParm_EPSG_DAO> CoordOpParmDAO;
    std::unique_ptr<CoordOpParmVal_EPSG_DAO> CoordOpParmValDAO;
    std::unique_ptr<CoordRefSys_EPSG_DAO> CoordRefSysDAO;
    std::unique_ptr<CoordSys_EPSG_DAO> CoordSysDAO;
    std::unique_ptr<Datum_EPSG_DAO> DatumDAO;
    std::unique_ptr<DatumEnsembleMember_EPSG_DAO> DatumEnsembleMemberDAO;
    std::unique_ptr<Ellipsoid_EPSG_DAO> EllipsoidDAO;
    std::unique_ptr<Extent_EPSG_DAO> ExtentDAO;
    std::unique_ptr<PrimeMeridian_EPSG_DAO> PrimeMeridianDAO;
    std::unique_ptr<Scope_EPSG_DAO> ScopeDAO;
    std::unique_ptr<UOM_EPSG_DAO> UOMDAO;
    std::unique_ptr<Usage_EPSG_DAO> UsageDAO;

    // The data-access object of an entity type number, null for a number outside 0..16.
    EPSG_DAO *GetDAO(int entityType) const;

    // ---- State and paths
    bool IsNotOpen() const;
    std::string GetErrorMessage() const;
    int GetMode() const { return m_mode; }
    bool IsReference() const { return m_mode == ReferenceMode; }
    bool IsUser() const { return m_mode == UserMode; }
    bool IsInMemory() const { return m_inMemory; }
    bool IsReadOnly() const { return m_mode == ReferenceMode || m_readOnly; }
    bool IsWritable() const { return !IsReadOnly(); }
    int GetDataModel() const { return m_dataModel; }
    bool IsV10DataModel() const { return m_dataModel != DataModelV9; }
    const std::string &GetPath() const { return m_path; }
    const std::string &GetDatabaseFolder() const { return m_databaseFolder; }
    // The byte copy of a version 9 user file kept beside it by its upgrade.
    std::string GetV9BackupPath() const { return m_path + ".v9_model.bak"; }
    // The text file beside the backup that lists what the upgrade carried over and what not.
    std::string GetUpgradeListPath() const { return GetV9BackupPath() + ".txt"; }
    // What this open did to bring an older user file up to the current layout; `upgraded` is
    // false when it did nothing of the kind.
    const UpgradeReport &GetUpgradeReport() const { return m_upgradeReport; }
    // The "pragma user_version" of an existing user file as it was found; 0 for a new file.
    int GetFileVersion() const { return m_fileVersion; }
    // A user file of a layout newer than this release knows: opened read-only, never written.
    bool IsWrittenByNewerRelease() const;
    // "recent_codes.ini" in the database's folder; the bare name without a path.
    std::string GetRecentCodesPath() const;
    DB::SQLite *GetSQLite() const { return m_connection.get(); }
    bool IsSameDatabase(const EPSG_DB *other) const;
    bool IsOtherDatabase(const EPSG_DB *other) const { return !IsSameDatabase(other); }

    // Closes the database: tells the observers, empties the caches, deletes the data-access
    // objects and closes the connection. A transaction still open is rolled back. False when
    // the connection refused to close ("error closing EPSG DB at: " + path, kept as the error
    // message). Run by the destructor; closing twice does nothing more.
    bool Close();

    // ---- Transactions, observers and caching

    // Opens a transaction, or one more nesting level. Raises DB::SQLiteException when SQLite
    // refuses to begin, or when the transaction of the outer levels is lost (below); the depth
    // is then unchanged.
    //
    // SQLite may end a transaction before its owner does: it rolls the whole of it back after a
    // full disk, an I/O error or a lack of memory, and the connection does the same after those
    // and a lock it could not get (busy). A nested level that fails does too (RollbackLevel).
    // The transaction is then lost: its open levels stay counted, and every statement, begin
    // and commit raises the reason, until the outermost level has ended. So nothing that the
    // work does after the failure runs on its own and stays in the database.
    void BeginTransaction();
    // Closes one nesting level, or all of them with force. At depth 0 the SQLite transaction
    // commits and the collected notices go out: one EntityTypeChanged per changed type in
    // ascending order, or one AllEntitiesChanged after more than four types or a cache reset.
    // A refused commit rolls everything back, sends no notice and raises DB::SQLiteException;
    // so does the commit of any level of a lost transaction, with the reason of the loss.
    // Called outside any transaction it does nothing.
    void CommitTransaction(bool force = false);
    // Undoes the whole transaction, whatever the nesting depth. The collected notices are
    // dropped, and the entities written inside it leave the caches, so that only what the
    // database holds is served afterwards. When the caches were emptied inside the transaction,
    // the observers are still told AllEntitiesChanged, since their pointers are gone either way.
    // Does nothing outside a transaction.
    void Rollback();
    // Undoes the whole transaction as Rollback does, but ends only one level: the outer levels
    // stay open and lost (see BeginTransaction) until their owners end them. At the outermost
    // level it is Rollback.
    void RollbackLevel();
    int GetTransactionDepth() const { return m_transactionDepth; }
    // True while levels are open, also those of a lost transaction.
    bool IsInTransaction() const { return m_transactionDepth > 0; }
    // True while levels are open whose transaction SQLite no longer holds.
    bool IsTransactionLost() const;
    // Counts outermost transactions, so that a guard can tell that its transaction ended.
    unsigned GetTransactionSerial() const { return m_transactionSerial; }

    void AddObserver(EPSG_DB_Observer *observer);
    void RemoveObserver(EPSG_DB_Observer *observer);

    // EPSG_DAO_Observer: a data-access object saved or deleted an entity of this type.
    void EntityTypeChanged(int entityType) override;
    // AllEntitiesChanged now, or at the outermost commit.
    void NotifyAllChanged() noexcept;
    // Empties every cache (every entity pointer handed out becomes invalid), then
    // NotifyAllChanged unless the database is closing.
    void ResetCaches() noexcept;
    void DisableCaching();
    void EnableCaching();

private:
    void Open();
    void SetOpenError(const std::string &message);
    void ReadDataModel();
    void SetUserVersion(int version);
    void ConfigureConnection(bool skipForeignKeys, bool writableFile);
    void OpenReference();
    void OpenUser();
    void OpenInMemory();
    void CreateDAOs();
    void DeleteDAOs();
    // Schema changes of an older user file, inside the caller's transaction.
    void UpgradeFromV9Model();
    void AddAnchorEpoch();
    // Carries the records of a version 9 file, read from its backup, into the upgraded tables,
    // and gives each CRS, datum and coordinate operation a usage from its old area of use and
    // scope. A record that cannot be written is left out and named in the report; a failure that
    // ends the transaction (a full disk) raises DB::SQLiteException.
    void CopyFromV9Backup(UpgradeReport &report);
    // Counts the records of a version 10 file, which all stay in place.
    void CountRecordsKeptInPlace(UpgradeReport &report);
    // Writes the report beside the backup; a failure is noted in the report.
    void WriteUpgradeList(UpgradeReport &report) const;
    // Tells every observer (tell(observer)); never raises, whatever an observer does.
    template <class Tell> void TellObservers(Tell tell) noexcept;
    void SendEntityTypeChanged(int entityType) noexcept;
    void DropCollectedChanges() noexcept;

    int m_mode;
    bool m_inMemory;
    bool m_readOnly;
    std::string m_path;
    std::string m_databaseFolder;
    std::unique_ptr<DB::SQLite> m_connection;
    bool m_openFailed = false;
    std::string m_openError;
    int m_dataModel = DataModelCurrent;
    bool m_v9CopyPending = false;
    int m_fileVersion = 0;
    UpgradeReport m_upgradeReport;
    std::vector<EPSG_DB_Observer *> m_observers; // not owned
    int m_transactionDepth = 0;
    unsigned m_transactionSerial = 0;
    std::set<int> m_changedTypes;
    bool m_manyChanges = false;
    bool m_cachesResetInTransaction = false;
    bool m_closing = false;
    std::vector<EPSG_DAO *> m_daos; // the 17 members in entity type order, not owning
};

// Groups writes into one transaction of a database: all of them or none. Commit() ends the
// level on the normal path, so that a failed commit reaches the caller; a guard that is
// destroyed without a commit (an early return, an exception) rolls the whole transaction back
// and ends its own level (RollbackLevel): the guards outside it then fail.
class TransactionGuard {
public:
    explicit TransactionGuard(EPSG_DB &database);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Closes this guard's level. Raises DB::SQLiteException when the commit fails, or when the
    // transaction was rolled back meanwhile (an inner failure), since the work is not saved.
    void Commit();
    // Rolls the whole transaction back now.
    void Rollback();

private:
    EPSG_DB &m_database;
    unsigned m_serial;
    bool m_done = false;
};

} // namespace Domain::EPSG
