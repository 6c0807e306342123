// A seismic bin grid made in the windows on the reference database built from the EPSG dataset
// and a fresh user database: an engineering datum in its details form, a bin grid CRS on the
// CRS Manager's Create CRS page and a bin grid transformation on its Create Transformation page.
// The saved transformation is set up as a conversion sets it up and computes the example of
// IOGP Guidance Note 373-7-2 (P6 I=J+90, bin node (300, 247)) both ways; bin widths, node
// increments and the scale factor at or below 0 are refused at Next, at the save and at set-up,
// each by the parameter's name.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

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
#include "Gui/Database/CRSManagerCRSPage.h"
#include "Gui/Database/CRSManagerForm.h"
#include "Gui/Database/CRSManagerTransformationPage.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Domain::EPSG;
using namespace Gui::MsgResult;
using Gui::TCRSManagerForm;

namespace {

constexpr int UTM31N = 32631; // WGS 84 / UTM zone 31N, the example's projected CRS
constexpr int BinGridJPlus90 = 9666;
constexpr int BinGridJMinus90 = 1049;
constexpr int BinGridCS = 1051; // affine, axes I and J, of the user database

// The example's parameters as typed, in the units the page proposes (bins, metres, unity,
// degrees).
const std::map<int, std::string> Example = {
    {8733, "1"},      {8734, "1"},       {8735, "456781"}, {8736, "5836723"}, {8737, "0.99984"},
    {8738, "25"},     {8739, "12.5"},    {8740, "20"},     {8741, "1"},       {8742, "1"}};

class BinGridWindowsTest : public ManagerWindowTest {
protected:
    void SetUp() override
    {
        RealDatabaseWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CRSManager manager;
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, UTM31N), UTM31N)
            << manager.GetLastError();
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etDatum, 6230), 6230)
            << manager.GetLastError();
    }
    int Scalar(const std::string &sql) { return User().GetSQLite()->ExecuteScalar(sql); }

    // A new datum from the New button of a datum's form, made an engineering datum and saved.
    int MakeEngineeringDatum(const std::string &name)
    {
        Gui::TDatumDetails owner(nullptr, &User(), 0, 0, 6230);
        owner.show();
        owner.findChild<QPushButton *>("NewBtn")->click();
        const auto opened = owner.findChildren<Gui::TDatumDetails *>();
        EXPECT_EQ(opened.size(), 1);
        if (opened.size() != 1)
            return 0;
        Gui::TDatumDetails &datum = *opened.front();
        datum.findChild<QLineEdit *>("Name")->setText(QString::fromStdString(name));
        datum.Type->setCurrentIndex(dtEngineering);
        emit datum.Type->activated(dtEngineering);
        EXPECT_TRUE(datum.Ellipsoid->isHidden()) << "an engineering datum has no ellipsoid";
        // The question before the save names the field left blank; No keeps the form as it is.
        Gui::SetNextMessageBoxAnswer(No);
        datum.findChild<QPushButton *>("SaveBtn")->click();
        EXPECT_EQ(Gui::LastMessageBox().text, "Extent is blank or invalid.\n\nContinue with save?");
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
        datum.Extent->setCurrentIndex(0);
        emit datum.Extent->activated(0);
        Gui::TakeMessageBoxRecords();
        datum.findChild<QPushButton *>("SaveBtn")->click();
        EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty()) << "saved without a question";
        const int code = datum.GetCode();
        EXPECT_EQ(ManagementTest::Text(User(), "select datum_type || '|' || datum_name from "
                                               "epsg_datum where datum_code = " +
                                                   std::to_string(code)),
                  "engineering|" + name);
        return code;
    }

    // The bin grid CRS on the Create CRS page: the engineering choices list the bin grid
    // systems, and the CRS is saved on them.
    int MakeBinGridCRS(const std::string &name, int datum)
    {
        Gui::TCreateCRSPage &page = *Manager().CRSPage;
        page.CRSWizardCancelButton->click();
        page.CRSName->setText(QString::fromStdString(name));
        page.TypeList("CRSType")->SetItemIndex(5);
        page.RefreshCRSPage();
        EXPECT_FALSE(page.EngineeringCRSOptionsPanel->isHidden());
        std::vector<int> systems;
        for (int i = 0; i < page.EngineeringCS->count(); ++i)
            systems.push_back(page.EngineeringCS->RowText(i, 0).toInt());
        for (int offered : {1051, 1052, 4400}) // the two bin grids and the CRS's Cartesian one
            EXPECT_NE(std::find(systems.begin(), systems.end(), offered), systems.end()) << offered;
        EXPECT_EQ(std::find(systems.begin(), systems.end(), 6422), systems.end())
            << "an ellipsoidal system is no engineering CRS's";
        PickCode(page.EngineeringDatum, datum);
        PickCode(page.EngineeringCS, BinGridCS);
        page.CRSExtentDB->button(0)->click();
        page.CRSWizardNextButton->click();
        EXPECT_EQ(page.CRSWizardStep(), 3);
        PickCode(page.CRSExtent, 1262);
        Gui::SetNextMessageBoxAnswer(Ok);
        page.CRSWizardNextButton->click();
        EXPECT_EQ(Gui::LastMessageBox().text,
                  "New CRS \"" + name + "\" successfully created in User DB");
        return Scalar("select coalesce(max(coord_ref_sys_code), 0) from "
                      "epsg_coordinatereferencesystem where coord_ref_sys_name = '" + name +
                      "' and coord_ref_sys_kind = 'engineering' and coord_sys_code = " +
                      std::to_string(BinGridCS) + " and datum_code = " + std::to_string(datum));
    }

    // The first step of a bin grid transformation: the method first, which lists projected
    // sources and engineering targets; every row filled from `values`.
    void FillBinGrid(const std::string &name, int method, int target,
                     const std::map<int, std::string> &values)
    {
        Gui::TCreateTransformationPage &page = *Manager().TransformationPage;
        page.TransformationWizardCancelButton->click();
        page.TransformationName->setText(QString::fromStdString(name));
        PickCode(page.TransformationMethod, method);
        PickCode(page.TransformationSourceCRS, UTM31N);
        PickCode(page.TransformationTargetCRS, target);
        const CoordOpMethod *parameters = User().CoordOpMethodDAO->GetByCode(method);
        ASSERT_NE(parameters, nullptr);
        ASSERT_EQ(page.TransformationMethodParameters->rowCount(),
                  static_cast<int>(parameters->parameters.size()));
        for (int row = 0; row < page.TransformationMethodParameters->rowCount(); ++row)
            page.TransformationMethodParameters->item(row, 1)->setText(
                QString::fromStdString(values.at(parameters->parameters[row]->code)));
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
    int OperationCode(const std::string &name)
    {
        return Scalar("select coalesce(max(coord_op_code), 0) from epsg_coordoperation where "
                      "coord_op_name = '" + name + "'");
    }
    // The stored operation set up as a conversion sets it up; null with the reason in `error`.
    std::unique_ptr<CoordinateTransformation> SetUpStored(int code, bool reverse, std::string &error)
    {
        User().ResetCaches();
        CoordOp *operation = User().CoordOpDAO->GetByCode(code);
        EXPECT_NE(operation, nullptr) << code;
        return std::unique_ptr<CoordinateTransformation>(CreateCoordinateTransformation(
            operation, reverse, error, User().GetDatabaseFolder()));
    }
};

} // namespace

