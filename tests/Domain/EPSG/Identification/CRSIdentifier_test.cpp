/*
 * Checks that CRSIdentifier::Identify turns a name and two ellipsoid figures into a
 * CRSSummaryTable row, reaching names directly, through CRSAliasTable and through
 * CRSIdentifier::StripName. When nothing matches, it must return a summary with code 0 and every
 * text field empty. The table of cases pins the matching rules: spaces and punctuation are ignored
 * but case is not, and the figures must agree within a strict tolerance or, when asked, a looser
 * one. Further tests pin the whole row a match returns, and the size, order and uniqueness of both
 * tables.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Domain/EPSG/Identification/CRSIdentifier.h"
#include "Domain/EPSG/Identification/CRSTables.h"

using Domain::EPSG::CRS_Summary;
using Domain::EPSG::CRSAliasTable;
using Domain::EPSG::CRSIdentifier;
using Domain::EPSG::CRSSummaryTable;

namespace {

struct Figures {
    double a, invf;
};
// Some of these ellipsoids serve several datums: kGRS80 serves ETRS89, ITRF2014, NZMG and
// Mauritania 99, and it differs from kWGS84 only in invf, by 0.000001462.
constexpr Figures kWGS84{6378137.0, 298.257223563};
constexpr Figures kGRS80{6378137.0, 298.257222101};
constexpr Figures kIntl1924{6378388.0, 297.0};
constexpr Figures kKrassowsky{6378245.0, 298.3};
constexpr Figures kClarke1866{6378206.4, 294.978698213898};
constexpr Figures kAiry{6377563.396, 299.3249646};
constexpr Figures kRGS{6378249.145, 293.465};

} // namespace

TEST(CRSIdentifier, IdentifiesByNameAliasAndFigures)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        Figures figures;
        // true asks Identify for the looser figure tolerance; a code of 0 means no row is
        // expected.
        bool loose;
        int code;
    };
    // The cases bound the tolerances: a first figure 0.01 off still matches, but 0.02 off does
    // not. An invf 0.000002 off fails the strict check, while NAD83 at 0.000002101 off passes only
    // when loose. NaN in either figure never matches, loose or not.
    const Case cases[] = {
        {"WGS 84", kWGS84, false, 4326},
        {"ETRS89", kGRS80, false, 4258},
        {"ETRS 89", kGRS80, false, 4258},
        {"ETRS_89", kGRS80, false, 4258},
        {"E-T-R-S 89", kGRS80, false, 4258},
        {"ED50", kIntl1924, false, 4230},
        {"ED 50", kIntl1924, false, 4230},
        {"Pulkovo 42", kKrassowsky, false, 4284},       // alias of "Pulkovo 1942"
        {"Camacupa", kRGS, false, 4220},                // alias of another form
        {"Jamaica 1969", kClarke1866, false, 4242},     // alias of "JAD69"
        {"Mauritania 99", kGRS80, false, 4702},         // alias row written twice
        {"NAD83", {6378137.0, 298.25722}, true, 4269},  // within the loose tolerance
        {"NAD83", {6378137.0, 298.25722}, false, 0},    // 0.000002101 off: not strict
        {"New Zealand", kIntl1924, false, 4272},        // passes "NZGD2000" by name only
        {"NZMG", kGRS80, false, 4167},
        {"NewZealand", kIntl1924, false, 4272},
        {"wgs 84", kWGS84, false, 0},                   // case counts
        {"WGS 84", {6378137.02, 298.257223563}, false, 0},
        {"WGS 84", {6378137.01, 298.257223563}, false, 4326},
        {"WGS 84", {6378137.0, 298.257225563}, false, 0},
        {"WGS 84", {nan, 298.257223563}, false, 0},
        {"WGS 84", {6378137.0, nan}, true, 0},
        {"", kWGS84, false, 0},
        {" /\\-_'", kWGS84, false, 0},
        {"Hong Kong 1963", {6378293.645, 294.260676369261}, false, 0}, // row holds feet
        {"Hong Kong 63", {20926348.0, 294.260676369261}, false, 4738},
        {"Belge 50", kIntl1924, false, 0},              // alias of a name no row carries
        {"OSGB36", kAiry, false, 4277},
        {"OSGB 36", kAiry, false, 4277},
        {"OSGB 1936", kAiry, false, 0},
        {"NSIDC Authalic Sphere", {6371228.0, 0.0}, false, 10346},
    };
    const CRSIdentifier identifier;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CRS_Summary found = identifier.Identify(c.name, c.figures.a, c.figures.invf, c.loose);
        EXPECT_EQ(found.coord_ref_sys_code, c.code);
        // A miss must leave the text fields empty as well as the code.
        if (c.code == 0) {
            EXPECT_EQ(found.coord_ref_sys_name, "");
            EXPECT_EQ(found.datum_name, "");
            EXPECT_EQ(found.ellipsoid_name, "");
            EXPECT_EQ(found.publication_date, "");
            EXPECT_EQ(found.realization_epoch, "");
        }
    }
}

// A match also carries the row's other columns: the datum and ellipsoid codes, the publication
// date and the frame reference epoch.
TEST(CRSIdentifier, ResultIsTheWholeRow)
{
    const CRSIdentifier identifier;
    const CRS_Summary wgs84 = identifier.Identify("WGS 84", kWGS84.a, kWGS84.invf, false);
    EXPECT_EQ(wgs84.coord_ref_sys_name, "WGS 84");
    EXPECT_EQ(wgs84.datum_code, 6326);
    EXPECT_EQ(wgs84.datum_name, "World Geodetic System 1984 ensemble");
    EXPECT_EQ(wgs84.ellipsoid_code, 7030);
    EXPECT_EQ(wgs84.ellipsoid_name, "WGS 84");

    const CRS_Summary itrf = identifier.Identify("ITRF2014", kGRS80.a, kGRS80.invf, false);
    EXPECT_EQ(itrf.coord_ref_sys_code, 9000);
    EXPECT_EQ(itrf.datum_code, 1165);
    EXPECT_EQ(itrf.publication_date, "2016-01-22");
    EXPECT_EQ(itrf.frame_reference_epoch, 2010.0);

    const CRS_Summary ed50 = identifier.Identify("ED50", kIntl1924.a, kIntl1924.invf, false);
    EXPECT_EQ(ed50.datum_code, 6230);
    EXPECT_EQ(ed50.datum_name, "European Datum 1950");
    EXPECT_EQ(ed50.ellipsoid_code, 7022);
    EXPECT_EQ(ed50.ellipsoid_name, "International 1924");
}

TEST(CRSTables, Contents)
{
    // The row count is pinned, so adding or removing a row means changing this figure.
    ASSERT_EQ(CRSSummaryTable.size(), 606u);
    EXPECT_EQ(CRSSummaryTable.front().coord_ref_sys_code, 4258);
    EXPECT_EQ(CRSSummaryTable[1].coord_ref_sys_code, 4326);
    EXPECT_EQ(CRSSummaryTable[10].coord_ref_sys_code, 63266412);
    EXPECT_EQ(CRSSummaryTable[10].coord_ref_sys_name, "WGS 84 (HDMS)");
    EXPECT_EQ(CRSSummaryTable.back().coord_ref_sys_code, 4753);
    EXPECT_EQ(CRSSummaryTable.back().coord_ref_sys_name, "fk89");

    // Names the system fixes where the dataset has moved on.
    std::set<std::string> stripped;
    for (const CRS_Summary &row : CRSSummaryTable) {
        // No two rows may reduce to the same stripped name, or a stripped name would no longer
        // pick out exactly one row.
        EXPECT_TRUE(stripped.insert(CRSIdentifier::StripName(row.coord_ref_sys_name)).second)
            << row.coord_ref_sys_name;
        EXPECT_EQ(row.realization_epoch, "");
        if (row.coord_ref_sys_code == 4151) {
            EXPECT_EQ(row.coord_ref_sys_name, "CHTRS95");
        } else if (row.coord_ref_sys_code == 6668) {
            EXPECT_EQ(row.coord_ref_sys_name, "JGD2011");
        } else if (row.coord_ref_sys_code == 4194) {
            EXPECT_EQ(row.coord_ref_sys_name, "Qornoq 1927");
        } else if (row.coord_ref_sys_code == 10346) {
            // The sphere row stores 0.0 here, and the identification case with figures {6371228.0,
            // 0.0} matches it exactly.
            EXPECT_EQ(row.inv_flattening, 0.0);
        }
        if (row.coord_ref_sys_code == 4243) {
            EXPECT_EQ(row.semi_major_axis, 20922931.8);
            EXPECT_EQ(row.inv_flattening, 300.801725543362);
        }
        if (row.coord_ref_sys_code == 10791) {
            EXPECT_EQ(row.publication_date, "March 2011");
        }
    }
    // From index 11 on, rows are in strict byte order of name, which puts lowercase "fk89" last,
    // since lowercase letters sort after capitals. The first eleven rows, ending with "WGS 84
    // (HDMS)", stand outside that order.
    for (std::size_t i = 12; i < CRSSummaryTable.size(); ++i)
        EXPECT_LT(CRSSummaryTable[i - 1].coord_ref_sys_name, CRSSummaryTable[i].coord_ref_sys_name);

    // The alias "OSGB 36" of "OSGB 1936" is left out: it would hide the row "OSGB36".
    EXPECT_EQ(CRSAliasTable.size(), 189u);
    // With no alias naming "OSGB 1936", that name finds nothing, while "OSGB 36" strips to
    // "OSGB36" and reaches 4277 through the row itself.
    for (const auto &alias : CRSAliasTable)
        EXPECT_NE(alias.coord_ref_sys_name, "OSGB 1936");
    EXPECT_EQ(CRSAliasTable.front().alias, "Abidjan 87");
    EXPECT_EQ(CRSAliasTable.back().alias, "Jamaica 2001");
}
