/*
 * Turns the program's filter choices into SQL condition text plus the values for its "?"
 * placeholders. Each derived filter fills the base's condition, where flag and value list in its
 * constructor through the protected setters. Numbered kinds go through three switch tables, and a
 * kind a table doesn't know yields an empty condition, which GetWhereClause turns into no clause
 * at all. A data-access object appends GetWhereClause() to its query and then calls BindValues, so
 * the value order must match the placeholder order. CombinedFilter merges two filters' texts with
 * "and" and appends a's values, then b's.
 */
#include "Domain/EPSG/Database/Filters.h"

#include "DB/SQLite.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Entities/RecordRules.h"

namespace Domain::EPSG {

namespace {

// "coord_op_method_code in (a,b,...)" over one of the method-code lists.
std::string MethodCodeList(const std::vector<int> &codes)
{
    // Codes are written as integers in list order, separated by commas without blanks: {10, 20}
    // gives "coord_op_method_code in (10,20)".
    std::string text = "coord_op_method_code in (";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0)
            text += ",";
        text += std::to_string(codes[i]);
    }
    return text + ")";
}

// Maps a SimpleFilter kind to its fixed condition; kinds 5 and 8 share one text. A condition with
// a bare "or" keeps its meaning when combined, because Combine puts it in parentheses whenever it
// joins it to another non-empty condition.
std::string SimpleCondition(int kind)
{
    switch (kind) {
    case 1:
        return "lower(coord_ref_sys_kind) = 'geographic 2d' or lower(coord_ref_sys_kind) = "
               "'geographic 3d'";
    case 2:
        return "lower(coord_ref_sys_kind) = 'geographic 2d' ";
    case 3:
        return "lower(coord_ref_sys_kind) = 'geographic 3d'";
    case 4:
        return "lower(coord_ref_sys_kind) = 'projected'";
    case 5:
    case 8:
        return "lower(coord_ref_sys_kind) = 'vertical'";
    case 6:
        return "lower(coord_ref_sys_kind) = 'engineering'";
    case 7:
        // The second test is case-sensitive: the dataset writes the kind in lower case.
        return "lower(coord_ref_sys_kind) = 'geographic 2d' or coord_ref_sys_kind = 'projected'";
    case 9:
        return "lower(coord_ref_sys_kind) = 'compound'";
    case 10:
        return "lower(coord_op_type) = 'conversion'";
    case 11:
        return "lower(coord_op_type) = 'transformation'";
    case 12:
        return "lower(coord_op_type) = 'concatenated operation'";
    case 13:
        // Transformations and concatenated operations, with the geographic 3D to 2D
        // conversions (method 9659) that behave as transformations.
        return "lower(coord_op_type) = 'transformation' or lower(coord_op_type) = "
               "'concatenated operation' or coord_op_method_code = 9659";
    case 14:
        // Seismic bin grid transformations.
        return "(lower(coord_op_type) = 'transformation') and (coord_op_method_code=1049 or "
               "coord_op_method_code=9666)";
    case 15:
        return "((coord_op_method_code!=1049 and coord_op_method_code!=9666) or "
               "coord_op_method_code is null)";
    case 16:
        return MethodCodeList(GetSupportedMethodCodes());
    case 17:
        return MethodCodeList(GetSupportedProjectionMethodCodes());
    case 18:
        return MethodCodeList(GetSupportedTransformationMethodCodes());
    case 19:
        return MethodCodeList(GetConversionMethodCodes());
    case 20:
        return MethodCodeList(GetTransformationMethodCodes());
    case 21:
        return "lower(coord_sys_type) = 'cartesian' and dimension = 2";
    case 22:
        return "lower(coord_sys_type) = 'ellipsoidal' and dimension = 2";
    case 23:
        return "lower(coord_sys_type) = 'ellipsoidal' and dimension = 3";
    case 24:
        return "lower(coord_sys_type) = 'vertical' and dimension = 1";
    case 25:
        return "lower(datum_type) = 'geodetic'";
    case 26:
        return "lower(datum_type) = 'vertical'";
    case 27:
        return "lower(datum_type) = 'engineering'";
    case 28:
        return "lower(unit_of_meas_type) = 'length'";
    case 29:
        return "lower(unit_of_meas_type) = 'angle'";
    case 30:
        return "deprecated = 0";
    case 31:
        // The coordinate systems of an engineering CRS: a local grid or a seismic bin grid.
        return "lower(coord_sys_type) in ('cartesian', 'affine') and dimension = 2";
    default:
        // An empty condition: GetWhereClause returns "" and the query reads every row.
        return {};
    }
}

