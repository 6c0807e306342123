/*
 * Turns a filter's condition into the text that follows a select, and binds the filter's values to
 * a prepared statement.
 */
#include "Domain/EPSG/Filters.h"

#include "DB/SQLite.h"

namespace Domain::EPSG {

Filter::Filter(std::string condition, bool prefixWhere)
    : m_prefixWhere(prefixWhere), m_condition(std::move(condition))
{
}

std::string Filter::GetWhereClause() const
{
    if (m_condition.empty())
        return {};
    return (m_prefixWhere ? " where " : " ") + m_condition;
}

void Filter::BindValues(DB::SQLiteQuery &query) const
{
    for (const Value &value : m_values) {
        // Each value takes the next parameter in turn, so the values must be in the order of their
        // placeholders.
        if (const int *i = std::get_if<int>(&value))
            query.BindInt(*i);
        else if (const double *d = std::get_if<double>(&value))
            query.BindDouble(*d);
        else
            query.BindText(std::get<std::string>(value));
    }
}

FilterFieldByCode::FilterFieldByCode(const std::string &column, int code)
{
    // The code is part of the condition text, so this filter binds no values.
    SetCondition(column + " = " + std::to_string(code));
}

} // namespace Domain::EPSG
