// Parameter values whose stored unit cannot be used: a projected CRS copied into a user database
// and then given a value without a unit, with a unit the database lacks or with a unit of another
// kind, right in the database, is refused when it is set up, by parameter, conversion and CRS;
// and no parameter value of the reference database is refused for the kind of its unit.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "ManagementFixture.h"

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

class StoredParameterUnits : public RealDatabases {
protected:
    // The projection of the user database's CRS, or null with the factory's reason.
    std::unique_ptr<Projection> SetUpProjection(int crsCode, std::string &error)
    {
        User().ResetCaches();
        CoordRefSys *crs = User().CoordRefSysDAO->GetByCode(crsCode);
        EXPECT_NE(crs, nullptr) << crsCode;
        return std::unique_ptr<Projection>(crs ? CreateProjection(crs, error) : nullptr);
    }
    // California zone 3 (2227: US survey feet, angles in sexagesimal DMS) and Lambert zone II
    // (27572: grads, on the Paris meridian) copied from the reference into the user database.
    void CopyTheTwoGrids()
    {
        CRSManager manager;
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 2227), 2227) << manager.GetLastError();
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 27572), 27572) << manager.GetLastError();
    }
    // The user database's CRS sets up as copied; with `column` of one stored parameter value set
    // to `value` right in the database its set-up is refused with `expected`; put back, it sets up.
    void ExpectRefusedWhileStored(int crs, int conversion, int parameter, const std::string &column,
                                  const std::string &value, const std::string &expected)
    {
        const std::string where = " where coord_op_code = " + std::to_string(conversion) +
                                  " and parameter_code = " + std::to_string(parameter);
        const std::string stored = Text(User(), "select " + column + " from epsg_coordoperationparamvalue" + where);
        ASSERT_FALSE(stored.empty());
        std::string error;
        ASSERT_NE(SetUpProjection(crs, error), nullptr) << error;

        Exec(User(), "update epsg_coordoperationparamvalue set " + column + " = " + value + where);
        error.clear();
        EXPECT_EQ(SetUpProjection(crs, error), nullptr);
        EXPECT_EQ(error, expected);
        Exec(User(), "update epsg_coordoperationparamvalue set " + column + " = " + stored + where);
        error.clear();
        EXPECT_NE(SetUpProjection(crs, error), nullptr) << error;
    }
    // Calls `visit` with every parameter value of every coordinate operation of the reference
    // database.
    void ForEachReferenceValue(const std::function<void(const CoordOp &, const CoordOpParmVal &)> &visit)
    {
        std::vector<int> codes;
        auto rows = Ref().GetSQLite()->ExecuteQuery("select coord_op_code from epsg_coordoperation order by 1");
        for (bool more = rows != nullptr; more; more = rows->Next())
            codes.push_back(rows->GetInt(0));
        ASSERT_GT(codes.size(), 5000u);
        for (int code : codes) {
            CoordOp *op = Ref().CoordOpDAO->GetByCode(code);
            ASSERT_NE(op, nullptr) << code;
            for (const CoordOpParmVal *value : op->parameterValues)
                if (value != nullptr)
                    visit(*op, *value);
        }
    }
};

// In US survey feet with its angles in sexagesimal DMS (California zone 3), and in grads (Lambert
// zone II on the Paris meridian).
TEST_F(StoredParameterUnits, AProjectionWhoseStoredValueHasNoUsableUnitIsRefusedAtSetUpByName)
{
    struct Case {
        const char *what;
        int crs, conversion, parameter;
        const char *uom; // what uom_code is set to
        std::string expected;
    } const cases[] = {
        {"no unit (NULL)", 2227, 15309, 8826, "NULL",
         "NAD83 / California zone 3 (ftUS)\n\nThe value of parameter \"Easting at false origin\" (8826) of the "
         "conversion \"SPCS83 California zone 3 (US Survey feet)\" (15309) has no unit of measure"},
        {"no unit (0)", 27572, 18082, 8806, "0",
         "NTF (Paris) / Lambert zone II\n\nThe value of parameter \"False easting\" (8806) of the conversion "
         "\"Lambert zone II\" (18082) has no unit of measure"},
        {"a unit the database does not hold", 27572, 18082, 8801, "9999",
         "NTF (Paris) / Lambert zone II\n\nThe value of parameter \"Latitude of natural origin\" (8801) of the "
         "conversion \"Lambert zone II\" (18082) has the unit code 9999, which the database does not hold"},
        {"a latitude in metres", 27572, 18082, 8801, "9001",
         "NTF (Paris) / Lambert zone II\n\nThe value of parameter \"Latitude of natural origin\" (8801) of the "
         "conversion \"Lambert zone II\" (18082) is in metre, a unit of length, where the parameter takes a unit "
         "of angle"},
        {"an easting in degrees", 2227, 15309, 8826, "9102",
         "NAD83 / California zone 3 (ftUS)\n\nThe value of parameter \"Easting at false origin\" (8826) of the "
         "conversion \"SPCS83 California zone 3 (US Survey feet)\" (15309) is in degree, a unit of angle, where "
         "the parameter takes a unit of length"},
    };
    ASSERT_NO_FATAL_FAILURE(CopyTheTwoGrids());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedWhileStored(c.crs, c.conversion, c.parameter, "uom_code", c.uom,
                                 c.expected + ": the projection cannot be computed until the value is given its unit.");
    }
}

