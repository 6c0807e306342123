// What the database holds for one record, as one comparable text.
//
// A window that shows a record keeps this text from the moment it showed it; when the text read
// later differs, the record was changed meanwhile (by another window, an import, a copy), whatever
// the entity caches hold, since a save in one window changes the cached object that every window
// shares.
#pragma once

#include <string>
#include <vector>

namespace Domain::EPSG {

class EPSG_DB;

// The record's own row and the rows that belong to it (its usages and their scopes, an
// operation's parameter values and steps, an ensemble's members), every column with its exact
// stored value. Two texts differ exactly when one of those rows changed. Empty when the entity
// type has no table or the database cannot be read; a record that is missing gives a text of its
// own (no rows).
std::string StoredRecordText(EPSG_DB &db, int entityType, int code);

// Whether the record's own row is stored. Raises DB::SQLiteException when the database cannot be
// read; an entity type without a table counts as stored.
bool StoredRecordExists(EPSG_DB &db, int entityType, int code);

// The records that the stored rows of a record name (its own row, its usages, an operation's
// parameter values and steps, an ensemble's members) but that the database does not hold, each
// as its kind and code ("projection 35002"), in the order of the columns. Empty when every
// named record exists. Raises DB::SQLiteException when the database cannot be read.
std::vector<std::string> MissingReferences(EPSG_DB &db, int entityType, int code);

} // namespace Domain::EPSG
