// The CRS Manager's Create Transformation page on the reference database built from the EPSG
// dataset and a fresh user database: what the page saves computes what it says (checked against
// the tests' own closed formulas), what cannot compute is refused by name when it is saved and
// when a conversion sets it up, a grid file that cannot be used is named at the save, and the
// delete of a chain leaves its transformations.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTableWidget>

#include "../../Domain/EPSG/Grids/NTv2TestFiles.h"
#include "PickCode.h"
#include "RealDatabaseWindows.h"
#include "DB/SQLite.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/CRSManagerDeletePage.h"
#include "Gui/Database/CRSManagerForm.h"
#include "Gui/Database/CRSManagerTransformationPage.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Domain::EPSG;
using namespace Gui::MsgResult;
using Gui::TCreateTransformationPage;
using Gui::TCRSManagerForm;
namespace fs = std::filesystem;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;
constexpr double ArcSecond = Degree / 3600.0;

class TransformationPageTest : public ManagerWindowTest {
protected:

    // Copies records of the reference into the user database, where the page picks them.
    void Copy(int entityType, std::initializer_list<int> codes)
    {
        CRSManager manager;
        for (int code : codes)
            ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), entityType, code), code)
                << manager.GetLastError();
    }
    TCreateTransformationPage &Page()
    {
        return *Manager().TransformationPage;
    }
    // The first step of a transformation by a method, its rows filled by parameter code (a
    // value as typed; the unit as the page proposes it).
    void FillTransformation(const std::string &name, int source, int target, int method,
                            const std::map<int, std::string> &values)
    {
        TCreateTransformationPage &page = Page();
        page.TransformationWizardCancelButton->click(); // a fresh page
        page.TransformationName->setText(QString::fromStdString(name));
        PickCode(page.TransformationSourceCRS, source);
        PickCode(page.TransformationTargetCRS, target);
        PickCode(page.TransformationMethod, method);
        const CoordOpMethod *parameters = User().CoordOpMethodDAO->GetByCode(method);
        ASSERT_NE(parameters, nullptr);
        ASSERT_EQ(page.TransformationMethodParameters->rowCount(),
                  static_cast<int>(parameters->parameters.size()));
        for (int row = 0; row < page.TransformationMethodParameters->rowCount(); ++row) {
            const auto value = values.find(parameters->parameters[row]->code);
            page.TransformationMethodParameters->item(row, 1)->setText(
                value == values.end() ? QString() : QString::fromStdString(value->second));
        }
    }
    int RowOf(int method, int parameterCode)
    {
        const CoordOpMethod *parameters = User().CoordOpMethodDAO->GetByCode(method);
        for (std::size_t i = 0; i < parameters->parameters.size(); ++i)
            if (parameters->parameters[i]->code == parameterCode)
                return static_cast<int>(i);
        ADD_FAILURE() << "no parameter " << parameterCode << " in method " << method;
        return 0;
    }
    // Next on the first step, then Create; the boxes shown on the way.
    std::vector<Gui::MessageBoxRecord> Create()
    {
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Ok);
        Gui::QueueMessageBoxAnswer(Ok);
        Page().TransformationWizardNextButton->click();
        if (Page().TransformationWizardStep() == 1)
            Page().TransformationWizardNextButton->click();
        Gui::ClearNextMessageBoxAnswer();
        return Gui::TakeMessageBoxRecords();
    }
    int CodeOf(const std::string &name)
    {
        return User().GetSQLite()->ExecuteScalar(
            "select coalesce(max(coord_op_code), 0) from epsg_coordoperation where "
            "coord_op_name = '" + name + "'");
    }
    // The stored operation set up as a conversion sets it up; null with the reason in `error`.
    std::unique_ptr<CoordinateTransformation> SetUp(int code, std::string &error)
    {
        User().ResetCaches();
        CoordOp *operation = User().CoordOpDAO->GetByCode(code);
        EXPECT_NE(operation, nullptr) << code;
        return std::unique_ptr<CoordinateTransformation>(
            CreateCoordinateTransformation(operation, false, error, User().GetDatabaseFolder()));
    }
};

// ---- The test's own closed formulas ------------------------------------------------------------