// A stored value its method's formulas cannot take (an older program's, or one edited in the
// database) is refused when the CRS is set up, by parameter, conversion and CRS, with the value
// in its own unit and the range: a standard parallel at the pole of California zone 3 (angles in
// sexagesimal DMS), a latitude of 101 grad or a scale factor of 0 for Lambert zone II (grads).
TEST_F(StoredParameterUnits, AProjectionWhoseStoredValueIsOutOfItsRangeIsRefusedAtSetUpByName)
{
    struct Case {
        const char *what;
        int crs, conversion, parameter;
        const char *value;
        std::string expected;
    } const cases[] = {
        {"a standard parallel at the pole", 2227, 15309, 8823, "90",
         "NAD83 / California zone 3 (ftUS)\n\nThe value of parameter \"Latitude of 1st standard parallel\" (8823) of "
         "the conversion \"SPCS83 California zone 3 (US Survey feet)\" (15309) is 90 sexagesimal DMS, where it must "
         "lie between -90 and 90 sexagesimal DMS, the poles excluded"},
        {"a latitude beyond the pole", 27572, 18082, 8801, "-101",
         "NTF (Paris) / Lambert zone II\n\nThe value of parameter \"Latitude of natural origin\" (8801) of the "
         "conversion \"Lambert zone II\" (18082) is -101 grad, where it must lie from -100 to 100 grad"},
        {"a scale factor of 0", 27572, 18082, 8805, "0",
         "NTF (Paris) / Lambert zone II\n\nThe value of parameter \"Scale factor at natural origin\" (8805) of the "
         "conversion \"Lambert zone II\" (18082) is 0, where it must be greater than 0"},
    };
    ASSERT_NO_FATAL_FAILURE(CopyTheTwoGrids());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedWhileStored(c.crs, c.conversion, c.parameter, "parameter_value", c.value,
                                 c.expected + ": the projection cannot be computed with it.");
    }
}

// The range check refuses only what cannot be computed: of the reference database's values just
// two deprecated records, which PROJ cannot compute either (it refuses the Mercator's latitude
// and calls the scale an invalid argument): a Mercator variant A with its origin at 41 S and a
// Helmert transformation whose scale difference of -2.4232 is stored in unity (meant in ppm), a
// scale of -1.42.
TEST_F(StoredParameterUnits, NoValueOfTheReferenceDatabaseIsOutOfItsRangeButTwoDeprecatedOnes)
{
    std::vector<std::string> refused;
    ASSERT_NO_FATAL_FAILURE(ForEachReferenceValue([&](const CoordOp &op, const CoordOpParmVal &value) {
        const std::string refusal = ParameterRangeRefusal(value, op.method);
        if (!refusal.empty())
            refused.push_back(std::to_string(op.GetCode()) + " " + op.GetName() + ": " + refusal);
    }));
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "1471 MGI to WGS 84 (2): The value of parameter \"Scale difference\" (8611) is -2.4232 "
                           "unity, where it must be greater than -1 unity",
                           "19855 Mercator 41: The value of parameter \"Latitude of natural origin\" (8801) is -41 "
                           "degree, where it must lie at 0 degree (the equator)"}));
}

// Every parameter value of every conversion and transformation of the reference database has a
// unit of its parameter's kind; the only values the unit check refuses are the few the dataset
// stores without any unit at all (the coefficients of three deprecated affine transformations);
// a file name needs none.
TEST_F(StoredParameterUnits, NoValueOfTheReferenceDatabaseIsRefusedForTheKindOfItsUnit)
{
    long values = 0, withoutUnit = 0;
    std::vector<std::string> refused;
    ASSERT_NO_FATAL_FAILURE(ForEachReferenceValue([&](const CoordOp &op, const CoordOpParmVal &value) {
        ++values;
        const std::string refusal = ParameterUnitRefusal(value, op.method);
        if (value.uomCode == 0 && value.fileName.empty() && !refusal.empty())
            ++withoutUnit;
        else if (!refusal.empty())
            refused.push_back(std::to_string(op.GetCode()) + " " + op.GetName() + ": " + refusal);
    }));
    std::printf("%ld parameter values, %ld stored without a unit\n", values, withoutUnit);
    EXPECT_GT(values, 10000);
    EXPECT_TRUE(refused.empty()) << refused.size() << " refused, the first: " << refused.front();
}

} // namespace
