// The CRS and operation forms on the reference fixture (read-only) and a user database holding
// the same rows, and on the reference built from the EPSG dataset with a user database of copies
// from it; rows checked in SQLite.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

#include "PickCode.h"
#include "RealDatabaseWindows.h"
#include "WindowFixture.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"

using namespace Gui::MsgResult;


TEST_F(WindowTest, FactoryOpensTheCRSAndOperationForms)
{
    for (int type : {3, 7}) {
        const int code = type == 3 ? 16031 : 23031;
        Gui::DBForm *form = CreateDBForm(type, nullptr, code, 0, 0, ref.get());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->HasEntity());
        delete form;
    }
    auto crs = std::make_unique<Gui::TCRSDetails>(nullptr, ref.get(), 0, 0, 23031);
    EXPECT_EQ(crs->windowTitle(), "Coordinate Ref Sys: ED50 / UTM zone 31N");
    EXPECT_FALSE(crs->ProjectionPanel->isHidden());
    EXPECT_TRUE(crs->DatumPanel->isHidden());
    EXPECT_TRUE(crs->Transformations->isHidden());
    EXPECT_FALSE(crs->findChild<QPushButton *>("SaveBtn")->isEnabled());
    // A read-only kind snaps back.
    crs->Type->setCurrentIndex(3);
    emit crs->Type->activated(3);
    EXPECT_EQ(crs->Type->currentIndex(), 6);
    EXPECT_FALSE(crs->ProjectionPanel->isHidden());
}

TEST_F(WindowTest, GeographicCRSChangedToProjectedLosesItsDatum)
{
    Gui::TCRSDetails form(nullptr, user.get(), 0, 0, 4230);
    EXPECT_FALSE(form.Transformations->isHidden());
    EXPECT_GE(form.Transformations->topLevelItemCount(), 1);
    form.Type->setCurrentIndex(6);
    emit form.Type->activated(6);
    EXPECT_FALSE(form.ProjectionPanel->isHidden());
    EXPECT_TRUE(form.DatumPanel->isHidden());
    PickCode(form.CoordSys, 4400);
    PickCode(form.SourceCRS, 4326);
    PickCode(form.Projection, 16031);
    EXPECT_FALSE(form.IsUnchanged());
    QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    EXPECT_EQ(Query("select coord_ref_sys_kind from epsg_coordinatereferencesystem where "
                    "coord_ref_sys_code = 4230"),
              "projected");
    EXPECT_EQ(Query("select ifnull(datum_code, 0) || '/' || coord_sys_code || '/' || base_crs_code || "
                    "'/' || projection_conv_code from epsg_coordinatereferencesystem where "
                    "coord_ref_sys_code = 4230"),
              "0/4400/4326/16031");
}

// A CRS re-typed to a kind its parts do not fit is refused by name at save, before any question,
// and nothing is stored: a vertical CRS made geographic 2D still has its vertical datum. Given a
// geodetic datum, its coordinate system left blank is named by the question and may be saved.
using CRSKindWindowTest = RealDatabaseWindowTest;
TEST_F(CRSKindWindowTest, ACRSWhosePartsDoNotFitItsKindIsRefusedByName)
{
    using namespace Domain::EPSG;
    CRSManager manager;
    const int code = manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 5703); // NAVD88 height
    ASSERT_NE(code, 0) << manager.GetLastError();
    ASSERT_NE(manager.ImportEntity(&Ref(), &User(), etDatum, 6230), 0) << manager.GetLastError();
    const auto row = [this, code] {
        return ManagementTest::Text(User(), "select coord_ref_sys_kind || '/' || ifnull(coord_sys_code, 0) || '/' || "
                                            "ifnull(datum_code, 0) from epsg_coordinatereferencesystem where "
                                            "coord_ref_sys_code = " +
                                                std::to_string(code));
    };
    const std::string stored = row();
    ASSERT_EQ(stored, "vertical/6499/5103");

    Gui::TCRSDetails form(nullptr, &User(), 0, 0, code);
    form.Type->setCurrentIndex(crsGeographic2D);
    emit form.Type->activated(crsGeographic2D);
    Gui::QueueMessageBoxAnswer(Yes); // were the blank coordinate system asked about first
    QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    Gui::ClearNextMessageBoxAnswer();
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    EXPECT_EQ(boxes[0].text, "Coordinate Reference System " + std::to_string(code) +
                                 " cannot be saved as geographic 2D: datum 5103 is type vertical but expected "
                                 "geodetic or dynamic geodetic");
    EXPECT_EQ(row(), stored);

    PickCode(form.Datum, 6230);
    Gui::QueueMessageBoxAnswer(Yes);
    QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Coordinate System is blank or invalid.\n\nContinue with save?");
    EXPECT_EQ(row(), "geographic 2D/0/6230");
}