// Kinds for FilterCRS. Each choice of several kinds is a single "in" test rather than a chain of
// "or".
std::string CRSCondition(int kind)
{
    switch (kind) {
    case 1:
        return "lower(coord_ref_sys_kind) in ('geographic 2d','geographic 3d')";
    case 2:
        return "lower(coord_ref_sys_kind) = 'projected'";
    case 3:
        return "lower(coord_ref_sys_kind) in ('projected','geographic 2d')";
    case 4:
        return "lower(coord_ref_sys_kind) in ('projected','geographic 2d','geographic 3d')";
    case 5:
        return "lower(coord_ref_sys_kind) in ('projected','geographic 2d','geographic 3d', "
               "'geocentric')";
    case 6:
        return "lower(coord_ref_sys_kind) = 'vertical'";
    case 7:
        return "lower(coord_ref_sys_kind) = 'engineering'";
    default:
        return {};
    }
}

std::string CoordOpCondition(int kind)
{
    switch (kind) {
    case 1:
        return "lower(coord_op_type) = 'conversion'";
    case 2:
        return "lower(coord_op_type) = 'transformation'";
    case 3:
        // The pattern matches any type text that contains the word, not only one exact type text.
        return "lower(coord_op_type) like '%concatenated%'";
    default:
        return {};
    }
}

} // namespace

// The condition is moved in. prefixWhere false marks a condition that starts with a join and
// writes its own where.
Filter::Filter(std::string condition, bool prefixWhere)
    : m_prefixWhere(prefixWhere), m_condition(std::move(condition))
{
}

std::string Filter::GetWhereClause() const
{
    if (m_condition.empty())
        return {};
    // The leading blank lets the result be appended straight after a table name, as in "select *
    // from t" followed by the clause.
    return (m_prefixWhere ? " where " : " ") + m_condition;
}

// Each value binds as the alternative it holds. The last branch can only be the string, since the
// variant has three alternatives. Binding follows GetValues order, which must match the order of
// the placeholders in the condition.
void Filter::BindValues(DB::SQLiteQuery &query) const
{
    for (const Value &value : m_values) {
        if (const int *i = std::get_if<int>(&value))
            query.BindInt(*i);
        else if (const double *d = std::get_if<double>(&value))
            query.BindDouble(*d);
        else
            query.BindText(std::get<std::string>(value));
    }
}

void Filter::SetNameOrCodeSearch(const std::string &nameColumn, const std::string &codeColumn,
                                 const std::string &text)
{
    // The code column is compared as its decimal text, so a part of a code finds it. The text
    // is matched as typed: "%", "_" and the escape character itself stand for themselves.
    SetCondition("(" + nameColumn + " like ? escape '\\' or cast(" + codeColumn +
                 " as text) like ? escape '\\')");
    // Each backslash, percent sign or underscore gets a backslash in front, the escape character
    // the condition names: "a_b%" becomes "a\_b\%".
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    // Wrapping in "%" makes a containment test: "a_b%" gives "%a\_b\%%". Empty text gives "%%",
    // which matches every non-null name or code text.
    const std::string pattern = "%" + escaped + "%";
    // The condition has two placeholders, so the same pattern is bound twice: first for the name,
    // then for the code.
    AddValue(pattern);
    AddValue(pattern);
}

FilterFieldByCode::FilterFieldByCode(const std::string &column, int code)
{
    // The code is formatted into the text, not bound, so this filter adds no values.
    SetCondition(column + " = " + std::to_string(code));
}

FilterFieldByString::FilterFieldByString(const std::string &column, const std::string &text)
{
    SetCondition(column + " = ?");
    AddValue(text);
}

SimpleFilter::SimpleFilter(int kind) { SetCondition(SimpleCondition(kind)); }

FilterMeasureUnits::FilterMeasureUnits(Kind kind)
{
    const bool length = kind == Length;
    // The kind picks both the type test (28 length, 29 angle) and the code that the unit's target
    // must itself convert to. For Length the text reads "(lower(unit_of_meas_type) = 'length') and
    // target_uom_code in (select uom_code ... where target_uom_code = 9001)".
    SetCondition("(" + SimpleCondition(length ? 28 : 29) +
                 ") and target_uom_code in (select uom_code from epsg_unitofmeasure where "
                 "target_uom_code = " + std::string(length ? "9001" : "9101") + ")");
}

FilterUnitKinds::FilterUnitKinds(const UnitKinds &kinds, int keepCode)
{
    // One "?" per entry of kinds.types, each bound to that type's name: two types give "in (?, ?)"
    // and two values, in that order.
    std::string types;
    for (const int type : kinds.types) {
        types += types.empty() ? "?" : ", ?";
        AddValue(GetUOMTypeName(type));
    }
    std::string rates;
    // The rate base units are integers written into the text. They shut out a unit that is a rate
    // or that converts to one.
    for (const int base : RateBaseUnits)
        rates += (rates.empty() ? "" : ", ") + std::to_string(base);
    // The final alternative skips the type and rate tests, so alsoCode and keepCode are listed
    // whatever their type. With two types, rates {r1, r2}, alsoCode 5 and keepCode 7, the text is
    // "((lower(unit_of_meas_type) in (?, ?) and uom_code not in (r1, r2) and target_uom_code not
    // in (r1, r2)) or uom_code in (5, 7))".
    SetCondition("((lower(unit_of_meas_type) in (" + types + ") and uom_code not in (" + rates +
                 ") and target_uom_code not in (" + rates + ")) or uom_code in (" +
                 std::to_string(kinds.alsoCode) + ", " + std::to_string(keepCode) + "))");
}

