// The entity base: integrity messages, integrity records, reload requests, code texts and the
// guard against reference cycles.
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/DatumEnsembleMember.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Entities/Usage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Domain::EPSG;

namespace {

// Pairs an entity type number with a function that builds a default instance of that class, so one
// loop can cover every class.
struct Factory {
    int type;
    std::function<std::unique_ptr<Entity>()> make;
};

// The table is a function-local static, so it is built on the first call and the same vector is
// returned after that. The first test checks that its length equals EntityTypeCount, so a new
// entity type without a row here makes that test fail.
const std::vector<Factory> &AllClasses() {
    static const std::vector<Factory> factories = {
        {etArea, [] { return std::make_unique<Area>(); }},
        {etCoordAxis, [] { return std::make_unique<CoordAxis>(); }},
        {etCoordAxisName, [] { return std::make_unique<CoordAxisName>(); }},
        {etCoordOp, [] { return std::make_unique<CoordOp>(); }},
        {etCoordOpMethod, [] { return std::make_unique<CoordOpMethod>(); }},
        {etCoordOpParm, [] { return std::make_unique<CoordOpParm>(); }},
        {etCoordOpParmVal, [] { return std::make_unique<CoordOpParmVal>(); }},
        {etCoordRefSys, [] { return std::make_unique<CoordRefSys>(); }},
        {etCoordSys, [] { return std::make_unique<CoordSys>(); }},
        {etDatum, [] { return std::make_unique<Datum>(); }},
        {etDatumEnsembleMember, [] { return std::make_unique<DatumEnsembleMember>(); }},
        {etEllipsoid, [] { return std::make_unique<Ellipsoid>(); }},
        {etExtent, [] { return std::make_unique<Extent>(); }},
        {etPrimeMeridian, [] { return std::make_unique<PrimeMeridian>(); }},
        {etScope, [] { return std::make_unique<Scope>(); }},
        {etUOM, [] { return std::make_unique<UOM>(); }},
        {etUsage, [] { return std::make_unique<Usage>(); }},
    };
    return factories;
}

// An observer stub that remembers which entity asked to be reloaded and returns a preset pointer,
// so a test can check both the argument and the result of RequestReload.
class ReloadRecorder : public EntityObserver {
public:
    Entity *ReloadEntity(Entity *entity) override {
        asked = entity;
        // Returns answer as it stands, which is nullptr unless the test sets it.
        return answer;
    }
    Entity *asked = nullptr;
    Entity *answer = nullptr;
};

} // namespace

// Checks each class's default state: its type number and name agree with the free functions, its
// code and integrity status are zero, it has no messages and no observer, and its data source is
// "USER".
TEST(Entity, EveryClassStartsCleanWithItsOwnTypeNumber) {
    ASSERT_EQ(AllClasses().size(), static_cast<size_t>(EntityTypeCount));
    for (const Factory &factory : AllClasses()) {
        const std::unique_ptr<Entity> entity = factory.make();
        // The loop body is shared, so the trace labels any failure with the short name of the
        // class that failed.
        SCOPED_TRACE(GetEntityShortName(factory.type));
        EXPECT_EQ(entity->GetEntityType(), factory.type);
        EXPECT_EQ(entity->GetEntityTypeName(), GetEntityTypeName(factory.type));
        EXPECT_EQ(entity->GetCode(), 0);
        EXPECT_EQ(entity->GetIntegrityStatus(), 0);
        EXPECT_FALSE(entity->HasIntegrityMessages());
        EXPECT_EQ(entity->GetObserver(), nullptr);
        EXPECT_EQ(entity->metadata.dataSource, "USER");
        // One record for the entity itself, whatever it references (nothing yet).
        std::vector<IntegrityError> errors;
        // Depth 3 is passed in, showing that the single record takes the caller's depth rather
        // than starting at zero.
        entity->CollectIntegrityErrors(errors, 3);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].depth, 3);
    }
}

