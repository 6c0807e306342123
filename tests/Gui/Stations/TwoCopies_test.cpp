// The station details window of one copy of the program while another copy (a second station
// file object on the same file) deletes, imports and renames: the window never takes another
// station for the one it shows, never writes over a record the user was not shown, and counts a
// save that went through as saved.
#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "Domain/Stations/StationIdentity.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "StationWindowFixture.h"

namespace {

using Gui::TStationDetails;

class TwoCopiesTest : public StationWindowTest {
public:
    void SetUp() override
    {
        StationWindowTest::SetUp();
        if (!IsSkipped())
            Begin("site.stn");
    }

    // A station file `name` of its own, the windows of the one before gone: A at 34000, S009 at
    // 34001, C at 34002, each at a place of its own, read by this copy and the other.
    void Begin(const std::string &name)
    {
        CloseAll();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TStationDetails *>(w))
                delete w;
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        path = Path(name);
        file = std::make_unique<StationFile>(path, StationTest::Crs(4326));
        ASSERT_TRUE(file->Read()) << file->GetErrorText();
        ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
        ASSERT_EQ(Add(Ed50Station("S009", 50.1, 2.35, 110)), 1);
        ASSERT_EQ(Add(Ed50Station("C", 50.2, 2.45, 120)), 2);
        other = std::make_unique<StationFile>(path, nullptr);
        ASSERT_TRUE(other->Read()) << other->GetErrorText();
    }

    TStationDetails *Open(int position)
    {
        EXPECT_TRUE(Gui::ShowStationForm(nullptr, 0, position, 100, 200, db, file.get()));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TStationDetails *>(w);
                d && d->isVisible() && d->GetStationCode() == file->GetStation(position).code)
                return d;
        return nullptr;
    }

    // The other copy deletes S009 and imports S002, which takes its code (the smallest free one).
    void DeleteS009AndImportS002There()
    {
        ASSERT_TRUE(other->DeleteStation(other->IndexOfCode(34001))) << other->GetErrorText();
        StationFile::Batch batch(*other, 1);
        batch.Add(Ed50Station("S002", 49.5, 1.75, 90));
        ASSERT_GE(batch.Commit(), 0) << other->GetErrorText();
        ASSERT_EQ(other->GetStation(other->IndexOfCode(34001)).GetName(), "S002");
    }
    std::string S002Described() const
    {
        return Domain::StationDescription(other->GetStation(other->IndexOfCode(34001)));
    }

    // The name of the station under the code in the file on disk.
    std::string NameOnDisk(int code) const
    {
        StationFile disk(path, nullptr);
        EXPECT_TRUE(disk.Read());
        const int position = disk.IndexOfCode(code);
        return position < 0 ? std::string("(none)") : disk.GetStation(position).GetName();
    }

    std::string path;
    std::unique_ptr<StationFile> other; // the other copy's
};

// The filed case: the window shows S009 while the other copy deletes it and gives its code to
// S002. Read again, the file tells the window, which names S002 and says that S009 was deleted
// there. A window without edits closes; one with edits keeps them in view, but its saves are
// refused (twice, as the colleague tried) and the file keeps S002; it closes only when the user
// drops the edits.
TEST_F(TwoCopiesTest, AStationDeletedThereWhoseCodeAnotherTookIsNeverTakenForTheOneShown)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "with edits" : "without edits");
        Begin(edited ? "edited.stn" : "unedited.stn");
        QPointer<TStationDetails> w = Open(1);
        ASSERT_FALSE(w.isNull());
        if (edited)
            w->Name->setText("S009 bolt");
        DeleteS009AndImportS002There();
        const std::string written = Read(path);

        auto boxes = BoxesOf([&] { EXPECT_TRUE(file->Refresh()) << file->GetErrorText(); });
        Flush();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Station 34001 \"S009\" has been deleted from the station file by another "
                                     "copy of the program, and 34001 is now another station: " +
                                     S002Described()),
                  std::string::npos)
            << boxes[0].text;
        if (!edited) {
            EXPECT_TRUE(w.isNull() || !w->isVisible()) << "the window closes";
            continue;
        }
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->Name->text(), "S009 bolt") << "the edits stay in view";
        EXPECT_TRUE(w->windowTitle().endsWith("(deleted)")) << w->windowTitle().toStdString();

        for (int attempt = 0; attempt < 2; ++attempt) {
            boxes = BoxesOf([&] { w->SaveBtn->click(); });
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.rfind("UNABLE TO SAVE DATA", 0), 0u) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find(S002Described()), std::string::npos) << boxes[0].text;
            EXPECT_TRUE(Read(path) == written) << "S002 is kept";
        }
        EXPECT_EQ(file->GetStation(file->IndexOfCode(34001)).GetName(), "S002");
        // S002 opened from the table gets a window of its own.
        ASSERT_TRUE(Gui::ShowStationForm(nullptr, 0, file->IndexOfCode(34001), 100, 200, db, file.get()));
        int windows = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TStationDetails *>(top); d && d->isVisible() && d->GetStationCode() == 34001) {
                ++windows;
                if (d != w)
                    EXPECT_EQ(d->Name->text(), "S002");
            }
        EXPECT_EQ(windows, 2);
        EXPECT_EQ(w->Name->text(), "S009 bolt");

        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
        w->close();
        Flush();
        ASSERT_FALSE(w.isNull()) << "kept at No";
        EXPECT_TRUE(w->isVisible());
        boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("drop the edits"), std::string::npos) << boxes[0].text;
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
        w->close();
        Flush();
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        EXPECT_TRUE(Read(path) == written);
    }
}