struct Ellipsoid {
    double a, inverseFlattening;
};
constexpr Ellipsoid Grs80{6378137.0, 298.257222101};
constexpr Ellipsoid Wgs84{6378137.0, 298.257223563};

struct Vector {
    double x, y, z;
};

Vector Geocentric(const Ellipsoid &e, double latitude, double longitude, double height)
{
    const double f = 1.0 / e.inverseFlattening;
    const double e2 = f * (2.0 - f);
    const double n = e.a / std::sqrt(1.0 - e2 * std::sin(latitude) * std::sin(latitude));
    return {(n + height) * std::cos(latitude) * std::cos(longitude),
            (n + height) * std::cos(latitude) * std::sin(longitude),
            (n * (1.0 - e2) + height) * std::sin(latitude)};
}

// The fifteen values of a time-dependent position vector transformation, in the units the page
// proposes for them: metres, arc-seconds, ppm, per year, and the reference epoch in years.
struct TimeDependentHelmert {
    double t[3], r[3], s, dt[3], dr[3], ds, epoch;

    // The position vector formula (EPSG Guidance Note 7-2) with every value moved to `at`.
    Vector Apply(const Vector &p, double at) const
    {
        const double years = at - epoch;
        double tx[3], rx[3];
        for (int i = 0; i < 3; ++i) {
            tx[i] = t[i] + dt[i] * years;
            rx[i] = (r[i] + dr[i] * years) * ArcSecond;
        }
        const double m = 1.0 + (s + ds * years) * 1e-6;
        return {m * (p.x - rx[2] * p.y + rx[1] * p.z) + tx[0],
                m * (rx[2] * p.x + p.y - rx[0] * p.z) + tx[1],
                m * (-rx[1] * p.x + rx[0] * p.y + p.z) + tx[2]};
    }
    std::map<int, std::string> Texts() const
    {
        const auto text = [](double value) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.10g", value);
            return std::string(buffer);
        };
        std::map<int, std::string> texts;
        for (int i = 0; i < 3; ++i) {
            texts[8605 + i] = text(t[i]);
            texts[8608 + i] = text(r[i]);
            texts[1040 + i] = text(dt[i]);
            texts[1043 + i] = text(dr[i]);
        }
        texts[8611] = text(s);
        texts[1046] = text(ds);
        texts[1047] = text(epoch);
        return texts;
    }
};

// Rates far above real ones, so that the epoch shows in every digit the test compares.
constexpr TimeDependentHelmert Tfm{{0.0541, 0.0502, -0.0538},
                                   {0.000891, 0.00539, -0.008712},
                                   0.0012,
                                   {0.013, -0.021, 0.034},
                                   {0.0015, -0.0009, 0.0021},
                                   0.012,
                                   2010.0};

} // namespace

