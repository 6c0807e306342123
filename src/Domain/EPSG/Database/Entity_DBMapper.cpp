/*
 * Shared column readers and binders for the row mappers, plus the metadata column group. Each
 * typed reader starts from a default and returns it when the result leaves the value unset. Dates
 * travel as text: they are parsed when read and formatted when bound. ReadMetaData, BindMetaData
 * and GetMetaDataUpdateSQL must keep the same column order, so that an update's placeholders line
 * up with the values bound for them.
 */
#include "Domain/EPSG/Database/Entity_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

DBMapper::DBMapper(DB::SQLite *connection, int dataModel)
    : m_connection(connection), m_dataModel(dataModel)
{
}

DBMapper::~DBMapper() = default;

int DBMapper::ReadIntColumn(const DB::SQLiteResult &result, int column)
{
    // Starting at 0 keeps the result defined even when ReadInt sets nothing; the readers below
    // follow the same pattern with 0.0, empty text and false.
    int value = 0;
    result.ReadInt(column, value);
    return value;
}

double DBMapper::ReadDoubleColumn(const DB::SQLiteResult &result, int column)
{
    double value = 0.0;
    result.ReadDouble(column, value);
    return value;
}

std::string DBMapper::ReadTextColumn(const DB::SQLiteResult &result, int column)
{
    std::string value;
    result.ReadString(column, value);
    return value;
}

bool DBMapper::ReadFlagColumn(const DB::SQLiteResult &result, int column)
{
    bool value = false;
    result.ReadBool(column, value);
    return value;
}

DateTime DBMapper::ReadDateColumn(const DB::SQLiteResult &result, int column)
{
    const std::string text = ReadTextColumn(result, column);
    DateTime date = 0.0;
    // The date reader of the entity model ("2019-3-7" as well as "2019-03-07"). A damaged date
    // must not stop a whole list from loading: it reads as the zero date.
    if (!text.empty() && TryParseDateText(text, date))
        return date;
    return 0.0;
}

void DBMapper::BindDate(DB::SQLiteQuery &query, DateTime date)
{
    query.BindText(FormatDateText(date));
}

void DBMapper::ReadMetaData(const DB::SQLiteResult &result, EntityMetaData &metadata,
                            int firstColumn, bool withRemarks)
{
    // Example: firstColumn 5 with remarks reads columns 5 to 10, with deprecated at 10; without
    // remarks it reads 5 to 9. The last read takes no increment because nothing follows it.
    int column = firstColumn;
    if (withRemarks)
        metadata.remarks = ReadTextColumn(result, column++);
    metadata.informationSource = ReadTextColumn(result, column++);
    metadata.dataSource = ReadTextColumn(result, column++);
    metadata.revisionDate = ReadDateColumn(result, column++);
    metadata.changeId = ReadTextColumn(result, column++);
    metadata.deprecated = ReadFlagColumn(result, column);
}

void DBMapper::BindMetaData(DB::SQLiteQuery &query, const EntityMetaData &metadata,
                            bool withRemarks)
{
    if (withRemarks)
        query.BindText(metadata.remarks);
    query.BindText(metadata.informationSource);
    query.BindText(metadata.dataSource);
    BindDate(query, metadata.revisionDate);
    query.BindText(metadata.changeId);
    query.BindBool(metadata.deprecated);
}

std::string DBMapper::GetMetaDataUpdateSQL(bool withRemarks, bool last)
{
    std::string sql;
    if (withRemarks)
        sql += "remarks = ?, ";
    sql += "information_source = ?, data_source = ?, revision_date = ?, change_id = ?, "
           "deprecated = ? ";
    // With last false the text ends in "deprecated = ? ," so the caller can append more
    // assignments; with last true a where clause can follow directly.
    if (!last)
        sql += ",";
    return sql;
}

} // namespace Domain::EPSG
