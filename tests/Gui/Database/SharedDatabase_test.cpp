// Two copies of the program on one user database file, as in an office with a shared folder:
// the other copy is a second connection on the same file (its own EPSG_DB, or a writer on a
// thread of its own). A details window never writes back a record the other copy deleted, never
// stores a reference to a record it deleted, and a save waits for the other copy's write.
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "PickCode.h"
#include "WindowFixture.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/EntityFrames.h"
#include "support/HeldDatabaseFile.h"

using namespace Gui::MsgResult;

namespace {

class SharedDatabaseTest : public WindowTest {
protected:
    // Projections 35002 and 35003 (copies of UTM zone 31N); CRS 40003 "Delta Grid" on 35002,
    // with its usage.
    std::string ExtraUserRows() const override
    {
        std::string rows;
        for (const char *code : {"35002", "35003"})
            rows += std::string("INSERT INTO epsg_coordoperation SELECT ") + code +
                    ", 'Delta projection " + code +
                    "', coord_op_type, source_crs_code, target_crs_code, coord_tfm_version, "
                    "coord_op_variant, area_of_use_code, coord_op_scope, coord_op_accuracy, "
                    "coord_op_method_code, uom_code_source_coord_diff, "
                    "uom_code_target_coord_diff, remarks, information_source, 'USER', "
                    "revision_date, change_id, show_operation, deprecated FROM "
                    "epsg_coordoperation WHERE coord_op_code = 16031;"
                    "INSERT INTO epsg_coordoperationparamvalue SELECT " +
                    code +
                    ", coord_op_method_code, parameter_code, parameter_value, "
                    "param_value_file_ref, uom_code FROM epsg_coordoperationparamvalue WHERE "
                    "coord_op_code = 16031;";
        return rows +
               "INSERT INTO epsg_coordinatereferencesystem VALUES (40003, 'Delta Grid', NULL, "
               "'projected', 4400, NULL, 4326, 35002, NULL, NULL, '', NULL, '', 'USER', "
               "'2024-06-01', '', 0, 1);"
               "INSERT INTO epsg_usage VALUES (40900, 'epsg_coordinatereferencesystem', 40003, "
               "1262, 1180);";
    }
    static void Click(QWidget *form, const char *button)
    {
        QTest::mouseClick(form->findChild<QPushButton *>(button), Qt::LeftButton);
    }
    // The form on CRS 40003 with its name edited.
    Gui::TCRSDetails *OpenEditedDeltaGrid()
    {
        auto *form = new Gui::TCRSDetails(nullptr, user.get(), 0, 0, 40003);
        form->show();
        QLineEdit *name = form->IDFrame()->Name;
        name->setText("Delta Grid 2");
        return form;
    }
    // Everything stored for CRS 40003: its row and its usages.
    std::string DeltaGridRows()
    {
        std::string rows;
        auto row = user->GetSQLite()->ExecuteQuery(
            "select coord_ref_sys_name || '|' || ifnull(projection_conv_code, '') from "
            "epsg_coordinatereferencesystem where coord_ref_sys_code = 40003");
        rows += row ? row->GetString(0) : std::string("<none>");
        rows += "; usages " + std::to_string(Count("from epsg_usage where object_code = 40003"));
        return rows;
    }
    static bool Lists(Gui::TColumnComboBox *combo, int code)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->RowText(i, 0).toInt() == code || combo->RowText(i, 1).toInt() == code)
                return true;
        return false;
    }
};

} // namespace

// The other copy deletes the CRS with its projection in its CRS Manager; this window, which still
// shows it, says so by name at Save and writes nothing back; Yes to the offer closes it.
TEST_F(SharedDatabaseTest, ARecordDeletedByAnotherCopyIsNeverWrittenBack)
{
    QPointer<Gui::TCRSDetails> form = OpenEditedDeltaGrid();

    auto otherCopy = DatabaseFiles::OpenUser(user->GetPath());
    Domain::EPSG::CRSManager manager;
    const auto plan = manager.PlanDelete(otherCopy.get(), Domain::EPSG::etCoordRefSys, {40003});
    ASSERT_TRUE(manager.ExecuteDelete(otherCopy.get(), plan, true)) << manager.GetLastError();
    ASSERT_EQ(DeltaGridRows(), "<none>; usages 0");
    ASSERT_EQ(Count("from epsg_coordoperation where coord_op_code = 35002"), 0);

    Gui::QueueMessageBoxAnswer(No);
    Click(form, "SaveBtn");
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Coordinate Reference System 40003 \"Delta Grid\" was deleted"),
              std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Nothing was saved"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("changed in another window"), std::string::npos);
    EXPECT_EQ(DeltaGridRows(), "<none>; usages 0");
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->IsReleased());
    EXPECT_EQ(form->IDFrame()->Name->text(), "Delta Grid 2");

    // Closing with the edits asks to save; the save is refused the same way, and Yes closes.
    Gui::QueueMessageBoxAnswer(Yes); // save now?
    Gui::QueueMessageBoxAnswer(Yes); // close this window?
    form->close();
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("was deleted"), std::string::npos) << boxes[1].text;
    Flush();
    EXPECT_FALSE(form);
    EXPECT_EQ(DeltaGridRows(), "<none>; usages 0");
}