TEST_F(BinGridWindowsTest, ABinGridMadeInTheWindowsComputesTheGuidanceNoteExampleBothWays)
{
    const int datum = MakeEngineeringDatum("Survey datum");
    ASSERT_NE(datum, 0);
    const int bins = MakeBinGridCRS("Survey bin grid", datum);
    ASSERT_NE(bins, 0);

    FillBinGrid("Survey bins", BinGridJPlus90, bins, Example);
    Gui::TCreateTransformationPage &page = *Manager().TransformationPage;
    Gui::TakeMessageBoxRecords();
    page.TransformationWizardNextButton->click();
    ASSERT_EQ(page.TransformationWizardStep(), 1) << Gui::LastMessageBox().text;
    Gui::SetNextMessageBoxAnswer(Ok);
    page.TransformationWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text,
              "New transformation \"Survey bins\" successfully created in User DB");
    const int code = OperationCode("Survey bins");
    ASSERT_NE(code, 0);
    EXPECT_EQ(Scalar("select count(*) from epsg_coordoperation where coord_op_code = " +
                     std::to_string(code) + " and source_crs_code = " + std::to_string(UTM31N) +
                     " and target_crs_code = " + std::to_string(bins) +
                     " and coord_op_method_code = 9666"),
              1);

    std::string error;
    auto toProjected = SetUpStored(code, true, error);
    ASSERT_NE(toProjected, nullptr) << error;
    double E = 300.0, N = 247.0, h = 0.0, X = 0.0, Y = 0.0, Z = 0.0;
    ASSERT_TRUE(toProjected->TryTransform(E, N, h, X, Y, Z));
    EXPECT_NEAR(E, 464855.622, 0.0005);
    EXPECT_NEAR(N, 5837055.901, 0.0005);
    auto toBins = SetUpStored(code, false, error);
    ASSERT_NE(toBins, nullptr) << error;
    double I = 464855.622, J = 5837055.901;
    ASSERT_TRUE(toBins->TryTransform(I, J, h, X, Y, Z));
    EXPECT_NEAR(I, 300.0, 0.00005);
    EXPECT_NEAR(J, 247.0, 0.00005);
}

