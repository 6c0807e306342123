// The numbers of the detail forms and of the parameter grid, on the reference database built from
// the EPSG dataset and a user database holding a copy of Amersfoort / RD New (28992): a stored
// value is shown whole in its unit, and saving after an edit of another field stores it back
// bit for bit; a form just saved has nothing left to save.
#include <cmath>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "RealDatabaseWindows.h"
#include "App/ApplicationConstants.h"
#include "GuiTestApp.h"
#include "DB/SQLite.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/MessageBoxes.h"
#include "App/ApplicationConstants.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace {

class WholeNumbersTest : public RealDatabaseWindowTest {
protected:
    void SetUp() override
    {
        RealDatabaseWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CRSManager manager;
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 28992), 28992)
            << manager.GetLastError();
    }

    // Writes one number of one row exactly (bound, not written as a text) and drops the cached
    // records, so that the next form reads it from the file.
    void Store(const std::string &table, const std::string &column, double value,
               const std::string &where)
    {
        auto query = User().GetSQLite()->GetQuery("update " + table + " set " + column +
                                                  " = ? where " + where);
        query->BindDouble(value);
        User().GetSQLite()->ExecutePrepared(*query);
        User().ResetCaches();
    }
    double Stored(const std::string &table, const std::string &column, const std::string &where)
    {
        auto row = User().GetSQLite()->ExecuteQuery("select " + column + " from " + table +
                                                    " where " + where);
        return row ? row->GetDouble(0) : std::nan("");
    }
    // Saves as the Save button does; no message may be shown.
    static void Save(Gui::DBForm &form)
    {
        EXPECT_TRUE(form.ValidateAndSave());
        for (const Gui::MessageBoxRecord &box : Gui::TakeMessageBoxRecords())
            ADD_FAILURE() << "message: " << box.text;
        // Just saved: closing asks nothing.
        EXPECT_TRUE(form.IsSaved());
        EXPECT_TRUE(form.QuerySaveOnClose());
        EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    }
    static double ReadBack(const std::string &text)
    {
        double value = std::nan("");
        TryFieldToFloat(text, value);
        return value;
    }
};

std::string ParmWhere(int parameterCode)
{
    return "coord_op_code = 19914 and parameter_code = " + std::to_string(parameterCode);
}

int RowOfParameter(const QTableWidget *grid, int parameterCode)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->data(Qt::UserRole).toInt() == parameterCode)
            return r;
    return -1;
}

const int ConversionParameters[] = {8801, 8802, 8805, 8806, 8807};

} // namespace

// The conversion of RD New: every value but the edited false easting goes back as it was, in
// every unit, however many digits it needs.
TEST_F(WholeNumbersTest, OperationFormSavesUntouchedParametersBitForBit)
{
    struct Case {
        const char *name;
        int parameter, unit;
        double value;
        const char *shown; // nullptr: the text is only read back
    } const cases[] = {
        {"scale factor of RD New", 8805, 9201, 0.9999079, "0.9999079"},
        {"scale factor of the British grid", 8805, 9201, 0.9996012717, "0.9996012717"},
        {"scale factor near one", 8805, 9201, 1.0000002, "1.0000002"},
        {"false northing below the millimetre", 8807, 9001, 155000.0005, "155000.0005"},
        {"false northing with 17 digits", 8807, 9001, std::nextafter(463000.0, 1e9), nullptr},
        {"latitude in sexagesimal DMS", 8801, 9110, 52.0922178, "52.0922178"},
        {"sexagesimal DMS with 17 digits", 8801, 9110, std::nextafter(52.0922178, 90.0), nullptr},
        {"longitude in degrees with 16 digits", 8802, 9102, 5.0 + 23.0 / 60 + 15.5 / 3600,
         nullptr},
        // An angle text rounds its seconds; the field keeps the stored value beside it.
        {"latitude in degree minute second hemisphere", 8801, 9108,
         52.0 + 9.0 / 60 + 22.178 / 3600, nullptr},
    };
    int edit = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Store("epsg_coordoperationparamvalue", "uom_code", c.unit, ParmWhere(c.parameter));
        Store("epsg_coordoperationparamvalue", "parameter_value", c.value, ParmWhere(c.parameter));
        std::vector<double> before;
        for (int code : ConversionParameters)
            before.push_back(Stored("epsg_coordoperationparamvalue", "parameter_value",
                                    ParmWhere(code)));

        Gui::TCoordOpDetails form(nullptr, &User(), 0, 0, 19914);
        const int row = RowOfParameter(form.Grid, c.parameter);
        ASSERT_GE(row, 0);
        const std::string shown = form.Grid->item(row, 1)->text().toStdString();
        if (c.shown) {
            EXPECT_EQ(shown, c.shown);
        }
        const UOM *unit = User().UOMDAO->GetByCode(c.unit);
        ASSERT_NE(unit, nullptr);
        if (!unit->IsAngleTextUnit()) {
            double back = 0;
            ASSERT_TRUE(unit->TryParseValueText(shown, back)) << shown;
            EXPECT_EQ(back, c.value) << "shown whole: " << shown;
        }

        const double easting = 155001.0 + edit++;
        form.Grid->item(RowOfParameter(form.Grid, 8806), 1)->setText(QString::number(easting, 'f', 0));
        EXPECT_FALSE(form.IsSaved());
        Save(form);

        for (size_t i = 0; i < std::size(ConversionParameters); ++i) {
            const int code = ConversionParameters[i];
            const double after = Stored("epsg_coordoperationparamvalue", "parameter_value",
                                        ParmWhere(code));
            if (code == 8806)
                EXPECT_EQ(after, easting);
            else
                EXPECT_EQ(after, before[i]) << "parameter " << code << " changed by "
                                            << after - before[i];
        }
    }
}

