// Coordinate operations: loading with method, parameters, values and steps; the operations
// between two CRSs; saving an operation with its values and path as one unit; deleting it with
// everything that hangs on it.
#include <gtest/gtest.h>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/RefDbFixture.h"
#include "Domain/EPSG/Database/StoredRecord.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"

using namespace Domain::EPSG;

namespace {

class CoordOpAccess : public ::testing::Test {
protected:
    std::unique_ptr<EPSG_DB> db = RefDb::Open();

    static std::vector<int> Codes(const std::vector<CoordOp *> &list)
    {
        std::vector<int> codes;
        for (const CoordOp *op : list)
            codes.push_back(op ? op->code : 0);
        return codes;
    }
    static std::vector<int> Codes(const std::vector<EntitySummary> &list)
    {
        std::vector<int> codes;
        for (const EntitySummary &s : list)
            codes.push_back(s.code);
        return codes;
    }
    // "parameter=value" of the stored values of an operation, in parameter order.
    std::string StoredValues(int operationCode)
    {
        std::string text;
        auto result = db->GetSQLite()->ExecuteQuery(
            "select parameter_code, parameter_value from epsg_coordoperationparamvalue where "
            "coord_op_code = " +
            std::to_string(operationCode) + " order by parameter_code");
        if (!result)
            return text;
        do {
            text += std::to_string(result->GetInt(0)) + "=" + result->GetString(1) + " ";
        } while (result->Next());
        return text;
    }
    static CoordOpParmVal *Value(int parameter, double value, int unit)
    {
        auto *v = new CoordOpParmVal();
        v->parameterCode = parameter;
        v->value = value;
        v->uomCode = unit;
        return v;
    }
};

} // namespace