// A 1054 transformation made through the page with the units it proposes computes the
// time-dependent Helmert transformation: at the reference epoch and 10.5 years later it agrees
// with the closed formula to 0.1 mm.
TEST_F(TransformationPageTest, ATimeDependentTransformationWithTheProposedUnitsComputesTheFormula)
{
    Copy(etCoordRefSys, {4258, 4326});
    FillTransformation("ETRS89 to WGS 84 (own time-dependent)", 4258, 4326, 1054, Tfm.Texts());
    // Every row has a unit; the rates and the epoch in the dataset's own.
    QTableWidget *grid = Page().TransformationMethodParameters;
    const std::pair<int, const char *> units[] = {{1040, "metres per year"},
                                                  {1044, "arc-seconds per year"},
                                                  {1046, "parts per million per year"},
                                                  {1047, "year"}};
    for (const auto &[parameter, unit] : units)
        EXPECT_EQ(grid->item(RowOf(1054, parameter), 2)->text().toStdString(), unit) << parameter;
    const auto boxes = Create();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "New transformation \"ETRS89 to WGS 84 (own time-dependent)\" "
                             "successfully created in User DB");
    const int code = CodeOf("ETRS89 to WGS 84 (own time-dependent)");
    ASSERT_NE(code, 0);
    EXPECT_EQ(ManagementTest::Text(User(), "select group_concat(parameter_code || ':' || uom_code) "
                                           "from (select * from epsg_coordoperationparamvalue "
                                           "where coord_op_code = " + std::to_string(code) +
                                           " and parameter_code between 1040 and 1047 order by "
                                           "parameter_code)"),
              "1040:1042,1041:1042,1042:1042,1043:1043,1044:1043,1045:1043,1046:1041,1047:1029");

    std::string error;
    auto transformation = SetUp(code, error);
    ASSERT_NE(transformation, nullptr) << error;
    const double points[][3] = {{52.5203, 13.4046, 100.035}, {40.4168, -3.7038, 667.0},
                                {64.1466, -21.9426, 15.2}};
    for (const double epoch : {2010.0, 2020.5}) {
        transformation->SetCoordinateEpoch(epoch);
        for (const auto &point : points) {
            SCOPED_TRACE(std::to_string(epoch) + " at " + std::to_string(point[0]));
            double lat = point[0] * Degree, lon = point[1] * Degree, h = point[2];
            double x = 0, y = 0, z = 0;
            ASSERT_TRUE(transformation->TryTransform(lat, lon, h, x, y, z));
            const Vector expected = Tfm.Apply(Geocentric(Grs80, point[0] * Degree,
                                                         point[1] * Degree, point[2]),
                                              epoch);
            const Vector got = Geocentric(Wgs84, lat, lon, h);
            EXPECT_NEAR(got.x, expected.x, 1e-4);
            EXPECT_NEAR(got.y, expected.y, 1e-4);
            EXPECT_NEAR(got.z, expected.z, 1e-4);
        }
    }
}

// Typing into a parameter cell starts its edit, as in the other grids: no F2 or double click
// first. What is typed replaces the value, and is what Create saves.
TEST_F(TransformationPageTest, TypingIntoAParameterCellEditsIt)
{
    Copy(etCoordRefSys, {4258, 4326});
    FillTransformation("typed", 4258, 4326, 1054, Tfm.Texts());
    QTableWidget *grid = Page().TransformationMethodParameters;
    m_form->show();
    const int row = RowOf(1054, 8605);
    grid->setCurrentCell(row, 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_7);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the key did not start an edit";
    EXPECT_EQ(editor->text().toStdString(), "7") << "the key typed replaces the value";
    QTest::keyClicks(editor, ".25");
    QTest::keyClick(editor, Qt::Key_Return); // the grid takes the edit once the event loop runs
    EXPECT_TRUE(GuiTest::WaitFor([grid, row] { return grid->item(row, 1)->text() == "7.25"; }))
        << grid->item(row, 1)->text().toStdString();

    ASSERT_EQ(Create().size(), 1u);
    const int code = CodeOf("typed");
    ASSERT_NE(code, 0);
    EXPECT_EQ(ManagementTest::Text(User(), "select parameter_value from epsg_coordoperationparamvalue where "
                                           "coord_op_code = " + std::to_string(code) + " and parameter_code = 8605"),
              "7.25");
}

// A scope typed without an extent is refused by name at Create: the page stays on its step with
// the text and nothing is saved. Cleared, the transformation is made, with no usage row.
TEST_F(TransformationPageTest, AScopeWithoutAnExtentIsRefusedAtCreate)
{
    Copy(etCoordRefSys, {4258, 4326});
    FillTransformation("scoped", 4258, 4326, 1054, Tfm.Texts());
    Gui::TakeMessageBoxRecords();
    Page().TransformationWizardNextButton->click();
    ASSERT_EQ(Page().TransformationWizardStep(), 1);
    ASSERT_EQ(Page().TransformationExtent->currentIndex(), -1);
    Page().TransformationScope->setPlainText("Site survey.");
    Gui::QueueMessageBoxAnswer(Ok);
    Page().TransformationWizardNextButton->click();
    Gui::ClearNextMessageBoxAnswer();
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Scope: an extent is needed for a scope; choose an extent or clear the scope");
    EXPECT_EQ(Page().TransformationWizardStep(), 1);
    EXPECT_EQ(Page().TransformationScope->toPlainText(), "Site survey.");
    EXPECT_EQ(CodeOf("scoped"), 0);

    Page().TransformationScope->clear();
    Gui::QueueMessageBoxAnswer(Ok);
    Page().TransformationWizardNextButton->click();
    Gui::ClearNextMessageBoxAnswer();
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "New transformation \"scoped\" successfully created in User DB");
    const int code = CodeOf("scoped");
    ASSERT_NE(code, 0);
    EXPECT_EQ(ManagementTest::Count(User(), "epsg_usage where object_table_name = "
                                            "'epsg_coordoperation' and object_code = " +
                                                std::to_string(code)),
              0);
    EXPECT_EQ(ManagementTest::Count(User(), "epsg_scope where scope = 'Site survey.'"), 0);
}