// These three classes append no description rows, even when the parameter value has a file name
// set. The "kept" row shows that AppendDescription adds to the vector rather than replacing it.
TEST(Entity, ClassesWithoutDescriptionRowsAppendNothing) {
    CoordAxisName axisName;
    CoordOpParm parameter;
    CoordOpParmVal value;
    value.fileName = "conus.las";
    std::vector<std::string> rows{"kept"};
    axisName.AppendDescription(rows, 0);
    parameter.AppendDescription(rows, 0);
    value.AppendDescription(rows, 0);
    EXPECT_EQ(rows, std::vector<std::string>{"kept"});
}

TEST(Entity, IntegrityMessagesAndStatus) {
    CoordRefSys crs;
    crs.kind = crsGeographic2D;
    // The status is set by hand so that the test can show ClearIntegrityMessages resets it to
    // isNoResult as well as emptying the list.
    crs.SetIntegrityStatus(isHasMessages);
    // A geographic 2D CRS with no coordinate system and no datum adds these two messages, in this
    // order, on every call.
    crs.CheckCompleteness();
    crs.CheckCompleteness(); // no clearing: each missing reference is listed twice
    EXPECT_EQ(crs.GetIntegrityMessages(),
              (std::vector<std::string>{"coordinate system is missing", "datum is missing",
                                        "coordinate system is missing", "datum is missing"}));
    EXPECT_TRUE(crs.HasIntegrityMessages());
    crs.ClearIntegrityMessages();
    EXPECT_EQ(crs.GetIntegrityStatus(), isNoResult);
    EXPECT_FALSE(crs.HasIntegrityMessages());
}

// GetCodeText gives the decimal code. GetCodeAndName puts the separator between code and name
// exactly as given, so an empty separator runs the two together.
TEST(Entity, CodeAndName) {
    CoordRefSys crs;
    crs.code = 4326;
    crs.name = "WGS 84";
    EXPECT_EQ(crs.GetCodeText(), "4326");
    EXPECT_EQ(crs.GetCodeAndName(" - "), "4326 - WGS 84");
    EXPECT_EQ(crs.GetCodeAndName(""), "4326WGS 84");
    // SetCode accepts a negative value, and the text keeps the minus sign.
    crs.SetCode(-7);
    EXPECT_EQ(crs.GetCodeText(), "-7");
}

// With no observer, RequestReload returns the entity itself. With an observer, it passes itself to
// ReloadEntity and returns whatever that call answers.
TEST(Entity, RequestReloadGoesThroughTheObserver) {
    Datum datum;
    EXPECT_EQ(datum.RequestReload(), &datum); // no observer: itself, unchanged

    Datum reloaded;
    ReloadRecorder observer;
    observer.answer = &reloaded;
    datum.SetObserver(&observer);
    EXPECT_EQ(datum.RequestReload(), &reloaded);
    EXPECT_EQ(observer.asked, &datum);
    // Setting the observer back to nullptr restores the no-observer behaviour.
    datum.SetObserver(nullptr);
    EXPECT_EQ(datum.RequestReload(), &datum);
}

