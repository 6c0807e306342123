// Coordinate operations, methods, parameters and parameter values.
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/UOM.h"

#include <gtest/gtest.h>

using namespace Domain::EPSG;

namespace {

// Sets only the type and method code and leaves every other field at its default, so each case
// starts from a blank operation.
CoordOp MakeOp(int type, int methodCode) {
    CoordOp op;
    op.type = type;
    op.methodCode = methodCode;
    return op;
}

} // namespace

// The method code can override the stored type. A conversion using method 9659 is classed as a
// transformation in both the type tests and the filters. In the table, filter 0 matches every
// operation, including an unknown type. Filter 1 matches conversions, 2 transformations and 3
// concatenated operations. Filter 4 matches transformations and concatenated operations, and
// filter 5 matches none of these cases.
TEST(CoordOp, TypesAndTypeFilter) {
    struct Case {
        const char *name;
        int type, methodCode;
        bool conversion, transformation, concatenated;
        // The flags are indexed by filter number, so filter[2] is the expected result of
        // MatchesTypeFilter(2).
        bool filter[6]; // filters 0 .. 5
    };
    const Case cases[] = {
        {"conversion", otConversion, 9807, true, false, false, {1, 1, 0, 0, 0, 0}},
        {"conversion of 9659", otConversion, 9659, false, true, false, {1, 0, 1, 0, 1, 0}},
        {"transformation", otTransformation, 9603, false, true, false, {1, 0, 1, 0, 1, 0}},
        {"concatenated", otConcatenated, 0, false, false, true, {1, 0, 0, 1, 1, 0}},
        {"unknown type", -1, 9603, false, false, false, {1, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CoordOp op = MakeOp(c.type, c.methodCode);
        EXPECT_EQ(op.IsConversion(), c.conversion);
        EXPECT_EQ(op.IsTransformation(), c.transformation);
        EXPECT_EQ(op.IsConcatenated(), c.concatenated);
        for (unsigned filter = 0; filter < 6; ++filter)
            EXPECT_EQ(op.MatchesTypeFilter(filter), c.filter[filter]) << "filter " << filter;
        // A filter number past the known ones matches nothing.
        EXPECT_FALSE(op.MatchesTypeFilter(100));
    }
}

// What counts as missing depends on the classification. A transformation needs a method, a source
// CRS and a target CRS, reported in that order. A plain conversion needs only its method. A 9659
// conversion is checked like a transformation, so it also needs both CRSs. A concatenated
// operation needs nothing.
TEST(CoordOp, CompletenessMessages) {
    struct Case {
        const char *name;
        int type, methodCode;
        bool withMethod, withSource, withTarget;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"bare transformation", otTransformation, 9603, false, false, false,
         {"coordinate operation method is missing", "source CRS is missing",
          "target CRS is missing"}},
        {"transformation without target", otTransformation, 9603, true, true, false,
         {"target CRS is missing"}},
        {"conversion of 9659", otConversion, 9659, true, false, true, {"source CRS is missing"}},
        {"conversion", otConversion, 9807, true, false, false, {}},
        {"conversion without method", otConversion, 9807, false, false, false,
         {"coordinate operation method is missing"}},
        {"concatenated", otConcatenated, 0, false, false, false, {}},
    };
    CoordOpMethod method;
    CoordRefSys crs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoordOp op = MakeOp(c.type, c.methodCode);
        // One method and one CRS object serve every case. All three pointers are reassigned each
        // pass, so no earlier case leaks into a later one.
        op.method = c.withMethod ? &method : nullptr;
        op.sourceCRS = c.withSource ? &crs : nullptr;
        op.targetCRS = c.withTarget ? &crs : nullptr;
        op.CheckCompleteness();
        EXPECT_EQ(op.GetIntegrityMessages(), c.messages);
    }
}

// A single operation is reversible only when it has a method whose reversible flag is set. A
// default-constructed method counts as one-way. A concatenated operation is reversible only when
// every step is non-null and reversible on its own terms.
TEST(CoordOp, Reversibility) {
    CoordOpMethod reversible;
    reversible.reversible = true;
    CoordOpMethod oneWay;
    CoordOp step1 = MakeOp(otTransformation, 9603);
    step1.method = &reversible;
    CoordOp step2 = MakeOp(otTransformation, 9615);
    step2.method = &oneWay;
    CoordOp stepWithoutMethod = MakeOp(otTransformation, 9603);

    CoordOp concatenated = MakeOp(otConcatenated, 0);
    // An empty step list counts as reversible.
    EXPECT_TRUE(concatenated.IsReversible()); // no steps
    concatenated.steps = {&step1};
    EXPECT_TRUE(concatenated.IsReversible());
    concatenated.steps = {&step1, &step2};
    EXPECT_FALSE(concatenated.IsReversible());
    concatenated.steps = {&step1, &stepWithoutMethod};
    EXPECT_FALSE(concatenated.IsReversible());
    // A null step makes the whole chain irreversible.
    concatenated.steps = {&step1, nullptr};
    EXPECT_FALSE(concatenated.IsReversible());

    EXPECT_TRUE(step1.IsReversible());
    EXPECT_FALSE(step2.IsReversible());
    EXPECT_FALSE(stepWithoutMethod.IsReversible());
}