// A value the transformation could not be computed with is refused at Next, by the parameter's
// name as the grid shows it, with its cell current; nothing is saved. A stored value without a
// usable unit (written by an older program, say) is refused when a conversion sets the record up.
TEST_F(TransformationPageTest, AValueThatCannotBeComputedIsRefusedAtNextAndAtSetUp)
{
    Copy(etCoordRefSys, {4258, 4326});
    struct Case {
        const char *what;
        int parameter;
        const char *value;  // typed over the row's value
        int unit;           // chosen for the row: -1 its own, 0 none
        int column;         // the cell made current
        const char *message;
    } const cases[] = {
        {"an empty value", 8610, "", -1, 1, "Z-axis rotation: a number in arc-second is required"},
        {"blanks", 8605, "   ", -1, 1,
         "X-axis translation: a number in metre is required"},
        {"a value its unit does not read", 1047, "2010,0", -1, 1,
         "Parameter reference epoch: \"2010,0\" is not a number in year (\".\" is the decimal separator)"},
        {"a value without a unit", 1040, nullptr, 0, 2,
         "Rate of change of X-axis translation: a unit of measure is required"},
        {"a rotation in metres", 8610, nullptr, 9001, 2,
         "Z-axis rotation: \"metre\" is not a unit of angle"},
        // A length is no rate of one: metres per second would be taken for metres per year.
        {"a rate in metres", 1040, nullptr, 9001, 2,
         "Rate of change of X-axis translation: \"metre\" is not a unit of length per time"},
        {"a translation in metres per year", 8605, nullptr, 1042, 2,
         "X-axis translation: \"metres per year\" is not a unit of length"},
    };
    const int before = ManagementTest::Count(User(), "epsg_coordoperation");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FillTransformation("refused", 4258, 4326, 1054, Tfm.Texts());
        QTableWidget *grid = Page().TransformationMethodParameters;
        const int row = RowOf(1054, c.parameter);
        if (c.value != nullptr)
            grid->item(row, 1)->setText(c.value);
        if (c.unit >= 0) {
            grid->item(row, 2)->setData(Qt::UserRole, c.unit);
            grid->item(row, 2)->setText(c.unit == 9001 ? "metre" : "");
        }
        Gui::SetNextMessageBoxAnswer(Ok);
        Page().TransformationWizardNextButton->click();
        EXPECT_EQ(Gui::LastMessageBox().text, c.message);
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
        EXPECT_EQ(Page().TransformationWizardStep(), 0);
        EXPECT_EQ(grid->currentRow(), row);
        EXPECT_EQ(grid->currentColumn(), c.column);
        EXPECT_EQ(ManagementTest::Count(User(), "epsg_coordoperation"), before);
    }

    // Saved whole, then a unit taken away in the database itself.
    FillTransformation("stored", 4258, 4326, 1054, Tfm.Texts());
    ASSERT_EQ(Create().size(), 1u);
    const int code = CodeOf("stored");
    ASSERT_NE(code, 0);
    const struct {
        int uom;
        std::string why;
    } stored[] = {{0, "has no unit of measure"},
                  {9999, "has the unit code 9999, which the database does not hold"},
                  {9102, "is in degree, a unit of angle, where the parameter takes a unit of length per time"},
                  {9001, "is in metre, a unit of length, where the parameter takes a unit of length per time"}};
    for (const auto &s : stored) {
        ManagementTest::Exec(User(), "update epsg_coordoperationparamvalue set uom_code = " +
                                         std::to_string(s.uom) + " where coord_op_code = " +
                                         std::to_string(code) + " and parameter_code = 1042");
        std::string error;
        EXPECT_EQ(SetUp(code, error), nullptr);
        EXPECT_EQ(error, "stored\n\nThe value of parameter \"Rate of change of Z-axis "
                         "translation\" (1042) " + s.why +
                             ": the transformation cannot be computed until the value is given "
                             "its unit.");
    }
}