// Bessel 1841 under the copy: the defining 1/f, also one worked out from a and b to 17 digits,
// survives an edit of the semi-major axis.
TEST_F(WholeNumbersTest, EllipsoidFormKeepsTheInverseFlatteningWhole)
{
    const double a = 6377397.155;
    const double workedOut = a / (a - 6356078.962818189);
    const char *where = "ellipsoid_code = 7004";
    {
        Gui::TEllipsoidDetails form(nullptr, &User(), 0, 0, 7004);
        EXPECT_EQ(form.SMA->text(), "6377397.155");
        EXPECT_EQ(form.InvFlattening->text(), "299.1528128");
    }
    int edit = 0;
    for (double inverseFlattening : {299.1528128, workedOut}) {
        SCOPED_TRACE(inverseFlattening);
        Store("epsg_ellipsoid", "inv_flattening", inverseFlattening, where);
        Gui::TEllipsoidDetails form(nullptr, &User(), 0, 0, 7004);
        EXPECT_EQ(ReadBack(form.SMA->text().toStdString()),
                  Stored("epsg_ellipsoid", "semi_major_axis", where));
        EXPECT_EQ(ReadBack(form.InvFlattening->text().toStdString()), inverseFlattening)
            << form.InvFlattening->text().toStdString();
        const double major = 6377397.156 + edit++;
        form.SMA->setText(QString::fromStdString(FloatToShortestText(major)));
        Save(form);
        EXPECT_EQ(Stored("epsg_ellipsoid", "semi_major_axis", where), major);
        EXPECT_EQ(Stored("epsg_ellipsoid", "inv_flattening", where), inverseFlattening);
    }
}

// Paris in grads, and converted to degrees through radians (17 digits): the longitude survives
// a change of the name.
TEST_F(WholeNumbersTest, PrimeMeridianFormKeepsTheLongitudeWhole)
{
    CRSManager manager;
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etPrimeMeridian, 8903), 8903);
    const char *where = "prime_meridian_code = 8903";
    struct Case {
        int unit;
        double longitude;
    } const cases[] = {{9105, 2.5969213}, {9102, 2.5969213 * (Pi / 200) * (180 / Pi)}};
    int edit = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        Store("epsg_primemeridian", "uom_code", c.unit, where);
        Store("epsg_primemeridian", "greenwich_longitude", c.longitude, where);
        Gui::TPrimeMeridianDetails form(nullptr, &User(), 0, 0, 8903);
        const std::string shown = form.GLon->text().toStdString();
        EXPECT_EQ(ReadBack(shown), c.longitude) << shown;
        form.IDFrame()->Name->setText(QString("Paris %1").arg(edit++));
        Save(form);
        EXPECT_EQ(Stored("epsg_primemeridian", "greenwich_longitude", where), c.longitude);
    }
}

// The factors of a unit and the anchor epoch of a datum, each with 17 digits.
TEST_F(WholeNumbersTest, UnitAndDatumFormsKeepTheirNumbersWhole)
{
    {
        CRSManager manager;
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etUOM, 9003), 9003);
        const char *where = "uom_code = 9003";
        const double factor = 12.0 / 39.37;
        Store("epsg_unitofmeasure", "factor_b", factor, where);
        Store("epsg_unitofmeasure", "factor_c", 1.0, where);
        Gui::TUOMDetails form(nullptr, &User(), 0, 0, 9003);
        EXPECT_EQ(ReadBack(form.FactorB->text().toStdString()), factor);
        form.IDFrame()->Name->setText("US survey foot (by its metre ratio)");
        Save(form);
        EXPECT_EQ(Stored("epsg_unitofmeasure", "factor_b", where), factor);
        EXPECT_EQ(Stored("epsg_unitofmeasure", "factor_c", where), 1.0);
    }
    {
        const char *where = "datum_code = 6289";
        const double epoch = std::nextafter(2010.5, 2100.0);
        Store("epsg_datum", "anchor_epoch", epoch, where);
        Gui::TDatumDetails form(nullptr, &User(), 0, 0, 6289);
        ASSERT_TRUE(form.AnchorEpoch->isVisibleTo(&form));
        EXPECT_EQ(ReadBack(form.AnchorEpoch->text().toStdString()), epoch);
        form.Origin->setPlainText("Amersfoort, edited");
        Save(form);
        EXPECT_EQ(Stored("epsg_datum", "anchor_epoch", where), epoch);
    }
}

// The wizard grid shows an operation's values with every digit they need, so each text reads
// back in its unit to the stored double.
TEST_F(WholeNumbersTest, ParameterGridShowsStoredValuesWhole)
{
    const double scale = std::nextafter(0.9999079, 1.0);
    Store("epsg_coordoperationparamvalue", "parameter_value", scale, ParmWhere(8805));
    QTableWidget grid;
    Gui::ParmGridMediator parms(&grid, &User());
    parms.ShowOperation(19914);
    const ParmOptionsMap values = parms.GetParameters();
    ASSERT_EQ(values.size(), std::size(ConversionParameters));
    for (const auto &[code, given] : values) {
        SCOPED_TRACE(code);
        const UOM *unit = User().UOMDAO->GetByCode(given.uomCode);
        double back = 0;
        ASSERT_TRUE(unit && unit->TryParseValueText(given.value, back)) << given.value;
        EXPECT_EQ(back, Stored("epsg_coordoperationparamvalue", "parameter_value", ParmWhere(code)))
            << given.value;
    }
    EXPECT_EQ(values.at(8805).value, FloatToShortestText(scale));
}
