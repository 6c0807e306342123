// The text that window captions end with to tell which EPSG database they work on.
#pragma once

#include <string>

namespace Domain::EPSG {
class EPSG_DB;
}

// Four blanks, then "(EPSG Ref DB version " + the dataset version + ")" for a reference
// database or "(USER DB)" for a user database ("(USER DB, read-only)" for one opened
// read-only); four blanks alone without a database.
std::string DBCaptionSuffix(const Domain::EPSG::EPSG_DB *database);
