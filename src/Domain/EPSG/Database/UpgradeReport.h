// What the upgrade of an older user database did: which file, from which layout, where its
// backup is, how many records of each kind were read from the old file and written to the new
// one, and every record (or part of one) that was not carried over, with the reason.
//
// The database fills it while it opens the file (EPSG_DB::GetUpgradeReport); the start-up shows
// it once in a message, and the same list is kept in a text file beside the backup.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Domain::EPSG {

// One kind of record of the old file.
struct UpgradeRecordCount {
    std::string kind;  // in words, e.g. "coordinate reference systems"
    std::string table; // the table read in the old file
    int read = 0;      // rows read from the old file
    int written = 0;   // records in the upgraded file
};

// A record of the old file, or a part of it, that the upgraded file does not hold.
struct UpgradeLeftRecord {
    std::string table; // the table of the old file
    int code = 0;
    std::string name;
    std::string reason;
};

struct UpgradeReport {
    bool upgraded = false; // false: the file was opened as it was (nothing else is set)
    std::string path;
    int fromVersion = 0; // the file's user_version before the upgrade
    int fromDataModel = 0;
    int toVersion = 0;
    std::string backupPath; // the byte copy of the old file; empty when none was made
    std::string listPath;   // the text file with this report; empty when none was written
    std::string listError;  // why the text file could not be written
    std::vector<UpgradeRecordCount> counts;
    std::vector<UpgradeLeftRecord> notCarried;
    // Areas of use whose remarks, information source, change id or polygon file stay in the
    // backup only; the reason names those fields.
    std::vector<UpgradeLeftRecord> droppedAreaFields;

    // The layout of the old file in words.
    std::string DescribeOldLayout() const;
    // The message after the upgrade; at most `maxListed` records of each list are named (the
    // text file names all of them).
    std::string Describe(std::size_t maxListed = 12) const;
    // The content of the text file beside the backup: the message with every record named.
    std::string ListText() const;
};

} // namespace Domain::EPSG