TEST_F(WindowTest, EditedScopeSharedWithAnotherUsageGetsARecordOfItsOwn)
{
    ASSERT_GE(Count("from epsg_usage where scope_code = 1142"), 2);
    const std::string before = Query("select scope from epsg_scope where scope_code = 1142");
    Gui::TCRSDetails form(nullptr, user.get(), 0, 0, 23031);
    form.Scope->setPlainText("Cadastre of one county.");
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select scope from epsg_scope where scope_code = 1142"), before);
    EXPECT_EQ(Query("select s.scope from epsg_usage u join epsg_scope s on s.scope_code = "
                    "u.scope_code where u.usage_code = 10006"),
              "Cadastre of one county.");
    EXPECT_EQ(Query("select scope_code from epsg_usage where usage_code = 10007"), "1142");
}

TEST_F(WindowTest, AFailedUsageSaveStoresNothingOfTheCRS)
{
    user->GetSQLite()->ExecuteScript(
        "CREATE TRIGGER no_usage BEFORE UPDATE ON epsg_usage BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Gui::SetNextMessageBoxAnswer(Ok);
    {
        Gui::TCRSDetails form(nullptr, user.get(), 0, 0, 23031);
        form.IDFrame(); // frames exist
        auto *name = form.findChild<QLineEdit *>("Name");
        ASSERT_NE(name, nullptr);
        name->setText("renamed");
        form.Scope->setPlainText("new scope");
        EXPECT_FALSE(form.ValidateAndSave());
    }
    EXPECT_EQ(Gui::LastMessageBox().text, "UNABLE TO SAVE DATA\n\nrefused");
    EXPECT_EQ(Query("select coord_ref_sys_name from epsg_coordinatereferencesystem where "
                    "coord_ref_sys_code = 23031"),
              "ED50 / UTM zone 31N");
    EXPECT_EQ(Count("from epsg_scope where scope = 'new scope'"), 0);
}

TEST_F(WindowTest, OperationFormParameterCountAndTolerances)
{
    // 7 parameters, 6 stored values.
    user->GetSQLite()->ExecuteScript(
        "DELETE FROM epsg_coordoperationparamvalue WHERE coord_op_code = 1314 AND parameter_code = 8611;");
    Gui::SetNextMessageBoxAnswer(Ok);
    {
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 1314);
        EXPECT_EQ(Gui::LastMessageBox().text,
                  "Number of parameters defined by method: 7\nNumber of parameters found in value "
                  "table: 6");
        EXPECT_EQ(form.Grid->rowCount(), 7);
    }
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 16031);
    EXPECT_EQ(form.windowTitle(), "Projection: UTM zone 31N");
    ASSERT_EQ(form.Grid->rowCount(), 5);
    EXPECT_TRUE(form.IsUnchanged());
    // Row 1 is the longitude of origin in degrees, row 3 the false easting in metres.
    ASSERT_EQ(form.Grid->item(1, 2)->data(Qt::UserRole).toInt(), 9102);
    const QString longitude = form.Grid->item(1, 1)->text();
    form.Grid->item(1, 1)->setText("3.000000005");
    EXPECT_TRUE(form.IsUnchanged()) << "5e-9 degrees lies within the degree tolerance";
    form.Grid->item(1, 1)->setText(longitude);
    ASSERT_EQ(form.Grid->item(3, 2)->data(Qt::UserRole).toInt(), 9001);
    form.Grid->item(3, 1)->setText("500000.000000005");
    EXPECT_FALSE(form.IsUnchanged()) << "5e-9 metres is a change";
    // Saved values come back in their units.
    form.Grid->item(3, 1)->setText("500100");
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select parameter_value from epsg_coordoperationparamvalue where coord_op_code "
                    "= 16031 and parameter_code = 8806"),
              "500100.0");
}

