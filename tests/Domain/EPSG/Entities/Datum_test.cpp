// Datums, ensemble members, extents, scopes and usages.
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/DatumEnsembleMember.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/Usage.h"

#include <gtest/gtest.h>

using namespace Domain::EPSG;

namespace {

// Only the type is set, so each case starts from the defaults that TypeTestsAndCompleteness checks
// at its end.
Datum MakeDatum(int type) {
    Datum datum;
    datum.type = type;
    return datum;
}

} // namespace

TEST(Datum, EpochText) {
    // complete is the text expected from GetEpochText(true); asStored is the text expected from
    // GetEpochText(false).
    struct Case {
        const char *name;
        const char *publicationDate;
        const char *realizationEpoch;
        const char *complete;
        const char *asStored;
    };
    // publicationDate is used when it is not empty, otherwise realizationEpoch. Completion pads a
    // four-character year with "-01-01" and a seven-character year-month with "-01". "2011-5" has
    // neither length, so it comes back unchanged, and with both texts empty the result is empty.
    const Case cases[] = {
        {"year only", "", "1984", "1984-01-01", "1984"},
        {"year and month", "2011-05", "", "2011-05-01", "2011-05"},
        {"full date", "2011-05-17", "1990", "2011-05-17", "2011-05-17"},
        {"odd length", "2011-5", "", "2011-5", "2011-5"},
        {"nothing", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Datum datum = MakeDatum(dtGeodetic);
        datum.publicationDate = c.publicationDate;
        datum.realizationEpoch = c.realizationEpoch;
        EXPECT_EQ(datum.GetEpochText(true), c.complete);
        EXPECT_EQ(datum.GetEpochText(false), c.asStored);
    }

    // For a dynamic datum the text comes from frameReferenceEpoch, whatever the completion flag
    // says. A whole year is written without a fraction, so 2010.0 gives "2010".
    Datum dynamic = MakeDatum(dtDynamicGeodetic);
    dynamic.publicationDate = "2011-05"; // not looked at for a dynamic datum
    dynamic.frameReferenceEpoch = 2010.5;
    EXPECT_EQ(dynamic.GetEpochText(true), "2010.5");
    EXPECT_EQ(dynamic.GetEpochText(false), "2010.5");
    dynamic.frameReferenceEpoch = 2010.0;
    EXPECT_EQ(dynamic.GetEpochText(true), "2010");
}

TEST(Datum, SettingTheEpochDependsOnTheType) {
    Datum dynamic = MakeDatum(dtDynamicGeodetic);
    // For a dynamic datum, a numeric text is parsed into frameReferenceEpoch and publicationDate
    // stays empty. Text that is no number, including "NAN", resets the epoch to 0.0.
    dynamic.SetEpochText("2010.5");
    EXPECT_EQ(dynamic.frameReferenceEpoch, 2010.5);
    EXPECT_EQ(dynamic.publicationDate, "");
    dynamic.SetEpochText("soon");
    EXPECT_EQ(dynamic.frameReferenceEpoch, 0.0);
    dynamic.SetEpochText("NAN"); // read as a number word, but no epoch
    EXPECT_EQ(dynamic.frameReferenceEpoch, 0.0);
    dynamic.SetFrameReferenceEpoch(2015.25);
    EXPECT_EQ(dynamic.frameReferenceEpoch, 2015.25);

    Datum vertical = MakeDatum(dtVertical);
    // For any other type, the text is kept as publicationDate exactly as given.
    // SetFrameReferenceEpoch also writes its value there as text, so 2005.0 becomes "2005", while
    // frameReferenceEpoch stays 0.0.
    vertical.SetEpochText("2010.5");
    EXPECT_EQ(vertical.publicationDate, "2010.5");
    EXPECT_EQ(vertical.frameReferenceEpoch, 0.0);
    vertical.SetFrameReferenceEpoch(2005.0);
    EXPECT_EQ(vertical.publicationDate, "2005");
    EXPECT_EQ(vertical.realizationEpoch, ""); // never written
}

TEST(Datum, TypeTestsAndCompleteness) {
    struct Case {
        int type;
        bool geodetic, ensemble;
        std::vector<std::string> messages;
    };
    // Only dtGeodetic counts as geodetic; dtDynamicGeodetic does not. Only the geodetic case
    // reports its missing ellipsoid and prime meridian, in that order. The other types give no
    // messages although they have neither.
    const Case cases[] = {
        {dtGeodetic, true, false, {"ellipsoid is missing", "prime meridian is missing"}},
        {dtVertical, false, false, {}},
        {dtEngineering, false, false, {}},
        {dtEnsemble, false, true, {}},
        {dtDynamicGeodetic, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Datum datum = MakeDatum(c.type);
        EXPECT_EQ(datum.IsGeodetic(), c.geodetic);
        EXPECT_EQ(datum.IsEnsemble(), c.ensemble);
        datum.CheckCompleteness();
        EXPECT_EQ(datum.GetIntegrityMessages(), c.messages);
    }
    // A default Datum is geodetic, has both epochs at 0.0 and has no ellipsoid.
    const Datum fresh;
    EXPECT_EQ(fresh.type, dtGeodetic);
    EXPECT_EQ(fresh.frameReferenceEpoch, 0.0);
    EXPECT_EQ(fresh.anchorEpoch, 0.0);
    EXPECT_EQ(fresh.ellipsoid, nullptr);
}

TEST(Datum, DescriptionNestsAreaThenEllipsoid) {
    Area area;
    area.code = 1262;
    Ellipsoid ellipsoid;
    ellipsoid.code = 7030;
    Scope scope;
    Datum datum = MakeDatum(dtGeodetic);
    datum.code = 6326;
    datum.name = "World Geodetic System 1984";
    datum.areaOfUse = &area;
    datum.ellipsoid = &ellipsoid;
    datum.scope = &scope; // not described
    std::vector<std::string> rows;
    datum.AppendDescription(rows, 0);
    // The datum writes 3 rows of its own, then 11 area rows, then 5 ellipsoid rows, nested one
    // level deeper. The ellipsoid has no unit, so it gets no UOM row. Index 14 is the first
    // ellipsoid row, after 3 + 11 earlier rows.
    ASSERT_EQ(rows.size(), 3u + 11u + 5u);
    EXPECT_EQ(rows[0], "0,Datum,code,6326");
    EXPECT_EQ(rows[1], "0,Datum,name,World Geodetic System 1984");
    EXPECT_EQ(rows[2], "0,Datum,type,geodetic");
    EXPECT_EQ(rows[3], "1,Area,code,1262");
    EXPECT_EQ(rows[14], "1,Ellipsoid,code,7030");
}

TEST(DatumEnsembleMember, CodeIsTheMemberDatum) {
    DatumEnsembleMember member;
    member.ensembleCode = 6326;
    member.datumCode = 1166;
    member.sequence = 1;
    // GetCode gives datumCode, not ensembleCode. The member has no name: SetName stores nothing
    // and GetName stays empty.
    EXPECT_EQ(member.GetCode(), 1166);
    EXPECT_EQ(member.GetName(), "");
    member.SetName("x");
    EXPECT_EQ(member.GetName(), "");
    std::vector<std::string> rows;
    member.AppendDescription(rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0,Datum Ensemble Member,datum ensemble code,6326",
                        "0,Datum Ensemble Member,datum code,1166",
                        "0,Datum Ensemble Member,datum sequence,1"}));
    // SetCode changes only datumCode.
    member.SetCode(1167);
    EXPECT_EQ(member.datumCode, 1167);
    EXPECT_EQ(member.ensembleCode, 6326);
}