TEST_F(CoordOpAccess, OperationsBetweenTwoCRSs)
{
    std::vector<CoordOp *> list;
    db->CoordOpDAO->GetOperationsBetween(4230, 4326, list);
    EXPECT_EQ(Codes(list), (std::vector<int>{1133, 8047}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->sourceCRS, db->CoordRefSysDAO->GetCached(4230));
    EXPECT_EQ(list[0]->targetCRS, db->CoordRefSysDAO->GetCached(4326));

    // Backwards only the reversible ones: both are, until the translation method is not.
    db->CoordOpDAO->GetOperationsBetween(4326, 4230, list);
    EXPECT_EQ(Codes(list), (std::vector<int>{1133, 8047}));
    RefDb::Exec(*db, "update epsg_coordoperationmethod set reverse_op = 0 where "
                     "coord_op_method_code = 9603;");
    db->ResetCaches();
    db->CoordOpDAO->GetOperationsBetween(4326, 4230, list);
    EXPECT_EQ(Codes(list), std::vector<int>{8047});
    // Read anew, the forward list still holds both.
    db->CoordOpDAO->GetOperationsBetween(4230, 4326, list);
    EXPECT_EQ(Codes(list), (std::vector<int>{1133, 8047}));

    db->CoordOpDAO->GetOperationsBetween(4277, 4230, list);
    EXPECT_TRUE(list.empty());
}

// With caching off an operation read for a caller is the caller's, and one read while a
// reference is being resolved is the object's; one that is not listed is freed once, by
// whoever owns it. Regression: it was deleted after the object had kept it, and freed twice.
TEST_F(CoordOpAccess, OperationsBetweenWithCachingOffAreOwnedOnce)
{
    RefDb::Exec(*db, "update epsg_coordoperationmethod set reverse_op = 0 where "
                     "coord_op_method_code = 9603;");
    db->ResetCaches();
    db->DisableCaching();
    std::vector<CoordOp *> list;
    db->CoordOpDAO->GetOperationsBetween(4326, 4230, list);
    EXPECT_EQ(Codes(list), std::vector<int>{8047});
    for (CoordOp *operation : list) {
        EXPECT_FALSE(db->CoordOpDAO->Owns(operation));
        delete operation;
    }
    {
        struct Resolving { // as when read for another entity's reference
            Resolving() { ++Detail::resolutionDepth; }
            ~Resolving() { --Detail::resolutionDepth; }
        } resolving;
        db->CoordOpDAO->GetOperationsBetween(4326, 4230, list);
    }
    EXPECT_EQ(Codes(list), std::vector<int>{8047});
    for (CoordOp *operation : list)
        EXPECT_TRUE(db->CoordOpDAO->Owns(operation));
    db->ResetCaches(); // frees what the object kept, each once
    db->EnableCaching();
}

TEST_F(CoordOpAccess, TransformationCarriesItsSevenParametersWithSignReversal)
{
    CoordOp *osgb = db->CoordOpDAO->GetByCode(1314);
    ASSERT_NE(osgb, nullptr);
    ASSERT_NE(osgb->method, nullptr);
    EXPECT_EQ(osgb->method->code, 9606);
    ASSERT_EQ(osgb->method->parameters.size(), 7u);
    for (const CoordOpParm *parameter : osgb->method->parameters)
        EXPECT_TRUE(parameter->signReversal) << parameter->code;
    ASSERT_EQ(osgb->parameterValues.size(), 7u);
    // OSGB36 to WGS 84 (6): tX = 446.448 m, rZ = 0.842 arc-seconds, dS = -20.489 ppm.
    EXPECT_DOUBLE_EQ(osgb->parameterValues[0]->value, 446.448);
    EXPECT_EQ(osgb->parameterValues[0]->uom->GetCode(), 9001);
    EXPECT_DOUBLE_EQ(osgb->parameterValues[5]->value, 0.842);
    EXPECT_EQ(osgb->parameterValues[5]->uom->GetCode(), 9104);
    EXPECT_DOUBLE_EQ(osgb->parameterValues[6]->value, -20.489);
    EXPECT_EQ(osgb->parameterValues[6]->uom->GetCode(), 9202);
    EXPECT_TRUE(osgb->parameterValues[6]->signReversal);
    ASSERT_NE(osgb->extent, nullptr);
    EXPECT_EQ(osgb->extent->code, 1264);

    // A usage row that says "yes" in lower case does not reverse the sign.
    RefDb::Exec(*db, "update epsg_coordoperationparamusage set param_sign_reversal = 'yes' "
                     "where coord_op_method_code = 9606 and parameter_code = 8611;");
    db->ResetCaches();
    osgb = db->CoordOpDAO->GetByCode(1314);
    EXPECT_FALSE(osgb->method->parameters[6]->signReversal);
    EXPECT_TRUE(osgb->method->parameters[5]->signReversal);
}

TEST_F(CoordOpAccess, ConcatenatedOperationLoadsItsStepsInPathOrder)
{
    CoordOp *concatenated = db->CoordOpDAO->GetByCode(8047);
    ASSERT_NE(concatenated, nullptr);
    EXPECT_TRUE(concatenated->IsConcatenated());
    // Step 1 is 1147 (ED50 to ED87), step 2 is 1146 (ED87 to WGS 84), whatever their codes.
    EXPECT_EQ(Codes(concatenated->steps), (std::vector<int>{1147, 1146}));
    EXPECT_EQ(concatenated->steps[0]->parameterValues.size(), 7u);
    EXPECT_EQ(concatenated->steps[0]->targetCRS, concatenated->steps[1]->sourceCRS);
    EXPECT_TRUE(concatenated->IsReversible());

    // A path that leads back to the operation itself ends there instead of recursing.
    RefDb::Exec(*db, "insert into epsg_coordoperationpath values (8047, 8047, 3);"
                     "insert into epsg_coordoperationpath values (8047, 99999, 4);");
    db->ResetCaches();
    concatenated = db->CoordOpDAO->GetByCode(8047);
    ASSERT_NE(concatenated, nullptr);
    EXPECT_EQ(Codes(concatenated->steps), (std::vector<int>{1147, 1146}));
}

TEST_F(CoordOpAccess, SummariesOfTheOperationsOfACRS)
{
    RefDb::Exec(*db, "update epsg_coordoperation set deprecated = 1 where coord_op_code = 1147;");
    std::vector<EntitySummary> list{EntitySummary()};
    db->CoordOpDAO->GetOperationSummariesOfCRS(4230, list, true);
    EXPECT_EQ(Codes(list), (std::vector<int>{1133, 1147, 8047}));
    EXPECT_TRUE(list[1].deprecated);
    db->CoordOpDAO->GetOperationSummariesOfCRS(4230, list, false);
    EXPECT_EQ(Codes(list), (std::vector<int>{1133, 8047}));
    db->CoordOpDAO->GetOperationSummariesOfCRS(23031, list, true);
    EXPECT_TRUE(list.empty());

    // Code 0: the transformations only; a CRS code: every operation of the CRS.
    db->CoordOpDAO->GetTransformationSummariesOfCRS(0, list, true);
    EXPECT_EQ(Codes(list), (std::vector<int>{1133, 1146, 1147, 1314}));
    db->CoordOpDAO->GetTransformationSummariesOfCRS(0, list, false);
    EXPECT_EQ(Codes(list), (std::vector<int>{1133, 1146, 1314}));
    db->CoordOpDAO->GetTransformationSummariesOfCRS(4231, list, true);
    EXPECT_EQ(Codes(list), (std::vector<int>{1146, 1147}));
}

TEST_F(CoordOpAccess, SavingValuesIsAllOrNothing)
{
    const std::string before = StoredValues(1133);
    ASSERT_EQ(before, "8605=-87.0 8606=-98.0 8607=-121.0 ");

    // Two values of one parameter: the second breaks the table's key. The old values must not
    // be lost with the failed save.
    std::vector<CoordOpParmVal *> values{Value(8605, 1.0, 9001), Value(8605, 2.0, 9001)};
    EXPECT_FALSE(db->CoordOpParmValDAO->SaveValuesOfOperation(1133, 9603, values));
    EXPECT_EQ(StoredValues(1133), before);
    std::vector<CoordOpParmVal *> withNull{Value(8605, 1.0, 9001), nullptr};
    EXPECT_FALSE(db->CoordOpParmValDAO->SaveValuesOfOperation(1133, 9603, withNull));
    EXPECT_EQ(StoredValues(1133), before);

    // Saving the operation fails as a whole: neither its row nor its values change.
    CoordOp *op = db->CoordOpDAO->GetByCode(1133);
    ASSERT_NE(op, nullptr);
    op->name = "renamed";
    op->parameterValues = {Value(8605, 5.0, 9001), Value(8607, 6.0, 9001),
                           Value(8607, 7.0, 9001)};
    EXPECT_FALSE(db->CoordOpDAO->Save(op));
    EXPECT_EQ(StoredValues(1133), before);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperation where coord_op_name = 'renamed'"), 0);

    // Inside the caller's transaction a failed save undoes only its own writes: the caller's
    // earlier work commits.
    {
        TransactionGuard transaction(*db);
        CoordOp *other = db->CoordOpDAO->GetByCode(1314);
        other->name = "OSGB36 to WGS 84 (renamed)";
        ASSERT_TRUE(db->CoordOpDAO->Save(other));
        op->parameterValues = {Value(8605, 5.0, 9001), Value(8605, 6.0, 9001)};
        EXPECT_FALSE(db->CoordOpDAO->Save(op));
        transaction.Commit();
    }
    EXPECT_EQ(StoredValues(1133), before);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperation where coord_op_name = 'renamed'"), 0);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperation where coord_op_name = "
                                "'OSGB36 to WGS 84 (renamed)'"),
              1);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperationparamvalue where coord_op_code = 1314"),
              7);

    // A sound list replaces the values; an empty one removes them.
    std::vector<CoordOpParmVal *> good{Value(8605, -84.0, 9001), Value(8606, -107.0, 9001),
                                       Value(8607, -120.0, 9001)};
    EXPECT_TRUE(db->CoordOpParmValDAO->SaveValuesOfOperation(1133, 9603, good));
    EXPECT_EQ(StoredValues(1133), "8605=-84.0 8606=-107.0 8607=-120.0 ");
    EXPECT_EQ(good[0]->operationCode, 1133);
    EXPECT_EQ(good[0]->methodCode, 9603);
    ASSERT_NE(good[0]->uom, nullptr);
    EXPECT_TRUE(db->CoordOpParmValDAO->SaveValuesOfOperation(1133, 9603, {}));
    EXPECT_FALSE(db->CoordOpParmValDAO->HasValuesOfOperation(1133));
}