// A scale difference of -1 or less (a scale of 0 or below, which sends every point to the
// translation) is refused at Next by the name the grid shows, in the unit typed, its cell
// current; the service refuses it at the save, and a stored one is refused at set-up both ways.
TEST_F(TransformationPageTest, AScaleDifferenceOfMinusOneOrLessIsRefusedAtNextAtSaveAndAtSetUp)
{
    Copy(etCoordRefSys, {4258, 4326});
    std::map<int, std::string> helmert = {{8605, "1"}, {8606, "2"}, {8607, "3"}, {8608, "0.1"},
                                          {8609, "0.2"}, {8610, "0.3"}, {8611, "1.5"}};
    struct Case {
        int method;
        const char *value;
        int unit; // 0: the one the page proposes (ppm)
        const char *atNext;
        const char *atSave;
    } const cases[] = {
        {9606, "-1000000", 0,
         "Scale difference: \"-1000000\" is not a number greater than -1000000 parts per million",
         "value -1000000 not greater than -1000000 parts per million for method parm 8611: scale factor difference"},
        {9607, "-1", 9201, "Scale difference: \"-1\" is not a number greater than -1 unity",
         "value -1 not greater than -1 unity for method parm 8611: scale factor difference"},
        {1054, "-3000000", 0,
         "Scale difference: \"-3000000\" is not a number greater than -1000000 parts per million",
         "value -3000000 not greater than -1000000 parts per million for method parm 8611: scale factor difference"},
    };
    const int before = ManagementTest::Count(User(), "epsg_coordoperation");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.value);
        FillTransformation("no scale", 4258, 4326, c.method, c.method == 1054 ? Tfm.Texts() : helmert);
        QTableWidget *grid = Page().TransformationMethodParameters;
        const int row = RowOf(c.method, 8611);
        grid->item(row, 1)->setText(c.value);
        if (c.unit != 0)
            grid->item(row, 2)->setData(Qt::UserRole, c.unit);
        grid->setCurrentCell(0, 0);
        Gui::SetNextMessageBoxAnswer(Ok);
        Page().TransformationWizardNextButton->click();
        EXPECT_EQ(Gui::LastMessageBox().text, c.atNext);
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
        EXPECT_EQ(Page().TransformationWizardStep(), 0);
        EXPECT_EQ(grid->currentRow(), row);
        EXPECT_EQ(grid->currentColumn(), 1);

        TransformationOptions options = Page().BuildTransformationOptions();
        CRSManager manager;
        EXPECT_FALSE(manager.SaveNewTransformation(&User(), options));
        EXPECT_EQ(manager.GetLastError(), c.atSave);
        EXPECT_EQ(ManagementTest::Count(User(), "epsg_coordoperation"), before);
    }

    // Just above the limit it is a scale: saved; stored at the limit, refused at set-up.
    helmert[8611] = "-999999";
    FillTransformation("stored scale", 4258, 4326, 9606, helmert);
    ASSERT_EQ(Create().size(), 1u);
    const int code = CodeOf("stored scale");
    ASSERT_NE(code, 0);
    std::string error;
    EXPECT_NE(SetUp(code, error), nullptr) << error;
    ManagementTest::Exec(User(), "update epsg_coordoperationparamvalue set parameter_value = -1000000 where "
                                 "coord_op_code = " + std::to_string(code) + " and parameter_code = 8611");
    EXPECT_EQ(SetUp(code, error), nullptr);
    EXPECT_EQ(error, "stored scale\n\nThe value of parameter \"Scale difference\" (8611) is -1000000 parts per "
                     "million, where it must be greater than -1000000 parts per million: the transformation cannot "
                     "be computed with it.");
}