// Each value the formulas cannot take is refused at Next by the name the grid shows, with its
// cell current, for both methods; the service refuses it at the save (a caller other than the
// page), and a stored one (an older program's, or one edited in the database) at set-up.
TEST_F(BinGridWindowsTest, WidthsIncrementsAndTheScaleFactorAtOrBelowZeroAreRefusedByName)
{
    const int datum = MakeEngineeringDatum("Refusal datum");
    ASSERT_NE(datum, 0);
    const int bins = MakeBinGridCRS("Refusal bin grid", datum);
    ASSERT_NE(bins, 0);
    struct Case {
        int method;
        int parameter;
        const char *value;
        const char *atNext;
        const char *atSave;
    } const cases[] = {
        {BinGridJPlus90, 8738, "0", "Bin width on I-axis: \"0\" is not a number greater than 0 in metre",
         "value not greater than 0 for method parm 8738: Bin width on I-axis"},
        {BinGridJMinus90, 8739, "-12.5",
         "Bin width on J-axis: \"-12.5\" is not a number greater than 0 in metre",
         "value not greater than 0 for method parm 8739: Bin width on J-axis"},
        {BinGridJPlus90, 8737, "0",
         "Scale factor of bin grid: \"0\" is not a number greater than 0 in unity",
         "value not greater than 0 for method parm 8737: Scale factor of bin grid"},
        {BinGridJMinus90, 8741, "0",
         "Bin node increment on I-axis: \"0\" is not a number greater than 0 in (bin)",
         "value not greater than 0 for method parm 8741: Bin node increment on I-axis"},
        {BinGridJPlus90, 8742, "-1",
         "Bin node increment on J-axis: \"-1\" is not a number greater than 0 in (bin)",
         "value not greater than 0 for method parm 8742: Bin node increment on J-axis"},
    };
    Gui::TCreateTransformationPage &page = *Manager().TransformationPage;
    const int before = ManagementTest::Count(User(), "epsg_coordoperation");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.parameter) + " " + c.value);
        std::map<int, std::string> values = Example;
        values[c.parameter] = c.value;
        FillBinGrid("refused", c.method, bins, values);
        Gui::SetNextMessageBoxAnswer(Ok);
        page.TransformationWizardNextButton->click();
        EXPECT_EQ(Gui::LastMessageBox().text, c.atNext);
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
        EXPECT_EQ(page.TransformationWizardStep(), 0);
        EXPECT_EQ(page.TransformationMethodParameters->currentRow(), RowOf(c.method, c.parameter));
        EXPECT_EQ(page.TransformationMethodParameters->currentColumn(), 1);

        TransformationOptions options = page.BuildTransformationOptions();
        CRSManager manager;
        EXPECT_FALSE(manager.SaveNewTransformation(&User(), options));
        EXPECT_EQ(manager.GetLastError(), c.atSave);
        EXPECT_EQ(ManagementTest::Count(User(), "epsg_coordoperation"), before);
    }

    FillBinGrid("stored", BinGridJMinus90, bins, Example);
    page.TransformationWizardNextButton->click();
    Gui::SetNextMessageBoxAnswer(Ok);
    page.TransformationWizardNextButton->click();
    const int code = OperationCode("stored");
    ASSERT_NE(code, 0) << Gui::LastMessageBox().text;
    const struct {
        int parameter;
        const char *value;
        const char *why;
    } stored[] = {{8738, "0", "\"Bin width on I-axis\" (8738) is 0"},
                  {8739, "-25", "\"Bin width on J-axis\" (8739) is -25"},
                  {8737, "0", "\"Scale factor of bin grid\" (8737) is 0"},
                  {8741, "0", "\"Bin node increment on I-axis\" (8741) is 0"},
                  {8742, "-2", "\"Bin node increment on J-axis\" (8742) is -2"}};
    for (const auto &s : stored) {
        SCOPED_TRACE(s.parameter);
        const std::string where = " where coord_op_code = " + std::to_string(code) +
                                  " and parameter_code = " + std::to_string(s.parameter);
        const std::string kept =
            ManagementTest::Text(User(), "select parameter_value from epsg_coordoperationparamvalue" + where);
        ManagementTest::Exec(User(), std::string("update epsg_coordoperationparamvalue set parameter_value = ") +
                                         s.value + where);
        for (bool reverse : {false, true}) {
            std::string error;
            EXPECT_EQ(SetUpStored(code, reverse, error), nullptr);
            EXPECT_EQ(error, std::string("stored\n\nThe value of parameter ") + s.why +
                                 ", where it must be greater than 0: the transformation cannot "
                                 "be computed with it.");
        }
        ManagementTest::Exec(User(), "update epsg_coordoperationparamvalue set parameter_value = " +
                                         kept + where);
    }
    std::string error;
    EXPECT_NE(SetUpStored(code, false, error), nullptr) << error;
}