// Values made for an operation are the data-access object's once handed over, whatever becomes
// of the save: one whose row is refused before its values are reached loses none of them, nor
// does one whose values are refused; so too new values saved for an operation on their own.
TEST_F(CoordOpAccess, HandedOverValuesBelongToTheDataAccessObjectWhateverTheSave)
{
    const struct {
        const char *refused;
        bool caching;
    } cases[] = {{"epsg_coordoperation", true},
                 {"epsg_coordoperation", false},
                 {"epsg_coordoperationparamvalue", true},
                 {"epsg_coordoperationparamvalue", false}};
    double replacement = 1.0; // another value each time, so that a replacement shows
    for (const auto &[refused, caching] : cases) {
        replacement += 1.0;
        SCOPED_TRACE(std::string(refused) + (caching ? ", caching" : ", not caching"));
        db->GetSQLite()->ExecuteCommand(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") +
                                        refused + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        if (caching)
            db->CoordOpParmValDAO->EnableCaching();
        else
            db->CoordOpParmValDAO->DisableCaching();
        auto op = std::make_unique<CoordOp>();
        op->name = "refused";
        op->type = otTransformation;
        op->methodCode = 9603;
        std::vector<std::unique_ptr<CoordOpParmVal>> values;
        for (int parameter : {8605, 8606, 8607})
            values.emplace_back(Value(parameter, 1.0, 9001));
        const std::vector<CoordOpParmVal *> made{values[0].get(), values[1].get(), values[2].get()};
        db->CoordOpParmValDAO->HandOverValues(*op, std::move(values));
        EXPECT_EQ(op->parameterValues, made) << "in order, caching " << caching;

        CoordOp *saved = nullptr;
        try {
            saved = db->CoordOpDAO->SaveNew(std::move(op));
        } catch (const DB::SQLiteException &) {
        }
        EXPECT_EQ(saved, nullptr);
        for (const CoordOpParmVal *value : made)
            EXPECT_TRUE(db->CoordOpParmValDAO->Owns(value)) << value->parameterCode << ", caching " << caching;
        EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperation where coord_op_name = 'refused'"), 0);

        // The values of a stored operation replaced by new ones, as a geo file import saves them.
        const std::string stored = StoredValues(1133);
        std::vector<std::unique_ptr<CoordOpParmVal>> replacing;
        for (int parameter : {8605, 8606, 8607})
            replacing.emplace_back(Value(parameter, replacement, 9001));
        const std::vector<CoordOpParmVal *> handed{replacing[0].get(), replacing[1].get(),
                                                   replacing[2].get()};
        const bool replaced = db->CoordOpParmValDAO->SaveNewValuesOfOperation(1133, 9603,
                                                                           std::move(replacing));
        const bool valuesRefused = std::string(refused) == "epsg_coordoperationparamvalue";
        EXPECT_EQ(replaced, !valuesRefused);
        EXPECT_EQ(StoredValues(1133) == stored, valuesRefused);
        for (const CoordOpParmVal *value : handed)
            EXPECT_TRUE(db->CoordOpParmValDAO->Owns(value)) << value->parameterCode;
        db->GetSQLite()->ExecuteCommand("DROP TRIGGER refuse;");
    }
    db->CoordOpParmValDAO->EnableCaching();
}

TEST_F(CoordOpAccess, NewOperationIsSavedWithValuesAndPath)
{
    auto tfm = std::make_unique<CoordOp>();
    tfm->name = "ED50 to WGS 84 (site)";
    tfm->type = otTransformation;
    tfm->sourceCRSCode = 4230;
    tfm->targetCRSCode = 4326;
    tfm->methodCode = 9603;
    tfm->parameterValues = {Value(8605, -87.0, 9001), Value(8606, -96.0, 9001),
                            Value(8607, -120.0, 9001)};
    CoordOp *saved = db->CoordOpDAO->SaveNew(std::move(tfm));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->code, 35000);
    EXPECT_EQ(StoredValues(35000), "8605=-87.0 8606=-96.0 8607=-120.0 ");
    ASSERT_EQ(saved->parameterValues.size(), 3u); // resolved again after the save
    EXPECT_EQ(saved->parameterValues[1]->operationCode, 35000);

    // A concatenated operation: a null step keeps its place number; a repeated step fails the
    // save as a whole.
    auto chain = std::make_unique<CoordOp>();
    chain->name = "chain";
    chain->type = otConcatenated;
    chain->sourceCRSCode = 4230;
    chain->targetCRSCode = 4326;
    chain->steps = {db->CoordOpDAO->GetByCode(1147), nullptr, db->CoordOpDAO->GetByCode(1146)};
    CoordOp *savedChain = db->CoordOpDAO->SaveNew(std::move(chain));
    ASSERT_NE(savedChain, nullptr);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperationpath where concat_operation_code = "
                                "35001 and single_operation_code = 1146 and op_path_step = 3"),
              1);
    EXPECT_EQ(Codes(savedChain->steps), (std::vector<int>{1147, 1146}));

    auto repeated = std::make_unique<CoordOp>();
    repeated->name = "repeated";
    repeated->type = otConcatenated;
    repeated->steps = {db->CoordOpDAO->GetByCode(1147), db->CoordOpDAO->GetByCode(1147)};
    EXPECT_EQ(db->CoordOpDAO->SaveNew(std::move(repeated)), nullptr);
    EXPECT_FALSE(db->CoordOpDAO->Exists(35002));
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperationpath where concat_operation_code = "
                                "35002"),
              0);

    // Saved as a transformation, a former concatenated operation loses its path rows.
    savedChain->type = otTransformation;
    ASSERT_TRUE(db->CoordOpDAO->Save(savedChain));
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperationpath where concat_operation_code = "
                                "35001"),
              0);
}