// The other copy renamed the station the window shows (the same station, changed): the save asks
// first, naming it as it is now. A question waits for the user, and the file may be read again
// meanwhile: after Yes the window writes only over the record it asked about. Renamed once more
// during the question, it asks again; deleted there and its code taken, it refuses.
TEST_F(TwoCopiesTest, ASaveWritesOnlyOverTheRecordTheUserWasAskedAbout)
{
    struct Case {
        const char *what;
        std::function<void(TwoCopiesTest &)> duringTheQuestion;
        std::string onDisk;   // under 34001 at the end
        std::string lastBox;  // what the last box says
    };
    const Case cases[] = {
        {"renamed again there",
         [](TwoCopiesTest &t) {
             t.other->EditStation(t.other->IndexOfCode(34001)).SetName("S009c");
             ASSERT_TRUE(t.other->WriteAndNotify(t.other->IndexOfCode(34001)));
         },
         "S009c", "it is now station 34001 \"S009c\" at "},
        {"deleted there and its code taken",
         [](TwoCopiesTest &t) { t.DeleteS009AndImportS002There(); },
         "S002", "is now another station: station 34001 \"S002\" at "},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Begin(std::string(k.what) + ".stn");
        TStationDetails *w = Open(1);
        ASSERT_NE(w, nullptr);
        w->Name->setText("S009 bolt");
        other->EditStation(1).SetName("S009b");
        ASSERT_TRUE(other->WriteAndNotify(1));
        Gui::TakeMessageBoxRecords();
        ASSERT_TRUE(file->Refresh());
        EXPECT_EQ(w->Name->text(), "S009 bolt") << "the window keeps what was typed";

        // The first question is a real box: the file changes and is read again while it waits.
        std::string asked;
        GuiTest::WhenModalOf<QMessageBox>([&](QMessageBox *box) {
            asked = box->text().toStdString();
            k.duringTheQuestion(*this);
            file->Refresh();
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::No); // a second question, or the refusal
            box->button(QMessageBox::Yes)->click();
        });
        w->SaveBtn->click();
        EXPECT_NE(asked.find("it is now station 34001 \"S009b\" at "), std::string::npos) << asked;
        EXPECT_NE(asked.find("Write over that change?"), std::string::npos) << asked;
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(k.lastBox), std::string::npos) << boxes[0].text;
        EXPECT_EQ(NameOnDisk(34001), k.onDisk) << "nothing the user was not shown is written over";
    }
}

// A station's code changed there (as a merge gives an added station a new code): the window
// finds its station, unchanged, under its new code and follows it; a save writes it there.
TEST_F(TwoCopiesTest, TheWindowFollowsItsStationToANewCode)
{
    TStationDetails *w = Open(1);
    ASSERT_NE(w, nullptr);
    other->EditStation(1).code = 34050;
    ASSERT_TRUE(other->WriteAndNotify(1));
    EXPECT_TRUE(BoxesOf([&] { file->Refresh(); }).empty());
    EXPECT_EQ(w->GetStationCode(), 34050);
    EXPECT_EQ(w->EPSGCode->text(), "34050");
    w->Name->setText("S009 moved");
    EXPECT_TRUE(BoxesOf([&] { w->SaveBtn->click(); }).empty());
    EXPECT_EQ(NameOnDisk(34050), "S009 moved");
}

// A new station typed in and saved while the other copy wrote the file meanwhile: the save is
// made on what the file holds then, and the window shows the stored record. It counts as saved:
// no "Record not saved" question when it closes, though the latitude was typed in a form of its
// own and the geocentric position was never computed.
TEST_F(TwoCopiesTest, ANewStationSavedAfterTheOtherCopyWroteCountsAsSaved)
{
    TStationDetails *a = Open(0);
    ASSERT_NE(a, nullptr);
    a->NewBtn->click();
    TStationDetails *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TStationDetails *>(top); d && d->isVisible() && d->GetStationCode() == 34003)
            w = d;
    ASSERT_NE(w, nullptr);
    w->Name->setText("NEW1");
    w->Lat->setText("51 30 00 N");
    w->Lon->setText("0 07 39 W");
    KelvarinStation b = Ed50Station("B", 49.0, 1.0, 50);
    ASSERT_GE(other->AddStation(b), 0) << other->GetErrorText();

    auto boxes = BoxesOf([&] { w->SaveBtn->click(); });
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(NameOnDisk(34003), "NEW1");
    EXPECT_NE(NameOnDisk(b.code), "(none)") << "the other copy's station is kept";
    EXPECT_TRUE(w->IsUnchanged());
    boxes = BoxesOf([&] { w->close(); });
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

} // namespace
