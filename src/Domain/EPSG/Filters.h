// Where-clauses for the data-access objects, as values.
//
// A filter carries a condition text and the values its "?" placeholders stand for. The
// condition holds only fixed column names, codes and placeholders; every text value travels
// separately and is bound to the prepared statement by the data-access object, so no user or
// file text is ever spliced into SQL. Filters are copied when passed; the derived classes only
// construct, so copying one as a Filter loses nothing.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace DB {
class SQLiteQuery;
}

namespace Domain::EPSG {

class Filter {
public:
    using Value = std::variant<int, double, std::string>;

    Filter() = default;
    Filter(std::string condition, bool prefixWhere = true);

    // "" when the condition is empty; " where " + condition when the prefix flag is set;
    // " " + condition otherwise (conditions that begin with a join and hold their own where).
    std::string GetWhereClause() const;
    const std::string &GetCondition() const { return m_condition; }
    bool GetPrefixWhere() const { return m_prefixWhere; }

    // Values of the condition's placeholders, in placeholder order.
    const std::vector<Value> &GetValues() const { return m_values; }
    // Binds the values to the next parameters of a prepared statement, in order.
    void BindValues(DB::SQLiteQuery &query) const;

protected:
    // For derived filters: the condition text and the values its placeholders take.
    void SetCondition(std::string condition) { m_condition = std::move(condition); }
    void SetPrefixWhere(bool prefixWhere) { m_prefixWhere = prefixWhere; }
    void AddValue(Value value) { m_values.push_back(std::move(value)); }

private:
    bool m_prefixWhere = true;
    std::string m_condition;
    std::vector<Value> m_values;
};

// All rows.
class NoFilter : public Filter {
public:
    NoFilter() = default;
};

// Rows whose integer column equals a code: column + " = " + code. The column is a fixed name
// chosen by the program, never a text from a user or a file.
class FilterFieldByCode : public Filter {
public:
    FilterFieldByCode(const std::string &column, int code);
};

} // namespace Domain::EPSG