// A concatenated operation is created only when its steps lead from its source CRS to its
// target CRS (a step may run against its definition); the refusal names the step and the CRSs.
// One stored that does not lead there is refused when a conversion sets it up, and its delete
// leaves the transformations it was made of.
TEST_F(TransformationPageTest, ChainsAreCreatedAndSetUpOnlyWhenTheirStepsMeet)
{
    Copy(etCoordOp, {1147, 1146}); // ED50 to ED87, ED87 to WGS 84, with their CRSs
    struct Case {
        const char *name;
        int source, target;
        std::vector<int> steps;
        std::string error; // empty: created
    } const cases[] = {
        {"only its first step", 4230, 4326, {1147},
         "the steps do not lead from ED50 (4230) to WGS 84 (4326): the last step, step 1 \"ED50 "
         "to ED87 (2)\", ends at ED87 (4231), not at the target CRS WGS 84 (4326)"},
        {"no steps", 4230, 4326, {}, "a concatenated operation needs at least one step"},
        {"WGS 84 to ED50 through ED87", 4326, 4230, {1146, 1147}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCreateTransformationPage &page = Page();
        page.TransformationTypeConcat->click();
        Gui::ListControlMediator *steps = page.List("TransformationStep");
        steps->ClearAll();
        for (int code : c.steps) {
            EntitySummary step;
            step.code = code;
            step.name = User().CoordOpDAO->GetByCode(code)->name;
            steps->AddItem(step);
        }
        page.TransformationName->setText(c.name);
        PickCode(page.TransformationSourceCRS, c.source);
        PickCode(page.TransformationTargetCRS, c.target);
        const auto boxes = Create();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.error.empty()) {
            EXPECT_EQ(boxes[0].text, std::string("New transformation \"") + c.name +
                                         "\" successfully created in User DB");
        } else {
            EXPECT_EQ(boxes[0].text, "Unable to create new transformation in User DB, error "
                                     "message was:\n\n" + c.error);
            EXPECT_EQ(CodeOf(c.name), 0);
        }
    }
    const int chain = CodeOf("WGS 84 to ED50 through ED87");
    std::string error;
    EXPECT_NE(SetUp(chain, error), nullptr) << error;

    // A chain that an older program stored without the check.
    ManagementTest::Exec(User(), "insert into epsg_coordoperation (coord_op_code, coord_op_name, "
                                 "coord_op_type, source_crs_code, target_crs_code, data_source, "
                                 "revision_date, show_operation, deprecated) values (45000, "
                                 "'ED50 to WGS 84 (own concat 2)', 'concatenated operation', "
                                 "4230, 4326, 'USER', '2026-01-01', 1, 0);"
                                 "insert into epsg_coordoperationpath values (45000, 1147, 1);");
    EXPECT_EQ(SetUp(45000, error), nullptr);
    EXPECT_EQ(error, "ED50 to WGS 84 (own concat 2)\n\n" + cases[0].error);

    // The delete of a chain offers no transformation it was made of: they serve on their own.
    Gui::TDeleteDataPage *remove = m_form->DeletePage;
    remove->TypeList("DeleteEntityTypeList")->SelectByTag(etCoordOp, 0);
    remove->LoadDeleteList();
    PickCode(remove->DeleteEntityList, chain);
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Yes);
    Gui::QueueMessageBoxAnswer(Yes);
    remove->DeleteEntityButton->click();
    Gui::ClearNextMessageBoxAnswer();
    for (const Gui::MessageBoxRecord &box : Gui::TakeMessageBoxRecords()) {
        EXPECT_EQ(box.text.find("used only by"), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find("1146"), std::string::npos) << box.text;
    }
    EXPECT_EQ(ManagementTest::Count(User(), "epsg_coordoperation where coord_op_code = " +
                                                std::to_string(chain)),
              0);
    EXPECT_EQ(ManagementTest::Count(User(), "epsg_coordoperation where coord_op_code in (1146, 1147)"),
              2);
}

