/*
 * Drives the database detail forms through Qt widget tests against the fixture's reference and
 * user databases. Forms are made through the factory functions (CreateDBForm, ShowDBFormAt,
 * ShowDBForm, CreateEmbeddedDBForm) or built directly. Each test works them through their public
 * child widgets and named buttons, then checks window state and the SQL rows read back with Query
 * and Count. Message boxes never block: an answer is queued with QueueMessageBoxAnswer before the
 * action that asks, and what was shown is read with TakeMessageBoxRecords. A form that closes
 * itself is expected to be gone only after Flush, so QPointer guards are checked after it.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTableWidget>
#include <QDate>
#include <QDateEdit>
#include <QToolButton>
#include <QFormLayout>
#include <QVBoxLayout>
#include <QKeySequence>

#include <vector>

#include "WindowFixture.h"
#include "Domain/EPSG/Entities/Entity.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ExtentDetailsForm.h"
#include "Gui/Logic/Coastlines.h"
#include "Gui/Logic/DataTableRows.h"
#include "Gui/Logic/SelectionRules.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"

using Gui::DBForm;
using namespace Gui::MsgResult;

namespace {

// One factory case: the type number passed to CreateDBForm, the record code to open, and the text
// the window title must start with.
struct FormCase {
    int type;
    int code;
    const char *caption;
};

// Each entry is opened on both databases. Captions are matched only as prefixes, so "Coordinate
// Axis: " accepts any axis title.
const FormCase Forms[] = {
    {1, 1, "Coordinate Axis: "},
    {2, 9906, "Coordinate Axis Name: Easting"},
    {4, 9807, "Coord Operation Method: Transverse Mercator"},
    {5, 8801, "Parameter: Latitude of natural origin"},
    {8, 4400, "Coord System: Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, "
              "north. UoM: m."},
    {9, 6230, "Geodetic Datum: European Datum 1950"},
    {11, 7030, "Ellipsoid: WGS 84"},
    {12, 1262, "Extent: World"},
    {13, 8901, "Prime Meridian: Greenwich"},
    {15, 9102, "Unit of Measure: degree"},
};

template <class T>
T *Child(QWidget *form, const char *name)
{
    T *child = form->findChild<T *>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// A user choice in a combo box: the index changes and the combo reports the activation.
void Choose(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, because Qt sends that signal only for user
    // choices. Emitting it here runs the handlers the snap-back tests below depend on.
    emit combo->activated(index);
}

} // namespace

// On the reference database each form must open read-only, and on the user database editable.
// Either way it must report no changes on opening.
TEST_F(WindowTest, EveryFormOpensOnBothDatabasesAndMissingCodesOpenNothing)
{
    for (auto *db : {ref.get(), user.get()}) {
        for (const FormCase &c : Forms) {
            // Labels any failure with the type number and the database, since the same cases run
            // twice.
            SCOPED_TRACE(std::to_string(c.type) + (db == ref.get() ? " reference" : " user"));
            // Unlike the form constructors, CreateDBForm takes the code before the position. The
            // form is not shown, and the test owns and deletes it.
            DBForm *form = CreateDBForm(c.type, nullptr, c.code, 100, 100, db);
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->HasEntity());
            // rfind(caption, 0) returns 0 only when the title starts with the caption. For
            // example, "Unit of Measure: degree" passes for caption "Unit of Measure: degree",
            // while any other text before it gives npos.
            EXPECT_EQ(form->windowTitle().toStdString().rfind(c.caption, 0), 0u)
                << form->windowTitle().toStdString();
            // Editability follows the database alone, not the form type.
            EXPECT_EQ(form->IsEditable(), db == user.get());
            EXPECT_TRUE(form->IsUnchanged());
            delete form;
            // A code with no record, such as 999999, must show nothing and return false for every
            // listed type.
            EXPECT_FALSE(ShowDBFormAt(c.type, nullptr, 999999, 0, 0, db));
        }
        // These type numbers show no form for code 4326 on either database.
        for (int type : {6, 10, 14, 16, 17, -1})
            EXPECT_FALSE(ShowDBFormAt(type, nullptr, 4326, 0, 0, db)) << type;
        // Code 0 shows no ellipsoid form.
        EXPECT_FALSE(ShowDBForm(11, nullptr, 0, db));
        Flush();
    }
}

// Escape and the close key (Ctrl+W) close every details window, the extent's among them, as its
// Close button does.
TEST_F(WindowTest, EscapeAndTheCloseKeyCloseEveryDetailsWindow)
{
    // Widens the list with two types that the factory test does not cover. Their captions serve
    // only the trace here.
    std::vector<FormCase> forms(std::begin(Forms), std::end(Forms));
    forms.push_back({3, 16031, "Projection: "});
    forms.push_back({7, 23031, "Coordinate Ref Sys: "});
    // Each form is opened once per key: plain Escape, then Ctrl+W.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        for (const FormCase &c : forms) {
            SCOPED_TRACE(std::string(c.caption) + " " + QKeySequence(key).toString().toStdString());
            // A QPointer turns null once the form deletes itself, which is how closing is
            // observed.
            QPointer<DBForm> form = CreateDBForm(c.type, nullptr, c.code, 100, 100, ref.get());
            ASSERT_NE(form, nullptr);
            form->show();
            form->activateWindow();
            // Key clicks reach only the active window. Waiting for activation keeps the click from
            // arriving before the window manager has finished.
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            // The key goes to the focused child, as a user's key press would, and to the form only
            // when nothing has focus.
            QWidget *target = form->focusWidget() ? form->focusWidget() : form.data();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            // Straight after the key, the form must be hidden or already gone. The `form &&`
            // guards against the null pointer.
            EXPECT_FALSE(form && form->isVisible());
            Flush();
            // After Flush the form must have been deleted, not just hidden.
            EXPECT_TRUE(form.isNull());
            // Deleting a null pointer does nothing. This line only cleans up when the check above
            // failed.
            delete form.data();
        }
    }
}

TEST_F(WindowTest, ReferenceFormsSnapBackAndNeverAskOnClose)
{
    // The constructors take parent, database, left, top and then code.
    auto *datum = new Gui::TDatumDetails(nullptr, ref.get(), 50, 50, 6230);
    datum->show();
    const int ellipsoid = datum->Ellipsoid->currentIndex();
    // Picks an index that surely differs from the current one: 0 becomes 1, any other becomes 0.
    Choose(datum->Ellipsoid, ellipsoid == 0 ? 1 : 0);
    EXPECT_EQ(datum->Ellipsoid->currentIndex(), ellipsoid);
    // Choosing datum type 1 must also snap back to 0.
    Choose(datum->Type, 1);
    EXPECT_EQ(datum->Type->currentIndex(), 0);
    EXPECT_FALSE(datum->findChild<QPushButton *>("SaveBtn")->isEnabled());
    EXPECT_TRUE(datum->Origin->isReadOnly());

    // Whatever the controls hold, a reference form closes without a question.
    datum->Origin->setPlainText("changed");
    Gui::QueueMessageBoxAnswer(Cancel); // a sentinel: a question would take it
    QPointer<DBForm> guard(datum);
    EXPECT_TRUE(datum->close());
    // The sentinel answer is still queued, so no message box was shown.
    EXPECT_EQ(Gui::PendingMessageBoxAnswers(), 1u);
    Flush();
    EXPECT_TRUE(guard.isNull());

    // Not shown, yet the choice still snaps back: "metre" stays selected whichever index was
    // chosen.
    auto *axis = new Gui::TCoordAxisDetails(nullptr, ref.get(), 50, 50, 1);
    Choose(axis->UOM, axis->UOM->currentIndex() == 0 ? 1 : 0);
    EXPECT_EQ(axis->UOM->currentText().toStdString(), "metre");
    delete axis;
}

// Forms that save nothing keep every field locked, also on the user database.
TEST_F(WindowTest, FormsThatSaveNothingStayLockedOnTheUserDatabase)
{
    // Even on the editable user database, the method form keeps its formula and name read-only.
    Gui::TCoordOpMethodDetails method(nullptr, user.get(), 0, 0, 9807);
    EXPECT_NE(Gui::GetTag(method.Reversible), -2);
    Choose(method.Reversible, 0);
    EXPECT_EQ(method.Reversible->currentText(), "Yes");
    EXPECT_TRUE(method.Formula->isReadOnly());
    EXPECT_TRUE(method.IDFrame()->Name->isReadOnly());
    // Method 9807 lists five parameters. Rows 0 and 4 are checked by name in the last test.
    EXPECT_EQ(method.ParmGrid->rowCount(), 5);

    // A parameter form is locked the same way on the user database.
    Gui::TParmDetails parm(nullptr, user.get(), 0, 0, 8805);
    EXPECT_TRUE(parm.Description->isReadOnly());

    Gui::TCoordSysDetails cs(nullptr, user.get(), 0, 0, 4400);
    EXPECT_EQ(Gui::GetTag(cs.Type), -2);
    // A coordinate system must have a first axis to change.
    const int axis1 = cs.Axis1->currentIndex();
    ASSERT_GE(axis1, 0);
    Choose(cs.Axis1, axis1 == 0 ? 1 : 0);
    EXPECT_EQ(cs.Axis1->currentIndex(), axis1);
    // The snapped-back choice leaves the form unchanged, so closing it would ask nothing.
    EXPECT_TRUE(cs.IsUnchanged());
}

// Edited on the user database and closed: Yes stores, Cancel keeps the form, No discards.
TEST_F(WindowTest, CloseQuestionStoresKeepsOrDiscards)
{
    // The answer given to the close question, whether close() then succeeds, and the longitude
    // text read from the row afterwards.
    struct Case {
        int answer;
        bool closed;
        std::string stored;
    } cases[] = {{Yes, true, "2.5"}, {Cancel, false, "0.0"}, {No, true, "0.0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        auto *form = new Gui::TPrimeMeridianDetails(nullptr, user.get(), 0, 0, 8901);
        form->show();
        QPointer<DBForm> guard(form);
        // Typing a new longitude is the edit that makes the close ask.
        form->GLon->setText("2.5");
        Gui::QueueMessageBoxAnswer(c.answer);
        // close() returns false when the form ignores the close event, which happens only after
        // Cancel.
        EXPECT_EQ(form->close(), c.closed);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Prime Meridian 8901 \"Greenwich\" has been edited and not "
                                 "saved.\n\n Save now?");
        Flush();
        // A closed form deletes itself only once Flush runs.
        EXPECT_EQ(guard.isNull(), c.closed);
        EXPECT_EQ(Query("select greenwich_longitude from epsg_primemeridian where "
                        "prime_meridian_code = 8901"),
                  c.stored);
        // Only after Cancel does the form still exist, still holding the unsaved 2.5.
        if (guard) {
            EXPECT_EQ(form->GLon->text(), "2.5");
            delete form;
        }
        // Puts the stored longitude back and drops the database object's caches, so each case
        // starts from 0.0.
        user->GetSQLite()->ExecuteCommand(
            "update epsg_primemeridian set greenwich_longitude = 0.0 where prime_meridian_code "
            "= 8901");
        user->ResetCaches();
    }
}

// Yes with an invalid field asks again, naming each blank field, the first of them focused; No
// there keeps the form open.
TEST_F(WindowTest, InvalidFieldsAskBeforeSaving)
{
    const struct {
        bool nameBlank;
        const char *question;
    } cases[] = {
        {false, "Unit of Measure is blank or invalid.\n\nContinue with save?"},
        {true, "Name and Unit of Measure are blank or invalid.\n\nContinue with save?"},
    };
    for (const auto &c : cases) {
        auto *axis = new Gui::TCoordAxisDetails(nullptr, user.get(), 0, 0, 1);
        QPointer<DBForm> guard(axis);
        // Index -1 leaves the unit of measure blank, which fails validation.
        axis->UOM->setCurrentIndex(-1);
        if (c.nameBlank)
            axis->Name->setCurrentIndex(-1);
        // Raising the order by one, for example from 1 to 2, marks the form changed, so close asks
        // to save.
        axis->Order->setText(QString::number(axis->Order->text().toInt() + 1)); // an edit
        // The first answer takes the save question. The second takes the validation question,
        // which is boxes[1].
        Gui::QueueMessageBoxAnswer(Yes);
        Gui::QueueMessageBoxAnswer(No);
        EXPECT_FALSE(axis->close());
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, c.question);
        // Focus goes to the first blank field, Name before Unit of Measure. It may sit on a child
        // of that field, such as an editable combo's line edit, so descendants count too.
        QWidget *first = c.nameBlank ? static_cast<QWidget *>(axis->Name) : axis->UOM;
        QWidget *focused = axis->focusWidget();
        EXPECT_TRUE(focused == first || first->isAncestorOf(focused));
        // Answering No to the validation question cancels the close.
        EXPECT_FALSE(guard.isNull());
        delete axis;
    }
}

// The axis order is a whole number: a text that is not one is refused by name, as typed, and
// nothing is saved (it was once stored as 0, or "1,5" as 15).
TEST_F(WindowTest, AnAxisOrderThatIsNoWholeNumberIsRefused)
{
    for (const auto &[text, message] : {std::pair{"1,5", "Order: \"1,5\" is not a whole number"},
                                        std::pair{"8,5", "Order: \"8,5\" is not a whole number"},
                                        std::pair{"", "Order: a whole number is required"}}) {
        auto *axis = new Gui::TCoordAxisDetails(nullptr, user.get(), 0, 0, 1);
        // Keeps the stored order so the reopened form can prove the refused text was not written.
        const int stored = axis->Order->text().toInt();
        axis->Order->setText(text);
        // Drops earlier records, so boxes.back() is this refusal.
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Ok);
        // ValidateAndSave fails and shows one message box, which the queued Ok answers.
        EXPECT_FALSE(axis->ValidateAndSave());
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, message);
        // Focus moves to the field that was refused.
        EXPECT_EQ(axis->focusWidget(), axis->Order);
        delete axis;
        // A fresh form reads the row again and must show the old order.
        auto *again = new Gui::TCoordAxisDetails(nullptr, user.get(), 0, 0, 1);
        EXPECT_EQ(again->Order->text().toInt(), stored);
        delete again;
    }
}

TEST_F(WindowTest, NewAndCopyStoreUserRecordsAndOpenThemCascaded)
{
    // Formats today as yyyy-MM-dd to compare with the stored revision_date text.
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    struct Case {
        int type;
        int code;
        const char *table;
        const char *codeColumn;
        bool copy;
    } cases[] = {{9, 6230, "epsg_datum", "datum_code", true},
                 {9, 6230, "epsg_datum", "datum_code", false},
                 {11, 7022, "epsg_ellipsoid", "ellipsoid_code", true},
                 {11, 7022, "epsg_ellipsoid", "ellipsoid_code", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.copy ? " copy" : " new"));
        DBForm *form = CreateDBForm(c.type, nullptr, c.code, 200, 300, user.get());
        form->show();
        const int before = Count(std::string("from ") + c.table);
        // Copy and New both store a row at once, without a separate save.
        QTest::mouseClick(form->findChild<QPushButton *>(c.copy ? "CopyBtn" : "NewBtn"),
                          Qt::LeftButton);
        EXPECT_EQ(Count(std::string("from ") + c.table), before + 1);
        // Takes the new row to be the one with the highest code at or above 33000. The count check
        // before it proves exactly one row was added.
        const std::string where = std::string(" from ") + c.table + " where " + c.codeColumn +
                                  " >= 33000 order by " + c.codeColumn + " desc limit 1";
        const int code = std::stoi(Query(std::string("select ") + c.codeColumn + where));
        EXPECT_GE(code, 33000);
        // The new row is marked USER and dated today.
        EXPECT_EQ(Query("select data_source" + where), "USER");
        EXPECT_EQ(Query("select revision_date" + where), today);
        // A copy keeps the source record's name.
        if (c.copy) {
            const std::string name = c.type == 9 ? "datum_name" : "ellipsoid_name";
            EXPECT_EQ(Query("select " + name + where),
                      Query("select " + name + " from " + c.table + " where " + c.codeColumn +
                            " = " + std::to_string(c.code)));
        }
        // The form for the new record is a child of the form that made it, shown 20 pixels right
        // of it and 20 below it.
        const auto opened = form->findChildren<DBForm *>();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0]->GetCode(), code);
        EXPECT_TRUE(opened[0]->isVisible());
        EXPECT_EQ(opened[0]->pos(), form->pos() + QPoint(20, 20));
        // The original form still shows its source record.
        EXPECT_EQ(form->GetCode(), c.code);
        // Deleting the parent form also deletes its child form, as in every Qt parent-child pair.
        delete form;
    }
}

TEST_F(WindowTest, DeleteRemovesTheRowAndClosesItsForms)
{
    user->GetSQLite()->ExecuteCommand(
        "insert into epsg_ellipsoid values (33001, 'Test spheroid', 6378000.0, 9001, 300.0, "
        "NULL, 1, NULL, '', 'USER', '2024-06-01', '', 0)");
    auto *first = new Gui::TEllipsoidDetails(nullptr, user.get(), 0, 0, 33001);
    // A second form on the same record at another place, to show that Delete closes both.
    auto *second = new Gui::TEllipsoidDetails(nullptr, user.get(), 30, 30, 33001);
    QPointer<DBForm> a(first), b(second);
    // Answering No to the delete question leaves the row in place.
    Gui::QueueMessageBoxAnswer(No);
    QTest::mouseClick(first->findChild<QPushButton *>("DeleteBtn"), Qt::LeftButton);
    EXPECT_EQ(Count("from epsg_ellipsoid where ellipsoid_code = 33001"), 1);
    Gui::QueueMessageBoxAnswer(Yes);
    QTest::mouseClick(first->findChild<QPushButton *>("DeleteBtn"), Qt::LeftButton);
    // The question names the record, and Enter keeps it.
    const Gui::MessageBoxRecord asked = Gui::TakeMessageBoxRecords().back();
    EXPECT_EQ(asked.text, "Ellipsoid 33001 \"Test spheroid\" will be permanently deleted\n\n CONFIRM DELETE?");
    EXPECT_EQ(asked.buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
    // Yes removes the row.
    EXPECT_EQ(Count("from epsg_ellipsoid where ellipsoid_code = 33001"), 0);
    Flush();
    // Both forms on the deleted record close after Flush, not only the one whose button was
    // clicked.
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

TEST_F(WindowTest, EllipsoidShowsItsComputedValue)
{
    Gui::TEllipsoidDetails form(nullptr, ref.get(), 0, 0, 7030);
    // For this ellipsoid only the b marker is shown. The semi-minor axis text below is the
    // worked-out value, while the stored defining value is 1/f.
    EXPECT_TRUE(form.Comp_b->isVisibleTo(&form));
    EXPECT_FALSE(form.Comp_a->isVisibleTo(&form));
    EXPECT_FALSE(form.Comp_f->isVisibleTo(&form));
    EXPECT_EQ(form.SMinA->text(), "6356752.314245179");
    EXPECT_EQ(form.InvFlattening->text(), "298.257223563");
}

// An ellipsoid defined by a and 1/f stores those two; the semi-minor axis worked out from them
// is not stored.
TEST_F(WindowTest, EllipsoidSavesItsDefiningValues)
{
    Gui::TEllipsoidDetails form(nullptr, user.get(), 0, 0, 7022);
    // Sets new values for both 1/f and the semi-minor axis, then saves.
    form.InvFlattening->setText("297");
    form.SMinA->setText("6356911.9");
    QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    // The save goes through with no message box.
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(Query("select coalesce(semi_minor_axis, 0) from epsg_ellipsoid where "
                    "ellipsoid_code = 7022"),
              "0.0");
}

TEST_F(WindowTest, UnitConversionNeedsBothFactors)
{
    Gui::TUOMDetails form(nullptr, user.get(), 0, 0, 9102);
    // The conversion is shown on opening, from the stored factors.
    EXPECT_EQ(form.Conversion->text(), "0.0174532925199433");
    struct Case {
        const char *b, *c, *shown;
    } cases[] = {{"1", "3", "0.333333333333333"}, {"1", "0", ""}, {"1", "", ""}, {"0", "3", ""},
                 {"x", "3", ""}};
    for (const Case &c : cases) {
        form.FactorB->setText(c.b);
        form.FactorC->setText(c.c);
        // The field is worked out again on each setText, with no button pressed.
        EXPECT_EQ(form.Conversion->text().toStdString(), c.shown) << c.b << "/" << c.c;
    }
    Gui::TUOMDetails metre(nullptr, ref.get(), 0, 0, 9001);
    // The target unit button is hidden for unit 9001 on the reference database and shown for unit
    // 9102 on the user database.
    EXPECT_FALSE(metre.TargetUOMBtn->isVisibleTo(&metre));
    EXPECT_TRUE(form.TargetUOMBtn->isVisibleTo(&form));
}

namespace {
class DatumTransactionTest : public WindowTest {
protected:
    // Returns SQL for the user database: a trigger that aborts every update of epsg_usage with the
    // message "usage refused".
    std::string ExtraUserRows() const override
    {
        return "CREATE TRIGGER refuse_usage BEFORE UPDATE ON epsg_usage BEGIN "
               "SELECT RAISE(ABORT, 'usage refused'); END;";
    }
};
} // namespace

// A datum and its usage are saved together: when the usage cannot be written, neither is.
TEST_F(DatumTransactionTest, DatumAndUsageAreSavedTogether)
{
    Gui::TDatumDetails form(nullptr, user.get(), 0, 0, 6230);
    // Changing both the origin and the extent makes one save write both the datum row and the
    // usage row.
    form.Origin->setPlainText("Potsdam (Helmert Tower)");
    const int other = form.Extent->currentIndex() == 0 ? 1 : 0;
    form.Extent->setCurrentIndex(other);
    // Answers the failure message.
    Gui::QueueMessageBoxAnswer(Ok);
    QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    // The database's own reason, not only that the save failed.
    EXPECT_EQ(boxes[0].text, "UNABLE TO SAVE DATA\n\nusage refused");
    // The datum row keeps its empty origin, so the datum update was rolled back along with the
    // usage.
    EXPECT_EQ(Query("select coalesce(origin_description, '') from epsg_datum where datum_code = "
                    "6230"),
              "");
    // The usage row keeps its old extent.
    EXPECT_EQ(Query("select extent_code from epsg_usage where usage_code = 10011"), "1296");

    // With the trigger gone, the same edit on a fresh form must store both rows.
    user->GetSQLite()->ExecuteCommand("drop trigger refuse_usage");
    Gui::TDatumDetails again(nullptr, user.get(), 0, 0, 6230);
    again.Origin->setPlainText("Potsdam (Helmert Tower)");
    again.Extent->setCurrentIndex(other);
    // The expected extent code is column 0 of the chosen combo row, read before saving.
    const std::string extent = std::to_string(
        static_cast<Gui::TColumnComboBox *>(again.Extent)->RowText(other, 0).toInt());
    QTest::mouseClick(again.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    // A successful save shows no message box.
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(Query("select origin_description from epsg_datum where datum_code = 6230"),
              "Potsdam (Helmert Tower)");
    EXPECT_EQ(Query("select extent_code from epsg_usage where usage_code = 10011"), extent);
}

TEST_F(WindowTest, ExtentAcrossTheAntimeridianDrawsTwoRectangles)
{
    user->GetSQLite()->ExecuteCommand(
        "insert into epsg_extent values (33100, 'Fiji and Tonga', 'Across 180.', -25.0, 170.0, "
        "-10.0, -170.0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'USER', "
        "'2024-06-01', '', 0)");
    // The inserted extent spans the 180 degree meridian, as its description says.
    Gui::TExtentDetailsForm form(nullptr, user.get(), 0, 0, 33100);
    ASSERT_TRUE(form.HasEntity());
    EXPECT_EQ(form.windowTitle(), "Extent: Fiji and Tonga");
    const QImage &map = form.MapImage();
    // Detail maps are 640 by 518 pixels, the same size as WorldMap.
    ASSERT_EQ(map.size(), QSize(640, 518));
    auto red = [&map](int x, int y) { return map.pixelColor(x, y) == QColor(Qt::red); };
    int redAtLeftEdge = 0, redAtRightEdge = 0, redInMiddle = 0;
    // Counts red pixels in three columns: the left edge 0, the right edge 639 and the middle 320.
    for (int y = 0; y < map.height(); ++y) {
        redAtLeftEdge += red(0, y);
        redAtRightEdge += red(639, y);
        redInMiddle += red(320, y);
    }
    // A box across the antimeridian is drawn as two rectangles, one at each edge of the map.
    // Nothing is drawn across the middle.
    EXPECT_GT(redAtLeftEdge, 0);
    EXPECT_GT(redAtRightEdge, 0);
    EXPECT_EQ(redInMiddle, 0);

    Gui::TExtentDetailsForm world(nullptr, ref.get(), 0, 0, 1262);
    // The world extent shows its north bound as "90", locked on the reference database.
    EXPECT_EQ(world.BoundN->text(), "90");
    EXPECT_TRUE(world.BoundN->isReadOnly());
}

TEST_F(WindowTest, NadconFilesOfAnyLetterCase)
{
    const auto folder = dir.Path() / "Nadcon";
    std::filesystem::create_directories(folder);
    // notes.txt must be left out. The four grid files differ only in the case of their letters.
    for (const char *name : {"conus.los", "notes.txt", "conus.LAS", "Alaska.las", "hawaii.LOS"}) {
        // Each file holds 200 zero bytes. Only names and existence matter to the listing.
        std::ofstream out(folder / name, std::ios::binary);
        out << std::string(200, '\0');
    }
    // One listing for the extent form and the data table: every letter case, sorted by name.
    const auto files = Gui::TExtentDetailsForm::ListNadconFiles(folder.string());
    EXPECT_EQ(files, (std::vector<std::string>{"Alaska.las", "conus.LAS", "conus.los",
                                               "hawaii.LOS"}));
    // The free Gui::ListNadconFiles must give exactly the same list as the form's own.
    EXPECT_EQ(Gui::ListNadconFiles(folder.string()), files);
    // Opens an extent form by file name, using the upper-case extension as stored.
    ASSERT_TRUE(ShowExtentForm(nullptr, "conus.LAS", 10, 10, user.get()));
    Gui::QueueMessageBoxAnswer(Ok);
    // A missing file shows nothing and returns false, after one Ok box that starts with the fixed
    // text and names the file.
    EXPECT_FALSE(ShowExtentForm(nullptr, "missing.las", 10, 10, user.get()));
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Unable to find Nadcon file:\n\n    ", 0), 0u);
    EXPECT_NE(boxes[0].text.find("missing.las"), std::string::npos);
    // Forms opened by ShowExtentForm are top-level and not held by the test, so they are found and
    // deleted here.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Gui::TExtentDetailsForm *>(w))
            delete form;
}

TEST_F(WindowTest, NavigationDisablesTheEndsAndReplacesTheForm)
{
    // One prime meridian: only "<" is disabled; ">" opens no form and closes this one.
    auto *meridian = new Gui::TPrimeMeridianDetails(nullptr, ref.get(), 40, 60, 8901);
    QPointer<DBForm> first(meridian);
    EXPECT_FALSE(meridian->findChild<QPushButton *>("PreviousBtn")->isEnabled());
    EXPECT_TRUE(meridian->findChild<QPushButton *>("NextBtn")->isEnabled());
    // At the last record, Next closes the form without opening another one.
    QTest::mouseClick(meridian->findChild<QPushButton *>("NextBtn"), Qt::LeftButton);
    Flush();
    EXPECT_TRUE(first.isNull());

    // Ellipsoids 7001, 7022, 7030: ">" on 7001 opens 7022 in the same place.
    auto *ellipsoid = new Gui::TEllipsoidDetails(nullptr, ref.get(), 40, 60, 7001);
    ellipsoid->show();
    QPointer<DBForm> old(ellipsoid);
    // 7001 is the first ellipsoid here, so Previous is disabled.
    EXPECT_FALSE(ellipsoid->findChild<QPushButton *>("PreviousBtn")->isEnabled());
    QTest::mouseClick(ellipsoid->findChild<QPushButton *>("NextBtn"), Qt::LeftButton);
    Flush();
    EXPECT_TRUE(old.isNull());
    Gui::TEllipsoidDetails *next = nullptr;
    // The replacement form is found among the visible top-level ellipsoid forms.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Gui::TEllipsoidDetails *>(w); form && form->isVisible())
            next = form;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetCode(), 7022);
    EXPECT_EQ(next->pos(), QPoint(40, 60)); // left 40, top 60, as the first form

    // ">" towards a record whose form is open brings that form forward: one window per record.
    auto *open = new Gui::TEllipsoidDetails(nullptr, ref.get(), 300, 300, 7030);
    open->show();
    // Next from 7022 points at 7030, whose form is already open at 300,300.
    QTest::mouseClick(next->findChild<QPushButton *>("NextBtn"), Qt::LeftButton);
    Flush();
    // Only one visible form may show 7030, and it must be the one already open.
    int shown7030 = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Gui::TEllipsoidDetails *>(w); form && form->isVisible())
            shown7030 += form->GetCode() == 7030 ? 1 : 0;
    EXPECT_EQ(shown7030, 1);
    EXPECT_TRUE(open->isVisible());
    delete open;
}

// A change saved in one window reaches the other windows of that database.
TEST_F(WindowTest, ChangesElsewhereRefreshOpenForms)
{
    // This axis form stays open on the same database while another window renames its axis name.
    Gui::TCoordAxisDetails axis(nullptr, user.get(), 0, 0, 1);
    EXPECT_EQ(axis.Name->currentText(), "Easting");
    auto *name = new Gui::TCoordAxisNameDetails(nullptr, user.get(), 0, 0, 9906);
    name->IDFrame()->Name->setText("Easting (renamed)");
    // Yes answers the save question that close asks after the rename.
    Gui::QueueMessageBoxAnswer(Yes);
    EXPECT_TRUE(name->close());
    EXPECT_EQ(Query("select coord_axis_name from epsg_coordinateaxisname where "
                    "coord_axis_name_code = 9906"),
              "Easting (renamed)");
    // The open axis form shows the new name without being reopened.
    EXPECT_EQ(axis.Name->currentText(), "Easting (renamed)");
}

TEST_F(WindowTest, EmbeddedFormsShowTheirEditPanelWithoutReferenceButtons)
{
    QWidget host;
    new QVBoxLayout(&host); // the host panel's layout takes the edit panel
    // The embedded form is built around the host panel. Code 4400 gives a coordinate system form
    // with an entity.
    DBForm *form = CreateEmbeddedDBForm(8, &host, &host, 4400, ref.get());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->HasEntity());
    // The edit panel moves into the host, out of the form's own window.
    EXPECT_EQ(form->GetEditPanel()->parentWidget(), &host);
    // After PrepareForEmbedding the form is no longer standalone. The reference button Axis1Btn is
    // either absent or hidden.
    form->PrepareForEmbedding();
    EXPECT_FALSE(form->IsStandalone());
    EXPECT_TRUE(form->findChild<QPushButton *>("Axis1Btn") == nullptr ||
                form->findChild<QPushButton *>("Axis1Btn")->isHidden());
    // Code 0 gives no embedded form.
    EXPECT_EQ(CreateEmbeddedDBForm(8, &host, &host, 0, ref.get()), nullptr);
}

TEST_F(WindowTest, IntegrityStatusAndReport)
{
    Gui::TDatumDetails form(nullptr, ref.get(), 0, 0, 6230);
    auto *frame = form.IDFrame();
    // With no integrity messages, the report button starts hidden.
    EXPECT_TRUE(frame->ReportIntegrityErrors->isHidden());
    Domain::EPSG::Entity *datum = form.GetEntity();
    // Gives the form's own entity a messages status and two messages, then shows it again in the
    // frame.
    datum->SetIntegrityStatus(Domain::EPSG::isHasMessages);
    datum->AddIntegrityMessage("ellipsoid differs");
    datum->AddIntegrityMessage("name differs");
    frame->ShowEntity(datum, false);
    EXPECT_FALSE(frame->ReportIntegrityErrors->isHidden());
    EXPECT_FALSE(frame->IntegrityStatus->isHidden());
    // The report opens as a child of the identity frame.
    QTest::mouseClick(frame->ReportIntegrityErrors, Qt::LeftButton);
    auto *report = frame->findChild<Gui::TIntegrityCheckDetailsForm *>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), "Integrity errors for Datum 6230");
    // 20 pixels right of and below the frame, wherever the frame sits in its form.
    EXPECT_EQ(report->pos(), frame->mapToGlobal(QPoint(0, 0)) + QPoint(20, 20));
    // The messages appear one per line, in the order they were added.
    EXPECT_EQ(report->DetailsMemo->toPlainText(), "ellipsoid differs\nname differs");
    QTest::mouseClick(report->ReloadButton, Qt::LeftButton); // no observer: nothing changes
    // An agreeing status hides the report button but keeps the status shown.
    datum->SetIntegrityStatus(Domain::EPSG::isEPSGAgrees);
    frame->ShowEntity(datum, false);
    EXPECT_TRUE(frame->ReportIntegrityErrors->isHidden());
    EXPECT_FALSE(frame->IntegrityStatus->isHidden());
    // A read-only frame's deprecated choice snaps back.
    Choose(frame->Deprecated, 1);
    EXPECT_EQ(frame->Deprecated->currentText(), "No");
    // Resets the form's entity to no result and no messages, as before the test.
    datum->SetIntegrityStatus(Domain::EPSG::isNoResult);
    datum->ClearIntegrityMessages();

    // A metadata frame without an entity shows the defaults of a new record, writable.
    Gui::TEntityMetaFrame meta(nullptr, false, nullptr, nullptr);
    EXPECT_EQ(meta.DataSource->text(), "USER");
    EXPECT_EQ(meta.RevisionDate->date(), QDate::currentDate());
    EXPECT_FALSE(meta.Remarks->isReadOnly());
}

TEST_F(WindowTest, FormsLetGoOfAClosedDatabase)
{
    auto *form = new Gui::TUOMDetails(nullptr, user.get(), 0, 0, 9001);
    // Closing the database clears the form's pointer to it.
    user->Close();
    EXPECT_EQ(form->GetDatabase(), nullptr);
    // close() returns true at once, because there is nowhere to save to.
    EXPECT_TRUE(form->close()); // no question: nothing to save into
    Flush();
    // Releases the fixture's closed database.
    user.reset();
}

TEST_F(WindowTest, WorldMapIsWorldMercatorWithCoastlines)
{
    const QImage &map = Gui::TExtentDetailsForm::WorldMap();
    ASSERT_EQ(map.size(), QSize(640, 518));
    // The shared map is 640 by 518 pixels in 24-bit RGB.
    EXPECT_EQ(map.format(), QImage::Format_RGB888);
    // Without the coastline file there is nothing to count, so the rest is skipped.
    if (!std::filesystem::exists(Gui::CoastlinesPath))
        GTEST_SKIP() << "no coastlines at " << Gui::CoastlinesPath;
    int coast = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            coast += map.pixelColor(x, y).green() < 150;
    EXPECT_GT(coast, 1000);
    // Greenwich on the equator lies in the sea off Africa, at the centre of the map.
    EXPECT_EQ(map.pixelColor(322, 262), QColor(214, 232, 248));
}

// The CRS and operation records made by New/Copy are stored the same way (their forms come with
// the CRS and operation windows).
TEST_F(WindowTest, CRSAndOperationRecordsAreCopiedAsUserRecords)
{
    Gui::TDatumDetails form(nullptr, user.get(), 0, 0, 6230);
    // Copies a CRS through the datum form's helper. The query expects exactly one user CRS at or
    // above 33000.
    auto *crs = user->CoordRefSysDAO->GetByCode(23031);
    form.NewCRSRecord(crs);
    EXPECT_EQ(Query("select coord_ref_sys_name || '|' || data_source || '|' || "
                    "projection_conv_code from epsg_coordinatereferencesystem where "
                    "coord_ref_sys_code >= 33000"),
              "ED50 / UTM zone 31N|USER|16031");

    Domain::EPSG::CoordOp *op = nullptr;
    {
        bool reversed = false;
        // The chooser callback returns nullptr, yet an operation is expected, so the result here
        // does not come from that callback.
        op = Gui::ChooseTransformation(
            user.get(), user->CoordRefSysDAO->GetByCode(4326),
            user->CoordRefSysDAO->GetByCode(4277), &reversed,
            [](const std::vector<Domain::EPSG::CoordOp *> &) { return nullptr; });
    }
    ASSERT_NE(op, nullptr);
    // Copies the operation with its seven parameter values. The seven rows under code 1314 stay in
    // place.
    form.CopyCoordOpRecord(op);
    // Assumes the copy is the only operation at or above 33000 at this point.
    const std::string code =
        Query("select coord_op_code from epsg_coordoperation where coord_op_code >= 33000");
    EXPECT_EQ(Query("select coord_op_name from epsg_coordoperation where coord_op_code = " + code),
              "OSGB36 to WGS 84 (6)");
    EXPECT_EQ(Count("from epsg_coordoperationparamvalue where coord_op_code = " + code), 7);
    EXPECT_EQ(Count("from epsg_coordoperationparamvalue where coord_op_code = 1314"), 7);

    // Argument 2 makes a new operation whose type is stored as "concatenated operation", with no
    // message box.
    form.NewCoordOpRecord(2);
    EXPECT_EQ(Query("select coord_op_type from epsg_coordoperation where coord_op_code >= 33000 "
                    "order by coord_op_code desc limit 1"),
              "concatenated operation");
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
}

// The datum and extent forms follow the data model: areas of use and realization epochs on the
// version 9 model, extents and publication dates on version 10, the anchor epoch on the newest.
TEST_F(WindowTest, DatumAndExtentFormsFollowTheDataModel)
{
    // Writes a version 9 and a version 10 reference file into the test folder and opens each one.
    auto v9 = DatabaseFiles::OpenReference(DatabaseFiles::WriteV9File(dir.Path()));
    auto v10 = DatabaseFiles::OpenReference(DatabaseFiles::WriteV10File(dir.Path()));
    // Reads the label that the first QFormLayout of the form holds for a field, so the wording can
    // be checked per model.
    auto label = [](Gui::TDatumDetails &form, QWidget *field) {
        auto *layout = form.findChild<QFormLayout *>();
        return static_cast<QLabel *>(layout->labelForField(field))->text();
    };
    {
        Gui::TDatumDetails form(nullptr, v9.get(), 0, 0, 42001);
        ASSERT_TRUE(form.HasEntity());
        EXPECT_EQ(form.windowTitle(), "Geodetic Datum: Block K datum");
        EXPECT_EQ(label(form, form.PublicationDate), "Realization Epoch:");
        // The extent combo sits inside a container, and the layout's label belongs to that
        // container.
        EXPECT_EQ(label(form, form.Extent->parentWidget()), "Area of Use:");
        EXPECT_EQ(form.PublicationDate->text(), "2011");
        EXPECT_EQ(form.Extent->currentText(), "Survey block K");
        EXPECT_FALSE(form.AnchorEpoch->isVisibleTo(&form));
        // Type numbers 0 and 12 both open the version 9 area as an extent form titled "Area".
        for (int type : {0, 12}) {
            DBForm *area = CreateDBForm(type, nullptr, 46001, 0, 0, v9.get());
            ASSERT_TRUE(area && area->HasEntity());
            EXPECT_EQ(area->windowTitle(), "Area: Survey block K");
            EXPECT_EQ(static_cast<Gui::TExtentDetailsForm *>(area)->DescriptionLabel->text(),
                      "Area Of Use:");
            delete area;
        }
    }
    {
        Gui::TDatumDetails form(nullptr, v10.get(), 0, 0, 1152);
        EXPECT_EQ(form.windowTitle(), "Dynamic geodetic Datum: World Geodetic System 1984 (G730)");
        EXPECT_EQ(label(form, form.PublicationDate), "Publication Date:");
        EXPECT_EQ(form.PublicationDate->text(), "1994");
        // On version 10 the anchor epoch stays hidden, while the ellipsoid is shown.
        EXPECT_FALSE(form.AnchorEpoch->isVisibleTo(&form));
        EXPECT_TRUE(form.Ellipsoid->isVisibleTo(&form));
        EXPECT_EQ(form.Ellipsoid->currentText(), "WGS 84");
    }
    {
        // Saving a dynamic geodetic datum keeps its ellipsoid and prime meridian.
        Gui::TDatumDetails form(nullptr, user.get(), 0, 0, 1152);
        form.Origin->setPlainText("Transit and GPS stations");
        QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
        EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
        EXPECT_EQ(Query("select ellipsoid_code || '|' || prime_meridian_code || '|' || "
                        "origin_description from epsg_datum where datum_code = 1152"),
                  "7030|8901|Transit and GPS stations");
    }
    {
        // A vertical datum has neither: saving stores 0 for both.
        user->GetSQLite()->ExecuteCommand("update epsg_datum set datum_type = 'vertical' where "
                                          "datum_code = 6231");
        user->ResetCaches();
        Gui::TDatumDetails form(nullptr, user.get(), 0, 0, 6231);
        EXPECT_FALSE(form.Ellipsoid->isVisibleTo(&form));
        QTest::mouseClick(form.findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
        // coalesce maps missing codes to 0, so "0|0" also holds when nothing was stored.
        EXPECT_EQ(Query("select coalesce(ellipsoid_code, 0) || '|' || "
                        "coalesce(prime_meridian_code, 0) from epsg_datum where datum_code = 6231"),
                  "0|0");
    }
    Gui::TDatumDetails current(nullptr, user.get(), 0, 0, 6230);
    // On the user database the anchor epoch is shown and, for this datum, empty.
    EXPECT_TRUE(current.AnchorEpoch->isVisibleTo(&current));
    EXPECT_EQ(current.AnchorEpoch->text(), "");
    EXPECT_EQ(current.Extent->currentText(), "Europe - ED50 by country");
}

TEST_F(WindowTest, MethodFormShortensLongTextsInItsDropDowns)
{
    // The formula is 51 characters long and the example exactly 50.
    const std::string fifty(50, 'f');
    user->GetSQLite()->ExecuteCommand("update epsg_coordoperationmethod set formula = '" + fifty +
                                      "x', example = '" + fifty +
                                      "' where coord_op_method_code = 9807");
    Gui::TCoordOpMethodDetails form(nullptr, user.get(), 0, 0, 9807);
    // Texts over 50 characters are cut to 47 with "..." added, 50 in all. The full text stays in
    // Formula.
    EXPECT_EQ(form.FormulaDropDown->text().toStdString(), std::string(47, 'f') + "...");
    EXPECT_EQ(form.Formula->toPlainText().toStdString(), fifty + "x");
    // At exactly 50 characters the example is shown whole.
    EXPECT_EQ(form.ExampleDropDown->text().toStdString(), fifty);
    // The parameters in the method's order, with their sign reversal.
    EXPECT_EQ(form.ParmGrid->item(0, 1)->text(), "8801");
    EXPECT_EQ(form.ParmGrid->item(4, 2)->text(), "False northing");
    EXPECT_EQ(form.ParmGrid->item(4, 3)->text(), "No");
    // Method 9603 on the reference database reports sign reversal Yes for its first parameter.
    Gui::TCoordOpMethodDetails translations(nullptr, ref.get(), 0, 0, 9603);
    EXPECT_EQ(translations.ParmGrid->item(0, 3)->text(), "Yes");
}