// A linked scope entity takes precedence over the stored scope text. The stored text is used only
// when no entity is linked.
TEST(CoordOp, ScopeTextPrefersTheScopeEntity) {
    CoordOp op;
    op.scopeText = "stored";
    EXPECT_EQ(op.GetScopeText(), "stored");
    Scope scope;
    scope.scope = "Geodesy.";
    op.scope = &scope;
    EXPECT_EQ(op.GetScopeText(), "Geodesy.");
}

// Parameter rows pair the method's parameters with the values by index. A value past the last
// parameter gets no row. Each row shows the parameter code, name, value formatted at the
// parameter's precision, and unit name.
TEST(CoordOp, DescriptionPairsParametersAndValuesByPosition) {
    UOM degree(9102, "degree", utAngle, 9101, 3.14159265358979323846, 180.0);
    UOM metre(9001, "metre", utLength, 9001, 1.0, 1.0);
    CoordOpParm latitude;
    latitude.code = 8801;
    latitude.name = "Latitude of natural origin";
    CoordOpParm falseEasting;
    falseEasting.code = 8806;
    falseEasting.name = "False easting";
    CoordOpMethod method;
    method.code = 9807;
    method.name = "Transverse Mercator";
    method.parameters = {&latitude, &falseEasting};
    CoordOpParmVal latValue;
    latValue.value = 49.0;
    latValue.uom = &degree;
    CoordOpParmVal eastValue;
    eastValue.value = 400000.0;
    eastValue.uom = &metre;
    CoordOpParmVal extraValue; // beyond the method's parameters: no row
    extraValue.value = 1.0;
    Area area;
    area.code = 1264;
    area.name = "UK";
    CoordRefSys source;
    source.name = "OSGB36";
    CoordOp op;
    op.code = 19916;
    op.name = "British National Grid";
    op.type = otConversion;
    op.method = &method;
    op.sourceCRS = &source;
    op.areaOfUse = &area;
    op.parameterValues = {&latValue, &eastValue, &extraValue};

    std::vector<std::string> rows;
    op.AppendDescription(rows, 0);
    // The total is five header rows (code, name, type, source CRS, method), then eleven area rows
    // nested one level deeper, then one row for each of the two parameters. No target CRS row
    // appears because that pointer is null.
    ASSERT_EQ(rows.size(), 5u + 11u + 2u);
    EXPECT_EQ(rows[0], "0,Coordinate Operation,code,19916");
    EXPECT_EQ(rows[1], "0,Coordinate Operation,name,British National Grid");
    EXPECT_EQ(rows[2], "0,Coordinate Operation,type,conversion");
    EXPECT_EQ(rows[3], "0,Coordinate Operation,source CRS,OSGB36");
    EXPECT_EQ(rows[4], "0,Coordinate Operation,method,Transverse Mercator");
    EXPECT_EQ(rows[5], "1,Area,code,1264");
    // Latitude 8801 uses eight decimals and false easting 8806 uses one, which matches the
    // precisions in the classification table below.
    EXPECT_EQ(rows[16],
              "0,Coordinate Operation,parameter,8801 Latitude of natural origin 49.00000000 degree");
    EXPECT_EQ(rows[17], "0,Coordinate Operation,parameter,8806 False easting 400000.0 metre");

    // Removing the method drops both the method row and every parameter row, giving 4 + 11 rows.
    op.method = nullptr; // no method: no parameter rows
    rows.clear();
    op.AppendDescription(rows, 0);
    EXPECT_EQ(rows.size(), 4u + 11u);
}

