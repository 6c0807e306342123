// The ellipsoid, prime meridian, axis and unit forms on a real user database refuse what could not
// compute: a unit of another kind (an ellipsoid in years, a meridian in metres, an easting in
// degrees), a meridian beyond 180 degrees, factors or a target that convert nothing; each by field
// and unit, at Save or at the close question's Yes, with the database rows as they were. Their
// unit lists offer the kinds that serve, and a stored wrong unit stays shown so it is refused.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "PickCode.h"
#include "RealDatabaseWindows.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DetailForms.h"

using Gui::DBForm;
using namespace Gui::MsgResult;
using ManagementTest::Exec;
using ManagementTest::Text;

namespace {

class RecordRulesWindowTest : public RealDatabaseWindowTest {
protected:
    void SetUp() override
    {
        RealDatabaseWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // An ellipsoid by a and 1/f in US survey feet, one by its semi-major axis only, and the
        // Paris meridian (in grads) copied from the reference.
        Exec(User(), "INSERT INTO epsg_ellipsoid VALUES (40100, 'Feet spheroid', 20925604.47, 9003, "
                     "298.257222101, NULL, 1, NULL, NULL, 'USER', '2026-01-01', NULL, 0);"
                     "INSERT INTO epsg_ellipsoid VALUES (40101, 'Axis only', 20925604.47, 9003, NULL, NULL, 1, "
                     "NULL, NULL, 'USER', '2026-01-01', NULL, 0);"
                     "INSERT INTO epsg_primemeridian VALUES (8903, 'Paris', 2.5969213, 9105, NULL, NULL, "
                     "'EPSG', '2022-08-31', NULL, 0);");
        User().ResetCaches();
    }
    void TearDown() override
    {
        GuiTest::FlushDeferredDeletes();
        Gui::ClearNextMessageBoxAnswer();
        RealDatabaseWindowTest::TearDown();
    }
    // The columns a form writes, of the row of `code`, as stored.
    std::string Row(const std::string &table, const std::string &key, int code, const std::string &columns)
    {
        return Text(User(), "select " + columns + " from " + table + " where " + key + " = " + std::to_string(code));
    }
    std::string EllipsoidRow(int code)
    {
        return Row("epsg_ellipsoid", "ellipsoid_code", code,
                   "quote(semi_major_axis)||'|'||quote(inv_flattening)||'|'||quote(semi_minor_axis)||'|'||uom_code");
    }
    std::string MeridianRow(int code)
    {
        return Row("epsg_primemeridian", "prime_meridian_code", code, "quote(greenwich_longitude)||'|'||uom_code");
    }
    std::string AxisRow(int code)
    {
        return Row("epsg_coordinateaxis", "coord_axis_code", code,
                   "uom_code||'|'||coord_axis_abbreviation||'|'||coord_axis_orientation||'|'||coord_axis_order");
    }
    std::string UnitRow(int code)
    {
        return Row("epsg_unitofmeasure", "uom_code", code,
                   "unit_of_meas_type||'|'||target_uom_code||'|'||quote(factor_b)||'|'||quote(factor_c)");
    }
    // The codes a unit list offers.
    static std::vector<int> Offered(Gui::TColumnComboBox *combo)
    {
        std::vector<int> codes;
        for (int i = 0; i < combo->count(); ++i)
            codes.push_back(combo->RowText(i, 0).toInt());
        return codes;
    }
    static bool Offers(Gui::TColumnComboBox *combo, int code)
    {
        const std::vector<int> codes = Offered(combo);
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    static void ClickSave(QWidget &form)
    {
        QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    }
    // Close with Yes to the save question (and Ok to a refusal): the refusal, empty when none.
    static std::string CloseAndSave(DBForm *form, bool &closed)
    {
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Yes);
        Gui::QueueMessageBoxAnswer(Ok);
        closed = form->close();
        Gui::ClearNextMessageBoxAnswer();
        const auto boxes = Gui::TakeMessageBoxRecords();
        return boxes.size() < 2 ? std::string() : boxes.back().text;
    }
};

// Save refuses an ellipsoid whose unit is no length, naming the field and the unit; the list
// offers lengths (no rate) and the stored wrong unit, and a length of the list saves.
TEST_F(RecordRulesWindowTest, EllipsoidRefusesAUnitThatIsNoLength)
{
    const struct {
        int unit;
        const char *message;
    } cases[] = {
        {1029, "Unit of Measure: year is not a unit of length"},
        {9105, "Unit of Measure: grad is not a unit of length"},
        {9201, "Unit of Measure: unity is not a unit of length"},
        {1042, "Unit of Measure: metres per year is not a unit of length"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        Exec(User(), "update epsg_ellipsoid set uom_code = " + std::to_string(c.unit) + " where ellipsoid_code = 40100");
        User().ResetCaches();
        const std::string before = EllipsoidRow(40100);
        Gui::TEllipsoidDetails form(nullptr, &User(), 0, 0, 40100);
        ASSERT_GE(form.UOM->currentIndex(), 0);
        EXPECT_EQ(form.UOM->RowText(form.UOM->currentIndex(), 0).toInt(), c.unit);
        EXPECT_TRUE(Offers(form.UOM, 9003));
        EXPECT_FALSE(Offers(form.UOM, 9102));
        EXPECT_FALSE(Offers(form.UOM, c.unit == 1029 ? 1042 : 1029));
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Ok);
        ClickSave(form);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(EllipsoidRow(40100), before);
    }
    // US survey feet chosen in its place: saved, and b worked out in feet.
    Gui::TEllipsoidDetails form(nullptr, &User(), 0, 0, 40100);
    PickCode(form.UOM, 9003);
    Gui::TakeMessageBoxRecords();
    ClickSave(form);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(EllipsoidRow(40100), "20925604.47|298.257222101|0.0|9003");
    EXPECT_TRUE(form.Comp_b->isVisibleTo(&form));
}

// An inverse flattening of 0 beside an empty semi-minor axis is refused by its own field and
// range; beside a semi-minor axis the two axes define the ellipsoid.
TEST_F(RecordRulesWindowTest, AnInverseFlatteningOfZeroIsNamedByItsField)
{
    const std::string before = EllipsoidRow(40101);
    {
        Gui::TEllipsoidDetails form(nullptr, &User(), 0, 0, 40101);
        // The semi-minor axis the record does not give shows empty, not as 0.
        EXPECT_EQ(form.SMinA->text(), "");
        form.InvFlattening->setText("0");
        Gui::QueueMessageBoxAnswer(Ok);
        ClickSave(form);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Inverse flattening: must be greater than 1, or leave it empty and give the "
                                 "semi-minor axis");
        EXPECT_EQ(form.focusWidget(), form.InvFlattening);
        EXPECT_EQ(EllipsoidRow(40101), before);
    }
    Gui::TEllipsoidDetails form(nullptr, &User(), 0, 0, 40101);
    form.InvFlattening->setText("0");
    form.SMinA->setText("20855233.0");
    ClickSave(form);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(Text(User(), "select semi_minor_axis from epsg_ellipsoid where ellipsoid_code = 40101"), "20855233.0");
}