TEST_F(WindowTest, ConcatenatedOperationStepsAndTheStepLimit)
{
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 8047);
    EXPECT_EQ(form.windowTitle(), "Concatenated Operation: ED50 to WGS 84 (15)");
    EXPECT_FALSE(form.StepPanel->isHidden());
    const int steps = form.Step->count();
    ASSERT_GE(steps, 2);
    EXPECT_EQ(form.Method->currentIndex(), Gui::GetTag(form.Method)) << "the step's method, locked";
    QTest::mouseClick(form.DeleteStepBtn, Qt::LeftButton);
    EXPECT_EQ(form.Step->count(), steps - 1);
    // Fill the list to ten with copies of the first step, then ask for an eleventh.
    auto *columns = static_cast<Gui::TColumnComboBox *>(form.Step);
    while (form.Step->count() < 10)
        columns->AddRow({QString::number(form.Step->count() + 1) + ":", columns->RowText(0, 1),
                         columns->RowText(0, 2), QString()},
                        QIcon());
    Gui::SetNextMessageBoxAnswer(Ok);
    form.AddStepBtnClick();
    EXPECT_EQ(Gui::LastMessageBox().text, "Maximum 10 steps allowed");
    EXPECT_EQ(form.Step->count(), 10);
}

// The operation form stores only what a conversion can set up: a chain whose steps lead from its
// source CRS to its target CRS, values with a unit of their parameter's kind. What it refuses is
// said as the CRS Manager says it, and the rows stay as they were.
TEST_F(WindowTest, OperationFormRefusesWhatCannotBeComputed)
{
    const auto path = [&] {
        return Query("select group_concat(single_operation_code, ',') from (select "
                     "single_operation_code from epsg_coordoperationpath where "
                     "concat_operation_code = 8047 order by op_path_step)");
    };
    {
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 8047);
        ASSERT_EQ(path(), "1147,1146");
        form.DeleteStepBtnClick(); // ED50 to ED87 alone cannot reach WGS 84
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text,
                  "the steps do not lead from ED50 (4230) to WGS 84 (4326): the last step, step 1 "
                  "\"ED50 to ED87 (2)\", ends at ED87 (4231), not at the target CRS WGS 84 (4326)");
        EXPECT_EQ(path(), "1147,1146");
    }
    const auto translation = [&] {
        return Query("select parameter_value || ' ' || uom_code from epsg_coordoperationparamvalue "
                     "where coord_op_code = 1133 and parameter_code = 8605");
    };
    {
        // An X translation stored in degrees (the grid refuses the choice itself): set-up would
        // refuse it, and so does the save.
        user->GetSQLite()->ExecuteScript("update epsg_coordoperationparamvalue set uom_code = 9102 "
                                         "where coord_op_code = 1133 and parameter_code = 8605");
        user->ResetCaches();
        const std::string before = translation();
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 1133);
        ASSERT_EQ(form.Grid->item(0, 0)->text(), "X-axis translation");
        ASSERT_EQ(form.Grid->item(0, 2)->data(Qt::UserRole).toInt(), 9102);
        form.Grid->item(0, 1)->setText("-88");
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text,
                  "X-axis translation: \"degree\" is not a unit of length");
        EXPECT_EQ(form.Grid->currentColumn(), 2);
        EXPECT_EQ(translation(), before);
    }
    {
        // A value stored without a unit (an older user database): it is not saved so again.
        user->GetSQLite()->ExecuteScript("update epsg_coordoperationparamvalue set uom_code = NULL "
                                         "where coord_op_code = 1133 and parameter_code = 8605");
        user->ResetCaches();
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 1133);
        form.Grid->item(0, 1)->setText("-88");
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, "X-axis translation: a unit of measure is required");
        // Given its unit, it saves.
        form.Grid->item(0, 2)->setData(Qt::UserRole, 9001);
        form.Grid->item(0, 1)->setText("-88");
        Gui::TakeMessageBoxRecords();
        EXPECT_TRUE(form.ValidateAndSave());
        EXPECT_EQ(translation(), "-88.0 9001");
    }
}