// An NTv2 or NADCON transformation whose grid file is missing, cut short or no grid file is
// saved (the grid may be installed later), and the message after the save names the file and
// what is wrong with it.
TEST_F(TransformationPageTest, AGridFileThatCannotBeUsedIsNamedAtTheSave)
{
    Copy(etCoordRefSys, {4314, 4258});
    const fs::path ntv2 = fs::path(User().GetDatabaseFolder()) / "NTv2";
    const fs::path nadcon = fs::path(User().GetDatabaseFolder()) / "Nadcon";
    fs::create_directories(ntv2);
    const std::string good = NTv2TestFiles::GsbBytes(
        {NTv2TestFiles::Grid("TOP", "NONE", 47, 55, 5, 15, 0.5, 2.0f, -3.0f)});
    const auto write = [](const fs::path &path, const std::string &bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    write(ntv2 / "renamed.gsb", "A text of 63 bytes that someone renamed to a grid file name!!\r\n");
    write(ntv2 / "cut.gsb", good.substr(0, good.size() / 2));
    write(ntv2 / "fine.gsb", good);
    struct Case {
        const char *name;
        int method;
        std::map<int, std::string> files;
        std::string problem; // empty: usable
    };
    const Case cases[] = {
        {"missing grid", 9615, {{8656, "BETA2007.gsb"}},
         "NTv2 gridfile not found:\n\n" + (ntv2 / "BETA2007.gsb").string()},
        {"text as grid", 9615, {{8656, "renamed.gsb"}},
         "Error initialising NTv2: grid file renamed.gsb: it does not begin with an NTv2 "
         "overview header: it is not an NTv2 grid file (Invalid NUM_OREC)\n\nNTv2 grid files "
         "are read from the folder:\n\n" + ntv2.string() +
             "\n\nPut a complete NTv2 grid file of that name there."},
        {"cut grid", 9615, {{8656, "cut.gsb"}},
         "Error initialising NTv2: grid file cut.gsb: it ends before the data its header "
         "announces: the file is incomplete (Truncated file)\n\nNTv2 grid files are read from "
         "the folder:\n\n" + ntv2.string() + "\n\nPut a complete NTv2 grid file of that name there."},
        {"missing NADCON pair", 9613, {{8657, "conus.las"}, {8658, "conus.los"}},
         "File not found:\n\n" + (nadcon / "conus.las").string()},
        {"fine grid", 9615, {{8656, "fine.gsb"}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillTransformation(c.name, 4314, 4258, c.method, c.files);
        const auto boxes = Create();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string created =
            std::string("New transformation \"") + c.name + "\" successfully created in User DB";
        if (c.problem.empty()) {
            EXPECT_EQ(boxes[0].text, created);
            EXPECT_EQ(boxes[0].kind, Gui::mkInformation);
        } else {
            EXPECT_EQ(boxes[0].text, created + "\n\nIt cannot be used yet:\n\n" + c.problem);
            EXPECT_EQ(boxes[0].kind, Gui::mkWarning);
        }
        EXPECT_NE(CodeOf(c.name), 0);
    }

    // A grid file named in the operation's own window is looked for at its save as well.
    const int fine = CodeOf("fine grid");
    const auto fileOf = [&] {
        return ManagementTest::Text(User(), "select param_value_file_ref from "
                                            "epsg_coordoperationparamvalue where coord_op_code = " +
                                                std::to_string(fine));
    };
    Gui::TCoordOpDetails form(nullptr, &User(), 0, 0, fine);
    for (const auto &[file, problem] : {std::pair{std::string("renamed.gsb"), cases[1].problem},
                                        std::pair{std::string("fine.gsb"), std::string()}}) {
        SCOPED_TRACE(file);
        form.Grid->item(0, 1)->setText(QString::fromStdString(file));
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Ok);
        ASSERT_TRUE(form.ValidateAndSave());
        Gui::ClearNextMessageBoxAnswer();
        const auto boxes = Gui::TakeMessageBoxRecords();
        EXPECT_EQ(fileOf(), file);
        if (problem.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Coordinate Operation " + std::to_string(fine) +
                                         " saved\n\nIt cannot be used yet:\n\n" + problem);
            EXPECT_EQ(boxes[0].kind, Gui::mkWarning);
        }
    }
}