// The close question's Yes refuses a meridian in a unit that is no angle or beyond 180 degrees
// in its unit (200 grads); the row stays; a longitude in range saves in grads.
TEST_F(RecordRulesWindowTest, PrimeMeridianRefusesAUnitThatIsNoAngleAndALongitudeBeyondTheAntimeridian)
{
    const struct {
        int unit;
        const char *longitude, *message;
    } cases[] = {
        {9105, "400", "Greenwich longitude: must lie from -200 to 200 grad"},
        {9105, "-200.5", "Greenwich longitude: must lie from -200 to 200 grad"},
        {9102, "200", "Greenwich longitude: must lie from -180 to 180 degree"},
        {9001, "2.5", "Unit of Measure: metre is not a unit of angle"},
        {1029, "2.5", "Unit of Measure: year is not a unit of angle"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.longitude) + " in " + std::to_string(c.unit));
        Exec(User(), "update epsg_primemeridian set uom_code = " + std::to_string(c.unit) +
                         " where prime_meridian_code = 8903");
        User().ResetCaches();
        const std::string before = MeridianRow(8903);
        auto *form = new Gui::TPrimeMeridianDetails(nullptr, &User(), 0, 0, 8903);
        QPointer<DBForm> guard(form);
        form->show();
        EXPECT_TRUE(Offers(form->UOM, c.unit));
        EXPECT_EQ(Offers(form->UOM, 9001), c.unit == 9001);
        EXPECT_TRUE(Offers(form->UOM, 9110));
        form->GLon->setText(c.longitude);
        bool closed = true;
        EXPECT_EQ(CloseAndSave(form, closed), c.message);
        EXPECT_FALSE(closed);
        EXPECT_EQ(MeridianRow(8903), before);
        delete guard.data();
    }
    Exec(User(), "update epsg_primemeridian set uom_code = 9105 where prime_meridian_code = 8903");
    User().ResetCaches();
    auto *form = new Gui::TPrimeMeridianDetails(nullptr, &User(), 0, 0, 8903);
    form->show();
    form->GLon->setText("-199.5");
    bool closed = false;
    CloseAndSave(form, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(MeridianRow(8903), "-199.5|9105");
}