// A Helmert transformation's scale difference of -1 or less (a scale of 0 or below, which sends
// every point to the translation) is refused at the save by name, in the unit shown, its cell
// current; the stored row stays as it was. Just above the limit it is stored.
TEST_F(WindowTest, OperationFormRefusesAScaleOfZeroOrBelow)
{
    const auto scale = [&] {
        return Query("select parameter_value || ' ' || uom_code from epsg_coordoperationparamvalue "
                     "where coord_op_code = 1314 and parameter_code = 8611");
    };
    const std::string before = scale();
    int row = -1;
    {
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 1314);
        for (int r = 0; r < form.Grid->rowCount(); ++r)
            if (form.Grid->item(r, 0)->text() == "Scale difference")
                row = r;
        ASSERT_GE(row, 0);
        ASSERT_EQ(form.Grid->item(row, 2)->data(Qt::UserRole).toInt(), 9202);
        for (const char *value : {"-1000000", "-2500000"}) {
            SCOPED_TRACE(value);
            form.Grid->item(row, 1)->setText(value);
            form.Grid->setCurrentCell(0, 0);
            Gui::QueueMessageBoxAnswer(Ok);
            EXPECT_FALSE(form.ValidateAndSave());
            EXPECT_EQ(Gui::LastMessageBox().text, std::string("Scale difference: \"") + value +
                                                      "\" is not a number greater than -1000000 parts per million");
            EXPECT_EQ(form.Grid->currentRow(), row);
            EXPECT_EQ(form.Grid->currentColumn(), 1);
            EXPECT_EQ(scale(), before);
        }
    }
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 1314);
    form.Grid->item(row, 1)->setText("-999999");
    Gui::TakeMessageBoxRecords();
    EXPECT_TRUE(form.ValidateAndSave()) << Gui::LastMessageBox().text;
    EXPECT_EQ(scale(), "-999999.0 9202");
}

// The operation form stores no projection its method cannot compute with: a latitude beyond the
// pole (in degrees or radians) or a scale factor of 0 is refused at the save by the parameter's
// name, with the value and the range, its cell current; the stored row stays as it was.
TEST_F(WindowTest, OperationFormRefusesAProjectionThatCannotCompute)
{
    const auto stored = [&] {
        return Query("select group_concat(parameter_value || ' ' || uom_code, ', ') from (select "
                     "parameter_value, uom_code from epsg_coordoperationparamvalue where coord_op_code = "
                     "16031 order by parameter_code)");
    };
    const std::string before = stored();
    struct Case {
        int row; // 0 latitude of origin, 2 scale factor
        const char *value;
        int unit;
        const char *refusal;
    } const cases[] = {
        {0, "91", 9102, "Latitude of natural origin: \"91\" is not a latitude from -90 to 90 degree"},
        {0, "-95", 9102, "Latitude of natural origin: \"-95\" is not a latitude from -90 to 90 degree"},
        {0, "1.5708", 9101, "Latitude of natural origin: \"1.5708\" is not a latitude from -1.57079633 to 1.57079633 radian"},
        {2, "0", 9201, "Scale factor at natural origin: \"0\" is not a number greater than 0 in unity"},
        {2, "-0.5", 9201, "Scale factor at natural origin: \"-0.5\" is not a number greater than 0 in unity"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 16031);
        ASSERT_EQ(form.Grid->rowCount(), 5);
        form.Grid->item(c.row, 2)->setData(Qt::UserRole, c.unit);
        form.Grid->item(c.row, 1)->setText(c.value);
        form.Grid->setCurrentCell(4, 0);
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, c.refusal);
        EXPECT_EQ(form.Grid->currentRow(), c.row);
        EXPECT_EQ(form.Grid->currentColumn(), 1);
        EXPECT_EQ(stored(), before);
    }
    // The pole itself is the origin of a polar Transverse Mercator: it is stored.
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 16031);
    form.Grid->item(0, 2)->setData(Qt::UserRole, 9102);
    form.Grid->item(0, 1)->setText("-90");
    Gui::TakeMessageBoxRecords();
    EXPECT_TRUE(form.ValidateAndSave()) << Gui::LastMessageBox().text;
    EXPECT_EQ(Query("select parameter_value || ' ' || uom_code from epsg_coordoperationparamvalue where "
                    "coord_op_code = 16031 and parameter_code = 8801"),
              "-90.0 9102");
}

