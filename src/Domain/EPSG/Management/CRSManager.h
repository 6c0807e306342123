// The service behind the CRS Manager window: new CRSs, projections and transformations made
// of parts picked in any open EPSG database, copies between databases, where-used search and
// delete, and the import of geodetic parameter files.
//
// The manager holds no database: every operation is handed the databases it works on. Its own
// state is the text of the last failure, the log of the CRSs and operations that it copied or
// deleted, and an optional listener.
//
// Every save, copy and delete is all or nothing: it runs in its own transaction of the target
// database, which a failure anywhere rolls back. Operations that fail return false (or null, or
// 0) and leave a lower-case message in GetLastError that says why (a full disk, say); a failure
// of the database is reported so, never raised to the caller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/EntityOptions.h"
#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Domain/EPSG/Management/CRSManagerLogEntry.h"

namespace Domain::EPSG {

class EPSG_DB;
class EPSG_DAO;
class CoordOp;
class CoordOpParm;
class CoordOpParmVal;
class Entity;

// One record a delete takes, with the rows that go with it.
struct DeletePlanEntry {
    UsageSummary record;
    int parameterValues = 0; // an operation's parameter values
    int usages = 0;          // its epsg_usage rows (extent and scope)
    int scopes = 0;          // epsg_scope rows of those usages that no usage left behind uses
};

// What a delete takes, worked out before anything is deleted, so that the question put to the
// user names all of it and the delete takes nothing else.
struct DeletePlan {
    int entityType = 0;
    std::vector<int> codes;
    // The chosen records, in the order given.
    std::vector<DeletePlanEntry> records;
    // The coordinate operations of chosen CRSs (source or target): they go with them.
    std::vector<DeletePlanEntry> operations;
    // Records outside the plan that use a chosen record or one of its operations, and which
    // operations of the chosen CRSs were found besides: while any user is left the delete is
    // refused, and the refusal names both.
    std::vector<UsageSummary> users;
    // Records that only the chosen records, their operations or other listed dependents use
    // (a projected CRS's base CRS and conversion, a CRS's datum, a datum's ellipsoid, prime
    // meridian and ensemble members, a concatenated operation's conversion steps, extents of
    // their usages): offered to go as well. A CRS with operations of its own is not among them,
    // nor is a transformation: it serves on its own, also when a deleted chain was its only user.
    std::vector<DeletePlanEntry> dependents;
    // Set when no plan could be made (no database, a type that is not deleted, no such record,
    // a failure while it was made); `error` then says why, in as many words as memory allowed.
    bool failed = false;
    std::string error;

    bool Refused() const { return failed || !users.empty(); }
    // The users, then the operations of the chosen CRSs: everything that names the records.
    std::vector<UsageSummary> NamedUsers() const;
};

// What keeps a value typed for a parameter of a method from being stored.
enum class ParameterFault {
    None,
    NoValue,    // nothing typed (blanks only)
    NoUnit,     // a number without a unit of measure the database holds
    WrongKind,  // a unit of another kind than the parameter takes (a latitude in metres)
    NotANumber, // a text that its unit does not read
    NotPositive, // at or below 0 where the parameter takes only positive values (a bin width)
    OutOfRange,  // a latitude beyond a pole, or at one where the method divides by zero, or a
                 // scale difference of -1 or less (CheckParameterRange)
};

class CRSManagerListener {
public:
    virtual ~CRSManagerListener() = default;
    // The mode of the target database (0 reference, 1 user, 2 working) and the new code.
    virtual void OnNewCRS(int databaseMode, int code) = 0;
    virtual void OnNewTransformation(int databaseMode, int code) = 0;
};

class CRSManager {
public:
    explicit CRSManager(CRSManagerListener *listener = nullptr);

    std::string GetLastError() const { return m_lastError; }
    const CRSManagerLog &GetLog() const { return m_log; }

