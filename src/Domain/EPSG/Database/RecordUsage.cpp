/*
 * Writes a record's first usage row and the scope row it names, following the rules of
 * SaveFirstUsage. With an extent, SaveUsageWithExtent edits or creates the first usage, and either
 * edits its scope row, gives it a new one or keeps it. Without an extent,
 * DeleteUsagesWithoutExtent removes usages, then prunes scope rows that lost their last user.
 * Existing rows change only through Store.
 */
#include "Domain/EPSG/Database/RecordUsage.h"

#include <memory>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/Usage.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

// Counts the usages that point at the scope, leaving out the usage whose code is otherThanUsage.
// DeleteUnusedScopes passes 0.
int UsagesOfScope(EPSG_DB &db, int scopeCode, int otherThanUsage)
{
    return db.GetSQLite()->ExecuteScalar("select count(*) from epsg_usage where scope_code = " +
                                         std::to_string(scopeCode) + " and usage_code <> " +
                                         std::to_string(otherThanUsage));
}

// Writes an edited copy of a stored record; the cached record takes the edits only once they
// are stored, so a refused write leaves it as the database has it.
template <class T, class DAO>
bool Store(DAO &dao, T &cached, const T &edited)
{
    T written = edited;
    if (!dao.Save(&written))
        return false;
    cached = edited;
    return true;
}

Scope *NewScope(EPSG_DB &db, const std::string &text)
{
    auto scope = std::make_unique<Scope>();
    scope->scope = text;
    return db.ScopeDAO->SaveNewKept(std::move(scope)); // freed by the save when refused
}

// The first usage of the record goes (the one the window showed, whose extent was taken away),
// and so does every other one that names no extent.
bool DeleteUsagesWithoutExtent(EPSG_DB &db, const std::string &objectTable, int objectCode)
{
    std::vector<int> scopes;
    bool first = true;
    for (int code : db.UsageDAO->GetUsageCodesOfObject(objectTable, objectCode)) {
        const Usage *usage = db.UsageDAO->GetByCode(code);
        // The first listed usage goes whatever its extent. A later one goes only when it can't be
        // read or names extent 0.
        const bool goes = first || usage == nullptr || usage->extentCode == 0;
        first = false;
        if (!goes)
            continue;
        // Scope codes are pruned only after every delete. Before that, a scope still held by a
        // usage about to go would count as used.
        if (usage != nullptr && usage->scopeCode != 0)
            scopes.push_back(usage->scopeCode);
        if (!db.UsageDAO->DeleteByCode(code))
            return false;
    }
    return DeleteUnusedScopes(db, scopes);
}

bool SaveUsageWithExtent(EPSG_DB &db, const std::string &objectTable, int objectCode,
                         const UsageFields &fields)
{
    const std::vector<int> codes = db.UsageDAO->GetUsageCodesOfObject(objectTable, objectCode);
    // The first code in the DAO's list is the usage the window edits. When there is none, a new
    // usage is built for the record.
    Usage *stored = codes.empty() ? nullptr : db.UsageDAO->GetByCode(codes.front());
    Usage usage;
    if (stored != nullptr) {
        usage = *stored;
    } else {
        usage.objectTableName = objectTable;
        usage.objectCode = objectCode;
    }
    usage.extentCode = fields.extentCode;

    Scope *scope = usage.scopeCode != 0 ? db.ScopeDAO->GetByCode(usage.scopeCode) : nullptr;
    if (fields.scopeText) {
        // Other usages that share the scope row keep their text: this usage gets its own.
        if (scope != nullptr && scope->scope != *fields.scopeText &&
            UsagesOfScope(db, scope->code, usage.code) > 0)
            scope = nullptr;
        if (scope != nullptr) {
            Scope edited = *scope;
            edited.scope = *fields.scopeText;
            if (!Store(*db.ScopeDAO, *scope, edited))
                return false;
        } else {
            scope = NewScope(db, *fields.scopeText);
        }
    } else if (scope == nullptr) {
        // With no scope field and no scope row, the usage gets a new row reading UnknownScopeText.
        // An existing scope is kept as it is.
        scope = NewScope(db, UnknownScopeText);
    }
    // NewScope gives null when its save is refused, and nothing further is written then.
    if (scope == nullptr)
        return false;
    usage.scopeCode = scope->code;

    if (stored != nullptr)
        return Store(*db.UsageDAO, *stored, usage);
    return db.UsageDAO->SaveNewKept(std::make_unique<Usage>(usage)) != nullptr;
}

} // namespace

std::string ScopeWithoutExtentRefusal(int extentCode, const std::string &scopeText,
                                      const std::string &field)
{
    // A scope of only blanks counts as no scope: extent 0 and "  " give an empty refusal.
    if (extentCode != 0 || TrimText(scopeText).empty())
        return std::string();
    return field + ": an extent is needed for a scope; choose an extent or clear the scope";
}

bool SaveFirstUsage(EPSG_DB &db, const std::string &objectTable, int objectCode,
                    const UsageFields &fields, Extent **extent, Scope **scope)
{
    // Checked before any write, so a refusal leaves the database as it was.
    if (!ScopeWithoutExtentRefusal(fields.extentCode, fields.scopeText.value_or("")).empty())
        return false;
    const bool saved = fields.extentCode != 0
                           ? SaveUsageWithExtent(db, objectTable, objectCode, fields)
                           : DeleteUsagesWithoutExtent(db, objectTable, objectCode);
    if (!saved)
        return false;
    if (extent)
        *extent = db.ExtentDAO->GetExtentOfObject(objectTable, objectCode);
    if (scope)
        *scope = db.ScopeDAO->GetScopeOfObject(objectTable, objectCode);
    return true;
}

bool DeleteUnusedScopes(EPSG_DB &db, const std::vector<int> &scopes)
{
    // A code listed twice is deleted once: on its second pass Exists finds no row and the delete
    // is skipped.
    for (int scope : scopes)
        if (UsagesOfScope(db, scope, 0) == 0 && db.ScopeDAO->Exists(scope) &&
            !db.ScopeDAO->DeleteByCode(scope))
            return false;
    return true;
}

} // namespace Domain::EPSG