namespace {
struct ConversionParameter {
    int code;
    const char *name;
    double value;
    int unit;
};

// The rows of a conversion `code` of method `method` with its parameters and their values, for a
// user database (the method and the parameters where the database does not hold them yet).
std::string ConversionRows(int method, const char *methodName, int code, const char *name,
                           const std::vector<ConversionParameter> &parameters)
{
    const std::string m = std::to_string(method);
    std::string sql = "INSERT OR IGNORE INTO epsg_coordoperationmethod VALUES (" + m + ", '" + methodName +
                      "', 1, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
                      "INSERT INTO epsg_coordoperation VALUES (" + std::to_string(code) + ", '" + name +
                      "', 'conversion', NULL, NULL, NULL, NULL, NULL, '', NULL, " + m +
                      ", NULL, NULL, '', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);";
    int order = 0;
    for (const auto &p : parameters) {
        const std::string parameter = std::to_string(p.code);
        sql += "INSERT OR IGNORE INTO epsg_coordoperationparam VALUES (" + parameter + ", '" + p.name +
               "', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
               "INSERT OR IGNORE INTO epsg_coordoperationparamusage VALUES (" + m + ", " + parameter + ", " +
               std::to_string(++order) + ", 'No');"
               "INSERT INTO epsg_coordoperationparamvalue VALUES (" + std::to_string(code) + ", " + m + ", " +
               parameter + ", " + std::to_string(p.value) + ", NULL, " + std::to_string(p.unit) + ");";
    }
    return sql;
}

// The user database with a Lambert conic conformal (2SP) conversion, 19000, of standard parallels
// 20 and 40 degrees.
class LambertConversionTest : public WindowTest {
protected:
    std::string ExtraUserRows() const override
    {
        return ConversionRows(9802, "Lambert Conic Conformal (2SP)", 19000, "Test Lambert",
                              {{8821, "Latitude of false origin", 10.0, 9102},
                               {8822, "Longitude of false origin", 5.0, 9102},
                               {8823, "Latitude of 1st standard parallel", 20.0, 9102},
                               {8824, "Latitude of 2nd standard parallel", 40.0, 9102},
                               {8826, "Easting at false origin", 0.0, 9001},
                               {8827, "Northing at false origin", 0.0, 9001}});
    }
};

// The user database with a polar stereographic (variant A) conversion, 19010, about the north
// pole.
class PolarStereographicConversionTest : public WindowTest {
protected:
    std::string ExtraUserRows() const override
    {
        return ConversionRows(9810, "Polar Stereographic (variant A)", 19010, "Test polar",
                              {{8801, "Latitude of natural origin", 90.0, 9102},
                               {8802, "Longitude of natural origin", 0.0, 9102},
                               {8805, "Scale factor at natural origin", 0.994, 9201},
                               {8806, "False easting", 2000000.0, 9001},
                               {8807, "False northing", 2000000.0, 9001}});
    }
};
} // namespace