    // ---- New records
    bool SaveNewCRS(EPSG_DB *target, CRSOptions &options);
    bool ValidateCRSOptions(const CRSOptions &options);
    // The parts the options name fit a CRS of their kind: each is in its database, a coordinate
    // system has the type and number of axes of the kind, a datum is of a type the kind takes
    // (no vertical datum under a geographic CRS). With `blanksAllowed` a part not given (code 0)
    // is passed over, as a stored record may lack one; a kind that is not made here has its
    // parts checked as well (a geocentric CRS: a geodetic datum, a cartesian 3D system).
    bool CheckCRSParts(const CRSOptions &options, bool blanksAllowed);
    // A scope is stored with an extent: one given without an extent is refused, `field` named.
    bool CheckUsage(const EntitySource &extent, const std::string &scope, const std::string &field);
    // "datum <code> is type vertical but expected geodetic or dynamic geodetic"; an ensemble is
    // of its members' type ("type ensemble of dynamic geodetic").
    bool CheckDatumType(const EntitySource &datum, const std::vector<int> &types);
    bool CheckDatabase(const EntitySource &source);
    bool CheckCodeExists(int code, EPSG_DAO *dao, const std::string &partName);
    bool CheckCoordSysDimension(const EntitySource &coordSys, int type, int dimension);
    // The same for a part that may have a coordinate system of any of `types`: "coordinate
    // system <code> is type <name> but expected cartesian or affine".
    bool CheckCoordSysDimension(const EntitySource &coordSys, const std::vector<int> &types,
                                int dimension);
    // Every parameter of the method has a value and, unless it names a file, a unit of the
    // method's database, of the parameter's kind, that reads it: "no value for method parm
    // <code>: <name>", "no unit of measure for ...", "a unit of angle is required for ...",
    // "invalid value for ...", "value not greater than 0 for ..." (IsPositiveParameterCode),
    // "value 91 not from -90 to 90 degree for ..." (CheckParameterRange), "standard parallels
    // symmetric about the equator for method parms 8823 and 8824", "initial line along the
    // equator for method parms 8811 and 8813" (DefinitionRefusal).
    bool ValidateMethodParameters(const EntitySource &method, const ParmOptionsMap &parameters);
    // The check of one value; `units` is the database the unit code is looked up in, `methodCode`
    // the method whose formulas take it (for the latitudes they cannot take at a pole). For
    // OutOfRange the range the value must lie in, in its unit, goes to `range`
    // (ParameterRangeText: "from -90 to 90 degree").
    static ParameterFault CheckParameterValue(const CoordOpParm &parameter,
                                              const ParmOptions &given, EPSG_DB *units,
                                              int methodCode = 0, std::string *range = nullptr);
    // What set-up refuses in values that each lie in their range: SymmetricParallelsRefusal for
    // the standard parallels given in `parameters`, EquatorialInitialLineRefusal for a Hotine
    // variant A centre and azimuth, each value read in its unit of `units`; empty where none
    // applies or a value is missing or does not read (CheckParameterValue says why).
    // `parameterCode`, where given, gets the code of the value to point at (8824, 8813).
    static std::string DefinitionRefusal(int methodCode, const ParmOptionsMap &parameters, EPSG_DB *units,
                                         int *parameterCode = nullptr);
    CoordOp *SaveNewProjection(EPSG_DB *target, const ProjectionOptions &options);
    bool SaveNewTransformation(EPSG_DB *target, TransformationOptions &options);
    // The source and target CRS exist; a transformation's method and parameter values pass
    // ValidateMethodParameters; a concatenated operation's steps exist and lead from the source
    // CRS to the target CRS (WalkOperationChain: the refusal names the step and the CRSs that do
    // not meet), and there is at least one.
    bool ValidateTransformationOptions(const TransformationOptions &options);

    // ---- Copies
    // Copies a record of another database into the target and gives its code there. A record
    // of the target itself, or of no database, keeps its code and nothing is copied (false).
    // True when a copy was made; false with "unable to import ..." when it failed.
    bool ImportFromReference(EPSG_DB *target, int code, EPSG_DB *source, const std::string &label,
                             int entityType, int &targetCode);
    // A new Scope and a Usage that ties the object to its extent (copied first when it lies in
    // another database) and scope. Without an extent nothing is written (a usage needs one), and
    // a scope given without one is refused by name. False when refused, when the extent cannot
    // be copied or a row not saved.
    bool SaveUsage(EPSG_DB *target, const std::string &objectTable, int objectCode,
                   const EntitySource &extent, const std::string &scope);
    // Copies a chosen record between databases, with the log as the history of earlier copies.
    // The code of the copy, 0 on failure.
    int ImportEntity(EPSG_DB *source, EPSG_DB *target, int entityType, int code);

    // ---- Where used and delete
    bool FindUsages(EPSG_DB *db, int entityType, int code, std::vector<UsageSummary> &users);
    static std::string FormatUsage(const UsageSummary &row);
    // "<subject> cannot be deleted because it is still used by the following:" and the users.
    static std::string UsedByText(const std::string &subject,
                                  const std::vector<UsageSummary> &users);
    // The plan of deleting the records of one type, read from the database; nothing changes.
    // A plan that cannot be made (the database fails, no memory) comes back with its error.
    DeletePlan PlanDelete(EPSG_DB *db, int entityType, const std::vector<int> &codes);
    // Deletes what the plan names: its operations and records, and its dependents when asked,
    // all in one transaction. The plan is made again first; when the database no longer gives
    // the same plan (or refuses it) nothing is deleted and the last error says why; so too when
    // the database fails (a full disk).
    bool ExecuteDelete(EPSG_DB *db, const DeletePlan &plan, bool withDependents);
    // "    <code> <name> (<n> parameter values, <n> usages)": one line of a plan's lists.
    static std::string FormatPlanEntry(const DeletePlanEntry &entry);
    // The plan's operations and the usage rows that go with its records, as lines to put into
    // a delete question; empty when the records go alone.
    static std::string GoesWithText(const DeletePlan &plan);
    // "The following items are used only by this <type>:" with the plan's dependents, and the
    // question whether to delete them as well; empty without dependents.
    static std::string DependentsQuestion(const DeletePlan &plan);
    // The chosen record with its operations (a CRS's); refused while used, see DeletePlan.
    bool DeleteEntity(EPSG_DB *db, int entityType, int code);
    // Appends the dependents of the record's delete plan.
    void CollectExclusiveDependents(EPSG_DB *db, int entityType, int code,
                                    std::vector<UsageSummary> &dependents);
    // Deletes the listed records, each once nothing outside the deleted ones uses it, in one
    // transaction: all of them or, when one is still used, none.
    bool DeleteDependents(EPSG_DB *db, const std::vector<UsageSummary> &dependents);