FilterCRS::FilterCRS(int kind) { SetCondition(CRSCondition(kind)); }

FilterCoordOp::FilterCoordOp(int kind) { SetCondition(CoordOpCondition(kind)); }

FilterCRSByArea::FilterCRSByArea(int areaCode)
{
    SetCondition("area_of_use_code = " + std::to_string(areaCode));
}

FilterCoordOpByArea::FilterCoordOpByArea(int areaCode)
{
    SetCondition("area_of_use_code = " + std::to_string(areaCode));
}

FilterCRSByExtent::FilterCRSByExtent(int extentCode)
{
    // Without the where prefix, GetWhereClause gives " join epsg_usage ...", so the join sits
    // between the table name and its own where.
    SetPrefixWhere(false);
    SetCondition("join epsg_usage on (coord_ref_sys_code = epsg_usage.object_code) where "
                 "extent_code = " +
                 std::to_string(extentCode) +
                 " and epsg_usage.object_table_name = 'epsg_coordinatereferencesystem'");
}

FilterCoordOpByExtent::FilterCoordOpByExtent(int extentCode)
{
    SetPrefixWhere(false);
    // The same join as FilterCRSByExtent, keyed on the operation code and limited to usages whose
    // object table is the operation table.
    SetCondition("join epsg_usage on (coord_op_code = epsg_usage.object_code) where "
                 "extent_code = " +
                 std::to_string(extentCode) +
                 " and epsg_usage.object_table_name = 'epsg_coordoperation'");
}

FilterByExactCoordOpName::FilterByExactCoordOpName(const std::string &name)
{
    SetCondition("coord_op_name = ?");
    AddValue(name);
}

FilterByExactCRSName::FilterByExactCRSName(const std::string &name)
{
    SetCondition("coord_ref_sys_name = ?");
    AddValue(name);
}

FilterByPartialCRSNameOrCode::FilterByPartialCRSNameOrCode(const std::string &text)
{
    // The four partial-search filters share SetNameOrCodeSearch and differ only in their name and
    // code columns.
    SetNameOrCodeSearch("coord_ref_sys_name", "coord_ref_sys_code", text);
}

FilterByPartialCoordOpNameOrCode::FilterByPartialCoordOpNameOrCode(const std::string &text)
{
    SetNameOrCodeSearch("coord_op_name", "coord_op_code", text);
}

FilterByPartialAreaNameOrCode::FilterByPartialAreaNameOrCode(const std::string &text)
{
    SetNameOrCodeSearch("area_name", "area_code", text);
}

FilterByPartialExtentNameOrCode::FilterByPartialExtentNameOrCode(const std::string &text)
{
    SetNameOrCodeSearch("extent_name", "extent_code", text);
}

CombinedFilter::CombinedFilter(const Filter &a, const Filter &b) { Combine(a, b); }

CombinedFilter::CombinedFilter(const Filter &a, const Filter &b, const Filter &c,
                               const Filter &d)
{
    // Each pair is combined first. Four non-empty conditions with the where prefix give "((a) and
    // (b)) and ((c) and (d))", with values in the order a, b, c, d.
    Combine(CombinedFilter(a, b), CombinedFilter(c, d));
}

void CombinedFilter::Combine(const Filter &a, const Filter &b)
{
    // The result takes a's where flag, so a join filter passed as a keeps its " join ..." form.
    SetPrefixWhere(a.GetPrefixWhere());
    const std::string &ca = a.GetCondition();
    const std::string &cb = b.GetCondition();
    // An empty side passes the other through without parentheses: combining with NoFilter leaves
    // the condition text unchanged.
    if (ca.empty())
        SetCondition(cb);
    else if (cb.empty())
        SetCondition(ca);
    else if (a.GetPrefixWhere())
        SetCondition("(" + ca + ") and (" + cb + ")");
    else
        // A join condition ends with a quoted table name: no blank is needed before "and".
        SetCondition(ca + "and (" + cb + ")");
    // Placeholders appear in the order a, b; so do their values.
    for (const Value &value : a.GetValues())
        AddValue(value);
    // Only b's values are appended; b's where flag plays no part.
    for (const Value &value : b.GetValues())
        AddValue(value);
}

} // namespace Domain::EPSG