// A cone's standard parallel at a pole, or two parallels symmetric about the equator, are refused
// at the save by name; the 2nd parallel's cell is made current; the stored rows stay as they
// were.
TEST_F(LambertConversionTest, OperationFormRefusesParallelsThatMakeNoCone)
{
    const auto stored = [&] {
        return Query("select group_concat(parameter_value, ', ') from (select parameter_value from "
                     "epsg_coordoperationparamvalue where coord_op_code = 19000 order by parameter_code)");
    };
    const std::string before = stored();
    ASSERT_EQ(before, "10.0, 5.0, 20.0, 40.0, 0.0, 0.0");
    struct Case {
        const char *first, *second;
        const char *refusal;
    } const cases[] = {
        {"20", "90",
         "Latitude of 2nd standard parallel: \"90\" is not a latitude between -90 and 90 degree, the poles excluded"},
        {"-20", "20",
         "The standard parallels \"Latitude of 1st standard parallel\" (8823) and \"Latitude of 2nd standard "
         "parallel\" (8824) lie symmetric about the equator, where the cone's constant is 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal);
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 19000);
        ASSERT_EQ(form.Grid->rowCount(), 6);
        ASSERT_EQ(form.Grid->item(3, 0)->text(), "Latitude of 2nd standard parallel");
        form.Grid->item(2, 1)->setText(c.first);
        form.Grid->item(3, 1)->setText(c.second);
        form.Grid->setCurrentCell(0, 0);
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, c.refusal);
        EXPECT_EQ(form.Grid->currentRow(), 3);
        EXPECT_EQ(stored(), before);
    }
    // Parallels on either side of the equator that are not symmetric make a cone: saved.
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 19000);
    form.Grid->item(2, 1)->setText("-20");
    form.Grid->item(3, 1)->setText("30");
    Gui::TakeMessageBoxRecords();
    EXPECT_TRUE(form.ValidateAndSave()) << Gui::LastMessageBox().text;
    EXPECT_EQ(stored(), "10.0, 5.0, -20.0, 30.0, 0.0, 0.0");
}

// Polar stereographic variant A is computed about a pole: the operation form refuses a latitude
// of natural origin anywhere else at the save, its cell current, and stores the other pole.
TEST_F(PolarStereographicConversionTest, OperationFormRefusesAnOriginOffThePole)
{
    const auto stored = [&] {
        return Query("select parameter_value || ' ' || uom_code from epsg_coordoperationparamvalue where "
                     "coord_op_code = 19010 and parameter_code = 8801");
    };
    ASSERT_EQ(stored(), "90.0 9102");
    for (const char *value : {"45", "0", "-89.999999"}) {
        SCOPED_TRACE(value);
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 19010);
        ASSERT_EQ(form.Grid->rowCount(), 5);
        ASSERT_EQ(form.Grid->item(0, 0)->text(), "Latitude of natural origin");
        form.Grid->item(0, 1)->setText(value);
        form.Grid->setCurrentCell(4, 0);
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, std::string("Latitude of natural origin: \"") + value +
                                                  "\" is not a latitude at a pole, -90 or 90 degree");
        EXPECT_EQ(form.Grid->currentRow(), 0);
        EXPECT_EQ(stored(), "90.0 9102");
    }
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 19010);
    form.Grid->item(0, 1)->setText("-90");
    Gui::TakeMessageBoxRecords();
    EXPECT_TRUE(form.ValidateAndSave()) << Gui::LastMessageBox().text;
    EXPECT_EQ(stored(), "-90.0 9102");
}

TEST_F(WindowTest, OperationUnitChooserConvertsTheValueOrPutsTheUnitBack)
{
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 16031);
    ASSERT_EQ(form.Grid->item(1, 2)->data(Qt::UserRole).toInt(), 9102);
    // Longitude of origin 3 degrees, chosen in radians: the text follows the unit.
    form.Grid->item(1, 2)->setData(Qt::UserRole, 9101);
    form.Grid->item(1, 2)->setText("radian");
    EXPECT_NEAR(form.Grid->item(1, 1)->text().toDouble(), 0.0523598776, 1e-9);
    // Back to degrees: the value comes back, within the nine decimals the radian text keeps.
    form.Grid->item(1, 2)->setData(Qt::UserRole, 9102);
    EXPECT_NEAR(form.Grid->item(1, 1)->text().toDouble(), 3.0, 1e-7);
    // On the reference nothing can be chosen: the shown unit comes back.
    Gui::TCoordOpDetails locked(nullptr, ref.get(), 0, 0, 16031);
    locked.Grid->item(3, 2)->setData(Qt::UserRole, 9104);
    EXPECT_EQ(locked.Grid->item(3, 2)->data(Qt::UserRole).toInt(), 9001);
    EXPECT_FALSE(locked.Grid->item(3, 1)->flags() & Qt::ItemIsEditable);
}