    // ---- Geodetic parameter files (*.geo)
    // The names under which the file's records would be made: its datum, projection and
    // ellipsoid names, and "From <datum> to WGS 84" (direction 0) or "From WGS 84 to <datum>"
    // unless the datum is WGS 84. False, with four empty names, when the file cannot be read;
    // `error` then says why as the import does ("unable to read geo file <path>: " and the
    // reader's reason, which names the line).
    static bool ReadGeoFileNames(const std::string &path, std::string &geographicCRSName,
                                 std::string &projectedCRSName, std::string &transformationName,
                                 std::string &ellipsoidName, std::string *error = nullptr);
    // Reads the file again and maps it into the database under the names given. False when the
    // file cannot be read ("unable to read geo file " + path) or the mapping fails (the
    // mapper's reason); a failed mapping writes nothing. A datum known as an EPSG CRS that the
    // open reference database holds arrives as the reference has it, with what it refers to.
    bool ImportGeoFile(EPSG_DB *db, const std::string &path, const std::string &geographicCRSName,
                       const std::string &projectedCRSName, const std::string &transformationName,
                       const std::string &ellipsoidName, EPSG_DB *reference = nullptr);

private:
    // Runs one operation; an exception that escapes it is a failure "<failure()>: <reason>"
    // ("not enough memory" for a lack of it). Never raises.
    template <class Result, class Failure, class Work>
    Result Reported(Failure failure, Result failed, Work work) noexcept;
    DeletePlan PlanDeleteAtOnce(EPSG_DB *db, int entityType, const std::vector<int> &codes);
    static std::string ImportFailure(int entityType, int code, const std::string &reason);
    CoordOp *SaveNewProjectionAtOnce(EPSG_DB *target, const ProjectionOptions &options);
    bool SaveNewCRSAtOnce(EPSG_DB *target, CRSOptions &options);
    bool SaveNewTransformationAtOnce(EPSG_DB *target, TransformationOptions &options);
    bool ExecuteDeleteAtOnce(EPSG_DB *db, const DeletePlan &plan, bool withDependents);
    bool ImportGeoFileAtOnce(EPSG_DB *db, const std::string &path,
                             const std::string &geographicCRSName,
                             const std::string &projectedCRSName,
                             const std::string &transformationName,
                             const std::string &ellipsoidName, EPSG_DB *reference);
    // A part named by a source, as a code of the target: unchanged when it lies there (or names
    // no database), else copied. False when the copy failed.
    bool TakePart(EPSG_DB *target, const EntitySource &source, int entityType, int &code);
    // The parameter values of a new operation from the typed texts, in the method's order.
    std::vector<std::unique_ptr<CoordOpParmVal>>
    BuildParameterValues(EPSG_DB *target, const CoordOp &operation, const ParmOptionsMap &parameters);
    CoordOp *SaveProjection(EPSG_DB *target, const ProjectionOptions &options);
    // The values, code, usage and row of a new operation whose parts are in place.
    CoordOp *SaveOperation(EPSG_DB *target, std::unique_ptr<CoordOp> operation,
                           EPSG_DB *unitSource, const ParmOptionsMap &parameters,
                           const EntitySource &extent, const std::string &scope,
                           const std::string &failure);
    void FindColumnUsages(EPSG_DAO *dao, int userType, const std::string &column, int code,
                          std::vector<UsageSummary> &users);
    void FindConcatenatedUsages(EPSG_DB *db, int code, std::vector<UsageSummary> &users);
    // Everything that keeps a record: its where-used rows, and a CRS's operations.
    void FindAllUsers(EPSG_DB *db, int entityType, int code, std::vector<UsageSummary> &users);
    // Deletes the entries, users before what they use, and logs each CRS and operation.
    bool DeleteInOrder(EPSG_DB *db, const std::vector<UsageSummary> &entries);

    CRSManagerListener *m_listener; // not owned
    std::string m_lastError;
    CRSManagerLog m_log;
};

} // namespace Domain::EPSG