// An axis takes the kind its coordinate system gives it (an easting a length, a latitude an
// angle, an ellipsoidal height a length), refused by name at the close question's Yes; feet on
// an easting and the bins of a bin grid's I axis save.
TEST_F(RecordRulesWindowTest, AxisRefusesAUnitOfAnotherKind)
{
    const struct {
        int axis, unit;
        const char *message;
    } cases[] = {
        {1, 9102, "Unit of Measure: degree is not a unit of length"},
        {1, 1029, "Unit of Measure: year is not a unit of length"},
        {106, 9001, "Unit of Measure: metre is not a unit of angle"},
        {106, 9003, "Unit of Measure: US survey foot is not a unit of angle"},
        {114, 9105, "Unit of Measure: grad is not a unit of length"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " in " + std::to_string(c.unit));
        const std::string stored = AxisRow(c.axis);
        Exec(User(), "update epsg_coordinateaxis set uom_code = " + std::to_string(c.unit) +
                         " where coord_axis_code = " + std::to_string(c.axis));
        User().ResetCaches();
        const std::string before = AxisRow(c.axis);
        auto *form = new Gui::TCoordAxisDetails(nullptr, &User(), 0, 0, c.axis);
        QPointer<DBForm> guard(form);
        form->show();
        EXPECT_TRUE(Offers(form->UOM, c.unit));
        form->Abbreviation->setText(form->Abbreviation->text() + "x");
        bool closed = true;
        EXPECT_EQ(CloseAndSave(form, closed), c.message);
        EXPECT_FALSE(closed);
        EXPECT_EQ(AxisRow(c.axis), before);
        delete guard.data();
        Exec(User(), "update epsg_coordinateaxis set uom_code = " + stored.substr(0, stored.find('|')) +
                         " where coord_axis_code = " + std::to_string(c.axis));
        User().ResetCaches();
    }
    // The user database holds the bin grid's axes; its coordinate system as the reference has it.
    Exec(User(), "INSERT OR IGNORE INTO epsg_coordinatesystem VALUES (1033, 'Cartesian 2D CS. Axes: bin grid I, bin "
                 "grid J (I,J).', 'cartesian', 2, NULL, NULL, 'EPSG', '2022-08-31', NULL, 0)");
    User().ResetCaches();
    for (const auto &[axis, unit] : {std::pair{1, 9003}, std::pair{1428, 1024}, std::pair{58, 9105}}) {
        SCOPED_TRACE(axis);
        auto *form = new Gui::TCoordAxisDetails(nullptr, &User(), 0, 0, axis);
        form->show();
        EXPECT_FALSE(Offers(form->UOM, axis == 58 ? 9001 : 9102));
        PickCode(form->UOM, unit);
        form->Abbreviation->setText("Q");
        bool closed = false;
        EXPECT_EQ(CloseAndSave(form, closed), "");
        EXPECT_TRUE(closed);
        EXPECT_EQ(AxisRow(axis).substr(0, AxisRow(axis).find('|')), std::to_string(unit));
    }
}

// A unit's factors both 0 only where the unit converts by its code; else both non-zero and of
// one sign; its target of its own type. Refused by field at the close question's Yes.
TEST_F(RecordRulesWindowTest, UnitRefusesFactorsAndTargetsThatConvertNothingSound)
{
    const struct {
        int unit;
        const char *b, *c;
        int target, type;
        const char *message;
    } cases[] = {
        {9003, "0", "39.37", 0, -1, "Factor B: must not be 0"},
        {9003, "0", "0", 0, -1, "Factor B: must not be 0"},
        {9003, "12", "0", 0, -1, "Factor C: must not be 0"},
        {9003, "-12", "39.37", 0, -1, "Factor C: must have the sign of factor B"},
        {9003, "12", "-39.37", 0, -1, "Factor C: must have the sign of factor B"},
        {9003, "12", "39.37", 9101, -1, "Target: radian is not a unit of length"},
        {9105, "3.14159265358979", "200", 0, 0, "Target: radian is not a unit of length"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " " + c.b + "/" + c.c);
        const std::string before = UnitRow(c.unit);
        auto *form = new Gui::TUOMDetails(nullptr, &User(), 0, 0, c.unit);
        QPointer<DBForm> guard(form);
        form->show();
        form->FactorB->setText(c.b);
        form->FactorC->setText(c.c);
        if (c.target != 0)
            PickCode(form->Target, c.target);
        if (c.type >= 0) {
            form->Type->setCurrentIndex(c.type);
            emit form->Type->activated(c.type);
        }
        bool closed = true;
        EXPECT_EQ(CloseAndSave(form, closed), c.message);
        EXPECT_FALSE(closed);
        EXPECT_EQ(UnitRow(c.unit), before);
        delete guard.data();
    }
    // The same foot written as 1200 / 3937 saves.
    auto *form = new Gui::TUOMDetails(nullptr, &User(), 0, 0, 9003);
    form->show();
    form->FactorB->setText("1200");
    form->FactorC->setText("3937");
    bool closed = false;
    EXPECT_EQ(CloseAndSave(form, closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(UnitRow(9003), "length|9001|1200.0|3937.0");
}

} // namespace