TEST_F(CoordOpAccess, DeletingAnOperationTakesItsDependentsAndSparesUsedSteps)
{
    std::vector<int> heard;
    struct Observer : EPSG_DB_Observer {
        std::vector<int> *heard;
        void EntityTypeChanged(int type) override { heard->push_back(type); }
        void AllEntitiesChanged() override {}
        void DatabaseClosed() override {}
    } observer;
    observer.heard = &heard;
    db->AddObserver(&observer);

    // A step of a concatenated operation is refused, and nothing of it goes.
    EXPECT_FALSE(db->CoordOpDAO->DeleteByCode(1147));
    EXPECT_TRUE(db->CoordOpDAO->Exists(1147));
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperationparamvalue where coord_op_code = 1147"),
              7);
    EXPECT_TRUE(heard.empty());

    // The concatenated operation goes with its path rows and its usage.
    CoordOp *held = db->CoordOpDAO->GetByCode(8047);
    ASSERT_TRUE(db->CoordOpDAO->DeleteByCode(8047));
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperationpath"), 0);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_usage where object_table_name = "
                                "'epsg_coordoperation' and object_code = 8047"),
              0);
    EXPECT_EQ(db->CoordOpDAO->GetCached(8047), nullptr);
    EXPECT_EQ(held->steps.size(), 2u); // a pointer taken before stays valid
    EXPECT_EQ(heard, (std::vector<int>{etCoordOp, etUsage}));

    // Now its former step goes, values and usage included.
    ASSERT_TRUE(db->CoordOpDAO->DeleteByCode(1147));
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordoperationparamvalue where coord_op_code = 1147"),
              0);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_usage where object_code = 1147"), 0);
    EXPECT_FALSE(db->CoordOpDAO->DeleteByCode(1147));
    db->RemoveObserver(&observer);
}