TEST(Extent, DescriptionHasFifteenRowsWithoutThePolygonFile) {
    Extent extent;
    std::vector<std::string> rows;
    extent.AppendDescription(rows, 0);
    // Fifteen fixed rows in this order, with 0 or an empty value by default. Each row is
    // "depth,Extent,field,value".
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0,Extent,code,0", "0,Extent,name,", "0,Extent,description,",
                        "0,Extent,bbox south lat,0", "0,Extent,bbox west lon,0",
                        "0,Extent,bbox north lat,0", "0,Extent,bound east lon,0",
                        "0,Extent,ISO a2 code,", "0,Extent,ISO a3 code,", "0,Extent,ISO n code,",
                        "0,Extent,vertical min,0", "0,Extent,vertical max,0",
                        "0,Extent,vertical crs code,0", "0,Extent,temporal begin,",
                        "0,Extent,temporal end,"}));
    extent.polygonFileRef = "polygon.gml";
    extent.verticalCRSCode = 5714;
    extent.southBoundLat = -80.25;
    rows.clear();
    // The depth passed in becomes the first column of every row. polygonFileRef never shows up in
    // any row, even once it is set.
    extent.AppendDescription(rows, 2);
    EXPECT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[3], "2,Extent,bbox south lat,-80.25");
    EXPECT_EQ(rows[12], "2,Extent,vertical crs code,5714");
    for (const std::string &row : rows)
        EXPECT_EQ(row.find("polygon"), std::string::npos);
}

TEST(ScopeAndUsage, NamesDescriptionsAndCompleteness) {
    Scope scope;
    scope.SetCode(1024);
    scope.SetName("Not known.");
    // A scope's name is its scope text.
    EXPECT_EQ(scope.scope, "Not known.");
    std::vector<std::string> rows;
    scope.AppendDescription(rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"0,Scope,code,1024", "0,Scope,scope,Not known."}));

    Usage usage;
    usage.code = 5100;
    usage.objectTableName = "epsg_datum";
    usage.objectCode = 6326;
    usage.extentCode = 1262;
    usage.scopeCode = 1024;
    // Usage has no name, so SetName is ignored.
    usage.SetName("ignored");
    EXPECT_EQ(usage.GetName(), "");
    rows.clear();
    usage.AppendDescription(rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "0,Usage,usage code,5100", "0,Usage,object table name,epsg_datum",
                        "0,Usage,object code,6326", "0,Usage,extent code,1262",
                        "0,Usage,scope code,1024"}));

    Extent extent;
    // Objects with default or partly set fields still pass the completeness check with no
    // messages.
    scope.CheckCompleteness();
    usage.CheckCompleteness();
    extent.CheckCompleteness();
    EXPECT_FALSE(scope.HasIntegrityMessages() || usage.HasIntegrityMessages() ||
                 extent.HasIntegrityMessages());
}
