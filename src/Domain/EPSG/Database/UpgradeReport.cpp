/*
 * Builds the upgrade report as text for the start-up message and for the list file kept beside the
 * backup. Describe puts together the file, the old and new layouts, the backup, the counts per
 * kind and the records left behind. RecordLines caps each record list at maxListed entries.
 * ListText reuses Describe on a copy with no limit and with no note about the list file.
 */
#include "Domain/EPSG/Database/UpgradeReport.h"

namespace Domain::EPSG {

namespace {

std::string RecordLine(const UpgradeLeftRecord &record)
{
    // Example: a record with table epsg_datum, code 5, name "X" and reason R gives the line: four
    // spaces, then epsg_datum 5 "X": R, then a newline. The quoted name is left out when the name
    // is empty.
    std::string line = "    " + record.table + " " + std::to_string(record.code);
    if (!record.name.empty())
        line += " \"" + record.name + "\"";
    return line + ": " + record.reason + "\n";
}

std::string RecordLines(const std::vector<UpgradeLeftRecord> &records, std::size_t maxListed)
{
    std::string text;
    for (std::size_t i = 0; i < records.size() && i < maxListed; ++i)
        text += RecordLine(records[i]);
    // Example: 15 records with maxListed 12 give 12 lines and then "... and 3 more".
    if (records.size() > maxListed)
        text += "    ... and " + std::to_string(records.size() - maxListed) + " more\n";
    return text;
}

} // namespace

std::string UpgradeReport::DescribeOldLayout() const
{
    const std::string version = " (user_version " + std::to_string(fromVersion) + ")";
    // Data model 0 is worded as the dataset 9 layout; any other value is worded as the dataset 10
    // layout.
    if (fromDataModel == 0)
        return "the layout of EPSG dataset version 9, with areas of use" + version;
    return "the layout of EPSG dataset version 10, without the datum anchor epoch" + version;
}

std::string UpgradeReport::Describe(std::size_t maxListed) const
{
    // A file that was opened as it was gets no message at all.
    if (!upgraded)
        return {};
    std::string text = "The user database\n\n    " + path + "\n\nwas upgraded from " +
                       DescribeOldLayout() + " to the layout of this release (user_version " +
                       std::to_string(toVersion) + ").\n\n";
    if (!backupPath.empty())
        text += "The file as it was before is kept in the backup\n\n    " + backupPath + "\n\n";
    else
        text += "Every record stayed in place; no backup was needed.\n\n";

    text += "Records carried over (written of read):\n";
    for (const UpgradeRecordCount &count : counts)
        text += "    " + count.kind + ": " + std::to_string(count.written) + " of " +
                std::to_string(count.read) + "\n";

    if (notCarried.empty()) {
        text += "\nEvery record was carried over.\n";
    } else {
        text += "\nNot carried over (" + std::to_string(notCarried.size()) +
                "; the backup still holds them):\n" + RecordLines(notCarried, maxListed);
    }

    // The note on dropped area fields is written only for an upgrade from data model 0.
    if (fromDataModel == 0) {
        text += "\nThe areas of use became extents with their names, descriptions, bounds, "
                "country codes and deprecation. Their remarks, information sources, data "
                "sources, revision dates, change ids and polygon files were not carried over "
                "(the extents carry the data source \"USER\" and the date of the upgrade); "
                "they stay in the backup.\n";
        if (!droppedAreaFields.empty())
            text += "Areas of use with such fields:\n" + RecordLines(droppedAreaFields, maxListed);
    }

    // A list path wins over a list error; when both are empty, neither line is written.
    if (!listPath.empty())
        text += "\nThe full list is kept in\n\n    " + listPath + "\n";
    else if (!listError.empty())
        text += "\nThe list could not be written beside the backup: " + listError + "\n";
    return text;
}

std::string UpgradeReport::ListText() const
{
    // Works on a copy so that the report itself keeps its list path and error.
    UpgradeReport full = *this;
    // The file names itself only as the place it stands.
    full.listPath.clear();
    full.listError.clear();
    // The largest size_t lifts the limit, so every record is named and no "... more" line appears.
    return full.Describe(static_cast<std::size_t>(-1));
}

} // namespace Domain::EPSG