// The other copy deletes a projection this window still lists; a save that picks it is undone
// and names it, and the list no longer offers it.
TEST_F(SharedDatabaseTest, ASaveNamingARecordDeletedByAnotherCopyIsUndone)
{
    Gui::TCRSDetails *form = OpenEditedDeltaGrid();
    auto otherCopy = DatabaseFiles::OpenUser(user->GetPath());
    otherCopy->GetSQLite()->ExecuteScript(
        "delete from epsg_coordoperationparamvalue where coord_op_code = 35003;"
        "delete from epsg_coordoperation where coord_op_code = 35003;");
    PickCode(form->Projection, 35003);

    Gui::QueueMessageBoxAnswer(Ok);
    Click(form, "SaveBtn");
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("no longer holds"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("projection 35003"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Nothing was saved"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(DeltaGridRows(), "Delta Grid|35002; usages 1");
    EXPECT_FALSE(Lists(form->Projection, 35003));
    EXPECT_FALSE(form->IsSaved());

    // Chosen again, the save goes through.
    PickCode(form->Projection, 35002);
    Click(form, "SaveBtn");
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(DeltaGridRows(), "Delta Grid 2|35002; usages 1");
    EXPECT_TRUE(form->IsSaved());
    delete form;
}

// The other copy changes the record again while the question about its first change is open:
// the Yes given to the first change does not write over the second, which the user has not seen.
TEST_F(SharedDatabaseTest, AChangeMadeWhileTheQuestionIsOpenIsNotWrittenOver)
{
    Gui::TCRSDetails *form = OpenEditedDeltaGrid();
    auto otherCopy = DatabaseFiles::OpenUser(user->GetPath());
    const auto setRemarks = [&](const std::string &text) {
        otherCopy->GetSQLite()->ExecuteCommand(
            "update epsg_coordinatereferencesystem set remarks = '" + text +
            "' where coord_ref_sys_code = 40003;");
    };
    const auto remarks = [&] {
        return Query("select remarks from epsg_coordinatereferencesystem where "
                     "coord_ref_sys_code = 40003");
    };
    setRemarks("first");
    bool asked = false;
    GuiTest::WhenModalOpens([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        asked = box->text().contains("was changed in another window");
        setRemarks("second");
        Gui::QueueMessageBoxAnswer(Ok); // the refusal that follows
        box->button(QMessageBox::Yes)->click();
    });
    Click(form, "SaveBtn");
    EXPECT_TRUE(asked);
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("while this window was about to save it"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Nothing was saved"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(DeltaGridRows(), "Delta Grid|35002; usages 1");
    EXPECT_EQ(remarks(), "second");
    EXPECT_FALSE(form->IsSaved());

    // Saved again, the question is asked about what is stored now, and Yes saves.
    Gui::QueueMessageBoxAnswer(Yes);
    Click(form, "SaveBtn");
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("was changed in another window"), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(DeltaGridRows(), "Delta Grid 2|35002; usages 1");
    EXPECT_TRUE(form->IsSaved());
    delete form;
}

// The other copy holds the file for a moment to write: this window's save waits and then goes
// through, and both writes are kept.
TEST_F(SharedDatabaseTest, ASaveDuringAnotherCopysWriteWaitsForIt)
{
    Gui::TCRSDetails *form = OpenEditedDeltaGrid();
    // The wait, lengthened far past the hold: the result does not hang on how busy the machine is.
    user->GetSQLite()->ExecuteScalar("pragma busy_timeout = 60000;");
    TestSupport::HeldDatabaseFile other(
        user->GetPath(),
        "update epsg_coordinatereferencesystem set remarks = 'theirs' where coord_ref_sys_code = "
        "4326;",
        std::chrono::milliseconds(1500));
    ASSERT_TRUE(other.IsHolding()) << other.Failure();
    Click(form, "SaveBtn");
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_TRUE(other.Finish()) << other.Failure();
    EXPECT_EQ(DeltaGridRows(), "Delta Grid 2|35002; usages 1");
    EXPECT_EQ(Query("select remarks from epsg_coordinatereferencesystem where coord_ref_sys_code "
                    "= 4326"),
              "theirs");
    EXPECT_TRUE(form->IsSaved());
    delete form;
}

// A file held past the wait: the save says that another program uses the file (named) and that
// nothing was saved; the database is as it was and the edits stay in the window.
TEST_F(SharedDatabaseTest, ASaveWhileTheFileStaysHeldSaysItIsInUseAndSavesNothing)
{
    Gui::TCRSDetails *form = OpenEditedDeltaGrid();
    user->GetSQLite()->ExecuteScalar("pragma busy_timeout = 100;"); // the wait, shortened
    TestSupport::HeldDatabaseFile other(
        user->GetPath(),
        "update epsg_coordinatereferencesystem set remarks = 'theirs' where coord_ref_sys_code = "
        "4326;");
    ASSERT_TRUE(other.IsHolding()) << other.Failure();
    Gui::QueueMessageBoxAnswer(Ok);
    Click(form, "SaveBtn");
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string &text = boxes[0].text;
    EXPECT_NE(text.find("Another program is using the database file \"" + user->GetPath() + "\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Nothing was saved; try again"), std::string::npos) << text;
    EXPECT_EQ(text.find("locked"), std::string::npos) << text;
    EXPECT_TRUE(other.Finish()) << other.Failure();
    EXPECT_EQ(DeltaGridRows(), "Delta Grid|35002; usages 1");
    EXPECT_EQ(form->IDFrame()->Name->text(), "Delta Grid 2");
    EXPECT_FALSE(form->IsSaved());
    delete form;
}
