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

struct UnitKinds;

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
    // "(name like ? or code like ?)", both bound to "%" + text + "%".
    void SetNameOrCodeSearch(const std::string &nameColumn, const std::string &codeColumn,
                             const std::string &text);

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

// Rows whose text column equals a text exactly: column + " = ?", the text bound.
class FilterFieldByString : public Filter {
public:
    FilterFieldByString(const std::string &column, const std::string &text);
};

// The fixed selections of the entity pickers and search windows, by kind number:
// 1-9 CRS kinds, 10-20 operation types and method lists, 21-24 coordinate-system types,
// 25-27 datum types, 28-29 unit types, 30 rows not deprecated, 31 the coordinate systems of an
// engineering CRS (Cartesian or affine, 2 dimensions). Any other kind: all rows.
class SimpleFilter : public Filter {
public:
    explicit SimpleFilter(int kind);
};

// The units a coordinate, a height, a distance or an azimuth is written in: the length or the
// angle units that convert, directly or through the unit they name, to the metre or the radian.
// The dataset gives rates the type of what changes (metres per year is a "length", arc-seconds per
// year an "angle"), but they convert to a unit per second: they are left out.
class FilterMeasureUnits : public Filter {
public:
    enum Kind { Length, Angle };
    explicit FilterMeasureUnits(Kind kind);
};

// The units a value of `kinds` takes (UnitKinds::Admits: its types, no rate, and its one unit
// beside them), and the unit `keepCode` whatever it is: a record's stored unit stays in its list,
// so that it is shown, and refused on save, rather than changed unseen.
class FilterUnitKinds : public Filter {
public:
    FilterUnitKinds(const UnitKinds &kinds, int keepCode);
};

// Kinds of CRS for the CRS pickers: 1 geographic, 2 projected, 3 projected or geographic 2D,
// 4 projected or geographic, 5 as 4 and geocentric, 6 vertical, 7 engineering; else all rows.
class FilterCRS : public Filter {
public:
    explicit FilterCRS(int kind);
};

// Operation types: 1 conversions, 2 transformations, 3 concatenated operations; else all rows.
class FilterCoordOp : public Filter {
public:
    explicit FilterCoordOp(int kind);
};

// Rows of a version 9 database whose area of use is the given area.
class FilterCRSByArea : public Filter {
public:
    explicit FilterCRSByArea(int areaCode);
};
class FilterCoordOpByArea : public Filter {
public:
    explicit FilterCoordOpByArea(int areaCode);
};

// Rows of a version 10 database that have a usage on the given extent. The condition is a join
// that brings its own where, so it must come first when combined; the result has one row per
// usage on that extent.
class FilterCRSByExtent : public Filter {
public:
    explicit FilterCRSByExtent(int extentCode);
};
class FilterCoordOpByExtent : public Filter {
public:
    explicit FilterCoordOpByExtent(int extentCode);
};

// Exact names, as typed: the name is bound, so quotes and wildcards are plain characters.
class FilterByExactCoordOpName : public Filter {
public:
    explicit FilterByExactCoordOpName(const std::string &name);
};
class FilterByExactCRSName : public Filter {
public:
    explicit FilterByExactCRSName(const std::string &name);
};

// Searches: the name contains the text, or the code's decimal text contains it ("43" finds
// 4326 and 2343). The text is bound as a value, so quotes in it are plain characters; "%" and
// "_" typed by the user keep their LIKE meaning ("UTM%31N" finds "WGS 84 / UTM zone 31N", and
// "%" alone finds every row).
class FilterByPartialCRSNameOrCode : public Filter {
public:
    explicit FilterByPartialCRSNameOrCode(const std::string &text);
};
class FilterByPartialCoordOpNameOrCode : public Filter {
public:
    explicit FilterByPartialCoordOpNameOrCode(const std::string &text);
};
class FilterByPartialAreaNameOrCode : public Filter {
public:
    explicit FilterByPartialAreaNameOrCode(const std::string &text);
};
class FilterByPartialExtentNameOrCode : public Filter {
public:
    explicit FilterByPartialExtentNameOrCode(const std::string &text);
};

// The conjunction of filters; the values follow the conditions in order. The where flag comes
// from the first filter, so a join filter must be passed first.
class CombinedFilter : public Filter {
public:
    CombinedFilter(const Filter &a, const Filter &b);
    // (a and b) and (c and d).
    CombinedFilter(const Filter &a, const Filter &b, const Filter &c, const Filter &d);

private:
    void Combine(const Filter &a, const Filter &b);
};

} // namespace Domain::EPSG