// A method is described in four rows. The reversible flag prints as "Yes", and the parameter count
// is the size of the parameter list. Method 9666 counts as a seismic bin grid method, while 9615
// does not.
TEST(CoordOpMethod, DescriptionAndSeismicTest) {
    CoordOpParm p1, p2;
    CoordOpMethod method;
    method.code = 9666;
    method.name = "P6 I=J+90 seismic bin grid transformation";
    method.reversible = true;
    method.parameters = {&p1, &p2};
    std::vector<std::string> rows;
    method.AppendDescription(rows, 1);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "1,Coordinate Operation Method,code,9666",
                        "1,Coordinate Operation Method,name,P6 I=J+90 seismic bin grid "
                        "transformation",
                        "1,Coordinate Operation Method,is reversible,Yes",
                        "1,Coordinate Operation Method,number of parameters,2"}));
    EXPECT_TRUE(method.IsSeismicBinGridMethod());
    method.code = 9615;
    EXPECT_FALSE(method.IsSeismicBinGridMethod());
}

// Precision is chosen by code: eight decimals for latitude and longitude codes, one for false
// easting and northing, three for 8605, 8610 and 8614, and seven for 8611. Code 8738 gets one
// decimal without being an easting or a northing. Other codes get zero, meaning general form.
TEST(CoordOpParm, Classification) {
    struct Case {
        int code;
        int precision;
        bool easting, northing, evaluationPoint, file;
    };
    const Case cases[] = {
        {8801, 8, false, false, false, false}, {8802, 8, false, false, false, false},
        {8806, 1, true, false, false, false},  {8827, 1, false, true, false, false},
        {8735, 1, true, false, false, false},  {8605, 3, false, false, false, false},
        {8610, 3, false, false, false, false}, {8614, 3, false, false, false, false},
        {8611, 7, false, false, false, false}, {8612, 0, false, false, false, false},
        {8738, 1, false, false, false, false}, {8617, 0, false, false, true, false},
        {8622, 0, false, false, true, false},  {8667, 0, false, false, true, false},
        {8656, 0, false, false, false, true},  {1024, 0, false, false, false, true},
        {8732, 0, false, false, false, true},  {0, 0, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        CoordOpParm parameter;
        parameter.code = c.code;
        EXPECT_EQ(parameter.GetValuePrecision(), c.precision);
        EXPECT_EQ(parameter.IsEastingParameter(), c.easting);
        EXPECT_EQ(parameter.IsNorthingParameter(), c.northing);
        EXPECT_EQ(parameter.IsEvaluationPointParameter(), c.evaluationPoint);
        EXPECT_EQ(parameter.IsFileParameter(), c.file);
    }
}

// A null value always formats as an empty string. A non-zero precision gives fixed decimals, and
// zero precision gives general form. A file parameter returns the value's file name and ignores
// the number, even when the name is empty.
TEST(CoordOpParm, FormatParameterValue) {
    CoordOpParmVal value;
    value.value = 0.5;
    CoordOpParm translation;
    translation.code = 8605; // precision 3
    EXPECT_EQ(translation.FormatParameterValue(&value), "0.500");
    EXPECT_EQ(translation.FormatParameterValue(nullptr), "");
    CoordOpParm unclassified;
    unclassified.code = 8612; // precision 0: general form
    EXPECT_EQ(unclassified.FormatParameterValue(&value), "0.5");
    CoordOpParm file;
    file.code = 8656;
    EXPECT_EQ(file.FormatParameterValue(&value), ""); // the file name, even when empty
    value.fileName = "ntv2_0.gsb";
    EXPECT_EQ(file.FormatParameterValue(&value), "ntv2_0.gsb");
    CoordOpParm latitude;
    latitude.code = 8801;
    value.value = -33.5;
    EXPECT_EQ(latitude.FormatParameterValue(&value), "-33.50000000");
}

// GetCode returns the parameter code, and GetName returns the operation code as text. SetCode and
// SetName leave both unchanged. GetValueText prefers a non-empty file name, otherwise it gives the
// number in shortest form, such as 10 or 0.1.
TEST(CoordOpParmVal, IdentityAndValueText) {
    CoordOpParmVal value;
    value.parameterCode = 8806;
    value.operationCode = 16031;
    value.value = 10.0;
    EXPECT_EQ(value.GetCode(), 8806);
    EXPECT_EQ(value.GetName(), "16031");
    value.SetCode(1);
    value.SetName("x");
    EXPECT_EQ(value.GetCode(), 8806);
    EXPECT_EQ(value.GetName(), "16031");
    EXPECT_EQ(value.GetValueText(), "10");
    value.value = 0.1;
    EXPECT_EQ(value.GetValueText(), "0.1");
    value.fileName = "conus";
    EXPECT_EQ(value.GetValueText(), "conus");
    const CoordOpParmVal fresh;
    EXPECT_EQ(fresh.parameterCode, 0);
    EXPECT_EQ(fresh.uom, nullptr);
    EXPECT_FALSE(fresh.signReversal);
}
