/*
 * Recognises a CRS from a datum name and ellipsoid figures using the built-in summary table. The
 * constructor builds a map from stripped alias to stripped CRS name once. Identify strips the
 * given name and replaces it with its alias target if there is one. It then scans the summary rows
 * in table order and returns the first whose name and both figures agree.
 */
#include "Domain/EPSG/Identification/CRSIdentifier.h"

#include <cmath>

#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

constexpr double kAxisTolerance = 0.01;
constexpr double kFlatteningTolerance = 0.000001;
constexpr double kLooseFlatteningTolerance = 0.00001;

bool IsNewZealandName(const std::string &name) { return name == "NZMG" || name == "NewZealand"; }
bool IsNewZealandRow(const std::string &name) { return name == "NZGD2000" || name == "NZGD49"; }

} // namespace

CRSIdentifier::CRSIdentifier()
{
    // A later row with the same alias sets its value again.
    for (const CRS_Alias &row : CRSAliasTable)
        aliases[StripName(row.alias)] = StripName(row.coord_ref_sys_name);
}

std::string CRSIdentifier::StripName(const std::string &name)
{
    return ReplaceCharacters(name, CRSNameStripCharacters, "");
}

CRS_Summary CRSIdentifier::Identify(const std::string &name, double semi_major_axis,
                                    double inv_flattening, bool loose) const
{
    std::string wanted = StripName(name);
    // An alias that maps to an empty name is ignored, so the stripped name is searched as given.
    if (auto found = aliases.find(wanted); found != aliases.end() && !found->second.empty())
        wanted = found->second;
    const double flatteningTolerance = loose ? kLooseFlatteningTolerance : kFlatteningTolerance;
    for (const CRS_Summary &row : CRSSummaryTable) {
        const std::string rowName = StripName(row.coord_ref_sys_name);
        // Only the two stripped names "NZMG" and "NewZealand" get the cross-match, so either may
        // match whichever NZGD row comes first with agreeing figures.
        const bool nameMatches =
            wanted == rowName || (IsNewZealandName(wanted) && IsNewZealandRow(rowName));
        // A difference that is not a number fails both comparisons.
        if (nameMatches && std::fabs(semi_major_axis - row.semi_major_axis) <= kAxisTolerance &&
            std::fabs(inv_flattening - row.inv_flattening) <= flatteningTolerance)
            return row;
    }
    return CRS_Summary{};
}

} // namespace Domain::EPSG