TEST_F(CoordOpAccess, ParameterUsagesAreWrittenAndRemoved)
{
    CoordOpParm_EPSG_DAO &parameters = *db->CoordOpParmDAO;
    parameters.DeleteParameterUsages(9603);
    ASSERT_TRUE(parameters.InsertParameterUsage(9603, 8607, 0, false));
    ASSERT_TRUE(parameters.InsertParameterUsage(9603, 8605, 1, true));
    EXPECT_FALSE(parameters.InsertParameterUsage(9603, 8605, 2, true)); // key taken
    std::vector<CoordOpParm *> list;
    parameters.GetParametersOfMethod(9603, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->code, 8607);
    EXPECT_FALSE(list[0]->signReversal);
    EXPECT_EQ(list[1]->code, 8605);
    EXPECT_TRUE(list[1]->signReversal);
    EXPECT_EQ(list[1]->metadata.dataSource, "EPSG");
}

// The stored text of a record changes exactly when one of its own rows changes: a value in its
// last bits (which SQLite's 15-digit text would hide), its usage, an operation's parameter
// value; saves of other records leave it as it was.
TEST(StoredRecordText, ChangesExactlyWithTheRecordsOwnRows)
{
    auto db = RefDb::Open();
    struct Case {
        const char *name;
        int type, code;
        const char *sql;
        bool changes;
    } cases[] = {
        {"semi-major axis 2 units in the last place", etEllipsoid, 7022,
         "update epsg_ellipsoid set semi_major_axis = 6378388.000000002 where ellipsoid_code = "
         "7022",
         true},
        {"another ellipsoid renamed", etEllipsoid, 7022,
         "update epsg_ellipsoid set ellipsoid_name = 'Renamed' where ellipsoid_code = 7030", false},
        {"the CRS's extent", etCoordRefSys, 4230,
         "update epsg_usage set extent_code = 1262 where usage_code = 10002", true},
        {"another CRS's extent", etCoordRefSys, 4230,
         "update epsg_usage set extent_code = 1262 where usage_code = 10003", false},
        {"the false easting", etCoordOp, 16031,
         "update epsg_coordoperationparamvalue set parameter_value = 500001 where coord_op_code "
         "= 16031 and parameter_code = 8806",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = StoredRecordText(*db, c.type, c.code);
        ASSERT_FALSE(before.empty());
        RefDb::Exec(*db, c.sql);
        EXPECT_EQ(StoredRecordText(*db, c.type, c.code) != before, c.changes);
    }
    EXPECT_NE(StoredRecordText(*db, etEllipsoid, 7022), StoredRecordText(*db, etEllipsoid, 99999))
        << "a missing record reads as no rows";
}

// What a record's stored rows name but the database does not hold, by kind and code: the check
// a save makes before it commits, so that no row refers to a record deleted meanwhile.
TEST(MissingReferences, NameWhatTheRowsOfARecordReferToThatIsGone)
{
    struct Case {
        const char *name;
        int type, code;
        const char *sql;
        std::vector<std::string> missing;
    } cases[] = {
        {"nothing deleted", etCoordRefSys, 23031, "", {}},
        {"the projection", etCoordRefSys, 23031,
         "delete from epsg_coordoperation where coord_op_code = 16031", {"projection 16031"}},
        {"the base CRS and the coordinate system", etCoordRefSys, 23031,
         "delete from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230;"
         "delete from epsg_coordinatesystem where coord_sys_code = 4400",
         {"coordinate system 4400", "base CRS 4230"}},
        {"the extent and scope of its usage", etCoordRefSys, 4230,
         "delete from epsg_extent where extent_code = 1296;"
         "delete from epsg_scope where scope_code = 1027",
         {"extent 1296", "scope 1027"}},
        {"a datum's ellipsoid", etDatum, 6230,
         "delete from epsg_ellipsoid where ellipsoid_code = 7022", {"ellipsoid 7022"}},
        {"an ellipsoid's unit", etEllipsoid, 7022,
         "delete from epsg_unitofmeasure where uom_code = 9001", {"unit 9001"}},
        {"a step of a concatenated operation", etCoordOp, 8047,
         "delete from epsg_coordoperation where coord_op_code = 1146", {"step 1146"}},
        {"a parameter value's unit", etCoordOp, 16031,
         "delete from epsg_unitofmeasure where uom_code = 9102", {"unit 9102"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto db = RefDb::Open();
        if (*c.sql)
            RefDb::Exec(*db, c.sql);
        EXPECT_EQ(MissingReferences(*db, c.type, c.code), c.missing);
        EXPECT_TRUE(StoredRecordExists(*db, c.type, c.code));
    }
    auto db = RefDb::Open();
    RefDb::Exec(*db, "delete from epsg_coordinatereferencesystem where coord_ref_sys_code = 23031");
    EXPECT_FALSE(StoredRecordExists(*db, etCoordRefSys, 23031));
}
