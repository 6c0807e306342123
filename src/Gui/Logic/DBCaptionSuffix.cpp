/*
 * Builds the caption suffix from the kind of database: a reference one shows its dataset version
 * through DBVersion, a user one whether it is read-only. A database of neither kind, or no
 * database, leaves only the four blanks.
 */
#include "Gui/Logic/DBCaptionSuffix.h"

#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/EPSG_DB.h"

std::string DBCaptionSuffix(const Domain::EPSG::EPSG_DB *database)
{
    std::string suffix = "    ";
    if (database == nullptr)
        return suffix;
    if (database->IsReference())
        suffix += "(EPSG Ref DB version " + Domain::DBVersion(database).VersionNumber + ")";
    else if (database->IsUser())
        suffix += database->IsReadOnly() ? "(USER DB, read-only)" : "(USER DB)";
    return suffix;
}