// CollectIntegrityErrors lists entities in pre-order: the entity at the depth given, then the
// subtree of each reference at that depth plus one.
TEST(Entity, IntegrityRecordsAreADepthFirstListingOfTheReferenceTree) {
    // Projected CRS -> coordinate system -> two axes; -> base CRS -> datum -> ellipsoid.
    UOM metre(9001, "metre", utLength, 9001, 1.0, 1.0);
    CoordAxisName easting;
    easting.code = 9906;
    easting.name = "Easting";
    CoordAxis axisE;
    axisE.code = 1;
    axisE.axisName = &easting;
    axisE.uom = &metre;
    CoordAxis axisN;
    axisN.code = 2;
    // A message added by hand shows up in that axis's record (errors[5]). The axis has no name or
    // unit set, so it adds only its own record.
    axisN.AddIntegrityMessage("uom is missing");
    CoordSys cs;
    cs.code = 4400;
    cs.dimension = 2;
    cs.axis1 = &axisE;
    cs.axis2 = &axisN;
    Ellipsoid ellipsoid;
    ellipsoid.code = 7030;
    Datum datum;
    datum.code = 6326;
    datum.ellipsoid = &ellipsoid;
    CoordRefSys base;
    base.code = 4326;
    base.kind = crsGeographic2D;
    base.datum = &datum;
    CoordRefSys projected;
    projected.code = 32631;
    projected.kind = crsProjected;
    projected.coordSys = &cs;
    projected.baseCRS = &base;

    std::vector<IntegrityError> errors;
    projected.CollectIntegrityErrors(errors, 0);
    std::vector<std::pair<int, int>> codesAndDepths;
    for (const IntegrityError &error : errors)
        codesAndDepths.emplace_back(error.summary.code, error.depth);
    // Trace: 32631 at depth 0; its coordinate system 4400 at 1; axis 1 at 2, then its axis name
    // 9906 and unit 9001 at 3; axis 2 at 2; base CRS 4326 at 1; datum 6326 at 2; ellipsoid 7030 at
    // 3. So a CRS's coordinate system is listed before its base CRS, and an axis's name before its
    // unit.
    EXPECT_EQ(codesAndDepths, (std::vector<std::pair<int, int>>{{32631, 0},
                                                                {4400, 1},
                                                                {1, 2},
                                                                {9906, 3},
                                                                {9001, 3},
                                                                {2, 2},
                                                                {4326, 1},
                                                                {6326, 2},
                                                                {7030, 3}}));
    EXPECT_EQ(errors[5].messages, std::vector<std::string>{"uom is missing"});
    // The summary name of an axis comes from its CoordAxisName.
    EXPECT_EQ(errors[2].summary.name, "Easting"); // an axis is named by its axis name
}

// An entity reached along two paths is listed once on each path; records are not deduplicated
// across the whole tree.
TEST(Entity, SharedReferenceIsListedOncePerPath) {
    Scope unusedScope;
    Area area;
    area.code = 1262;
    CoordRefSys source;
    source.code = 1;
    source.areaOfUse = &area;
    CoordRefSys target;
    target.code = 2;
    target.areaOfUse = &area;
    CoordOp op;
    op.type = otTransformation;
    op.sourceCRS = &source;
    op.targetCRS = &target;
    // The operation's scope gets no record. The result is op (0), source (1), area (2), target
    // (3), area (4).
    op.scope = &unusedScope; // the scope is not visited
    std::vector<IntegrityError> errors;
    op.CollectIntegrityErrors(errors, 0);
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[2].summary.code, 1262);
    EXPECT_EQ(errors[4].summary.code, 1262);
}

// Collection and description both skip an entity that is already on the current path, so a cycle
// adds nothing beyond its first repeat.
TEST(Entity, ReferenceCyclesDoNotLoop) {
    // Bad data: a concatenated operation listed among the steps of its own step.
    CoordOp outer;
    outer.code = 100;
    outer.type = otConcatenated;
    CoordOp inner;
    inner.code = 200;
    inner.type = otConcatenated;
    outer.steps = {&inner};
    // inner lists outer and itself, and both are already being walked when inner's steps are
    // reached, so neither is visited again.
    inner.steps = {&outer, &inner};

    std::vector<IntegrityError> errors;
    outer.CollectIntegrityErrors(errors, 0);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].summary.code, 200);

    std::vector<std::string> rows;
    // Each row has the form "depth,type name,field,value". inner's rows appear at depth 1, and the
    // back-references add none.
    outer.AppendDescription(rows, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"0,Coordinate Operation,code,100",
                                              "0,Coordinate Operation,name,",
                                              "0,Coordinate Operation,type,concatenated operation",
                                              "1,Coordinate Operation,code,200",
                                              "1,Coordinate Operation,name,",
                                              "1,Coordinate Operation,type,concatenated operation"}));

    // A CRS whose compound parts lead back to it.
    CoordRefSys compound;
    compound.code = 9000;
    compound.kind = crsCompound;
    CoordRefSys horizontal;
    horizontal.code = 9001;
    horizontal.horizontalCRS = &compound;
    // compound leads to horizontal, which leads back to compound. The second visit is skipped, so
    // the result is two records and six description rows.
    compound.horizontalCRS = &horizontal;
    errors.clear();
    compound.CollectIntegrityErrors(errors, 0);
    EXPECT_EQ(errors.size(), 2u);
    rows.clear();
    compound.AppendDescription(rows, 0);
    EXPECT_EQ(rows.size(), 6u);
}
