// The station details window of one copy of the program while another copy (a second station
// file object on the same file) deletes, imports and renames: the window never takes another
// station for the one it shows, never writes over a record the user was not shown, and counts a
// save that went through as saved.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "Domain/Stations/StationIdentity.h"
#include "Domain/Stations/StationPosition.h"
#include "Gui/Database/DBTableForm.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "Gui/Stations/StationWindowHooks.h"
#include "StationWindowFixture.h"
#include "Utils/Stringutils.h"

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
    // The boxes the action shows, the first answered `answer` and any more OK (never a box left
    // waiting for a click).
    static std::vector<Gui::MessageBoxRecord> BoxesAnswered(int answer, const std::function<void()> &action)
    {
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(answer);
        for (int i = 0; i < 8; ++i)
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        action();
        Gui::ClearNextMessageBoxAnswer();
        return Gui::TakeMessageBoxRecords();
    }

    // A station `name` on ED50 without a position.
    KelvarinStation Unplaced(const std::string &name)
    {
        KelvarinStation s = Ed50Station(name, 0.0, 0.0, 0.0);
        s.grid_crs_code = 0;
        return s;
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

// The window's station renamed and moved by the other copy within one look, or deleted there
// and its code given to another station (placed, or like the window's station without a
// position): the window cannot tell which, and says exactly that, naming the station now under
// the code. Without edits it closes. With edits it stays, and a save asks first, saying that it
// may be another station: No writes nothing, Yes writes the window's own change (the remarks)
// onto the station under the code, which keeps its name.
TEST_F(TwoCopiesTest, AStationChangedInNameAndPlaceAtOnceMayBeAnotherAndTheWindowSaysSo)
{
    struct Case {
        const char *what;
        bool unplaced; // the window shows P1, a station without a position, at 34003
        std::function<void(TwoCopiesTest &)> there;
        const char *nowNamed; // the station under the code afterwards
    };
    const Case cases[] = {
        {"renamed and moved in one save", false,
         [](TwoCopiesTest &t) {
             KelvarinStation &s = t.other->EditStation(t.other->IndexOfCode(34001));
             s.SetName("S009 new");
             s.latitude = s.latitude + 1e-4;
             ASSERT_TRUE(t.other->WriteAndNotify(t.other->IndexOfCode(34001)));
         },
         "S009 new"},
        {"deleted there and its code given to S002", false, [](TwoCopiesTest &t) { t.DeleteS009AndImportS002There(); },
         "S002"},
        {"unplaced, deleted there and its code given to unplaced P8", true,
         [](TwoCopiesTest &t) {
             ASSERT_TRUE(t.other->DeleteStation(t.other->IndexOfCode(34003)));
             KelvarinStation p8 = t.Unplaced("P8");
             ASSERT_GE(t.other->AddStation(p8), 0);
             ASSERT_EQ(p8.code, 34003);
         },
         "P8"},
    };
    int run = 0;
    for (const Case &k : cases) {
        for (const bool edited : {false, true}) {
            for (const int answer : {Gui::MsgResult::No, Gui::MsgResult::Yes}) {
                if (!edited && answer == Gui::MsgResult::Yes)
                    continue;
                SCOPED_TRACE(std::string(k.what) + (edited ? ", with edits, answered " : ", without edits") +
                             (!edited ? "" : answer == Gui::MsgResult::Yes ? "Yes" : "No"));
                Begin("ambiguous" + std::to_string(++run) + ".stn");
                const int code = k.unplaced ? 34003 : 34001;
                if (k.unplaced) {
                    ASSERT_EQ(Add(Unplaced("P1")), 3);
                    ASSERT_TRUE(other->Refresh());
                }
                QPointer<TStationDetails> w = Open(file->IndexOfCode(code));
                ASSERT_FALSE(w.isNull());
                if (edited)
                    w->Remarks->setPlainText("checked");
                k.there(*this);
                const std::string now = Domain::StationDescription(other->GetStation(other->IndexOfCode(code)));

                auto boxes = BoxesOf([&] { EXPECT_TRUE(file->Refresh()) << file->GetErrorText(); });
                Flush();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].text.find(std::to_string(code) + " is now " + now), std::string::npos)
                    << boxes[0].text;
                EXPECT_NE(boxes[0].text.find("may be the same station changed or another station given its code"),
                          std::string::npos)
                    << boxes[0].text;
                if (!edited) {
                    EXPECT_TRUE(w.isNull() || !w->isVisible()) << "the window closes";
                    continue;
                }
                ASSERT_FALSE(w.isNull());
                EXPECT_TRUE(w->IsStationUnsure());
                EXPECT_FALSE(w->IsStationGone()) << "the edits can still be saved";
                EXPECT_EQ(w->Remarks->toPlainText(), "checked");
                const std::string written = Read(path);

                boxes = BoxesAnswered(answer, [&] { w->SaveBtn->click(); });
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].text.find("It may be another station"), std::string::npos) << boxes[0].text;
                EXPECT_NE(boxes[0].text.find(now), std::string::npos) << boxes[0].text;
                StationFile disk(path, nullptr);
                ASSERT_TRUE(disk.Read());
                const KelvarinStation &stored = disk.GetStation(disk.IndexOfCode(code));
                EXPECT_EQ(stored.GetName(), k.nowNamed) << "the station under the code keeps its name";
                if (answer == Gui::MsgResult::No) {
                    EXPECT_TRUE(Read(path) == written) << "nothing written";
                    EXPECT_FALSE(w->IsUnchanged());
                } else {
                    EXPECT_EQ(stored.GetRemarks(), "checked");
                    EXPECT_TRUE(w->IsUnchanged()) << "saved";
                    EXPECT_EQ(w->Name->text().toStdString(), k.nowNamed) << "the window shows the record stored";
                }
            }
        }
    }
}

// The window holds edits (remarks typed) while the other copy renames its station in one save
// and moves it 5 cm in the next, each read in a look of its own (or the other way round): each
// version is the station the window saw in the look before, so the window stays its station's,
// says nothing, and its save keeps the other copy's name and place with the remarks typed here.
TEST_F(TwoCopiesTest, AWindowFollowsItsStationThroughSuccessiveChangesSeenOneByOne)
{
    const std::function<void(TwoCopiesTest &)> rename = [](TwoCopiesTest &t) {
        t.other->EditStation(t.other->IndexOfCode(34001)).SetName("S009 renamed");
        ASSERT_TRUE(t.other->WriteAndNotify(t.other->IndexOfCode(34001)));
    };
    const std::function<void(TwoCopiesTest &)> move = [](TwoCopiesTest &t) {
        KelvarinStation &s = t.other->EditStation(t.other->IndexOfCode(34001));
        s.latitude = s.latitude + 8e-9; // some 5 cm
        ASSERT_TRUE(t.other->WriteAndNotify(t.other->IndexOfCode(34001)));
    };
    const std::vector<std::function<void(TwoCopiesTest &)>> orders[] = {{rename, move}, {move, rename},
                                                                       {rename, move, rename}};
    int run = 0;
    for (const auto &steps : orders) {
        SCOPED_TRACE(run);
        Begin("successive" + std::to_string(++run) + ".stn");
        QPointer<TStationDetails> w = Open(1);
        ASSERT_FALSE(w.isNull());
        w->Remarks->setPlainText("checked");
        for (const auto &step : steps) {
            step(*this);
            const auto boxes = BoxesOf([&] { EXPECT_TRUE(file->Refresh()); });
            EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        }
        ASSERT_FALSE(w.isNull());
        EXPECT_FALSE(w->IsStationGone());
        EXPECT_FALSE(w->IsStationUnsure());
        EXPECT_FALSE(w->windowTitle().endsWith("(deleted)")) << w->windowTitle().toStdString();
        const KelvarinStation there = other->GetStation(other->IndexOfCode(34001));
        const auto boxes = BoxesOf([&] { w->SaveBtn->click(); });
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        StationFile disk(path, nullptr);
        ASSERT_TRUE(disk.Read());
        const KelvarinStation &stored = disk.GetStation(disk.IndexOfCode(34001));
        EXPECT_EQ(stored.GetName(), "S009 renamed");
        EXPECT_EQ(static_cast<double>(stored.latitude), static_cast<double>(there.latitude));
        EXPECT_EQ(stored.GetRemarks(), "checked");
        EXPECT_TRUE(w->IsUnchanged());
    }
}

// A save makes only the changes typed in the window, on the station as the file holds it now. The
// other copy renamed the station and this window typed a height: both are kept, with no question.
// Both changed the height: the question names the position with both versions; Yes writes this
// window's position, No keeps the other copy's and saves the rest, and the window keeps its own
// height in view, unsaved (a later save asks again). Values nobody typed are kept to the bit.
TEST_F(TwoCopiesTest, ASaveWritesOnlyTheFieldsTypedInTheWindow)
{
    struct Case {
        const char *what;
        const char *renamedThere; // null: not renamed there
        double heightThere;       // 0: not changed there
        int answer;               // to the question, when there is one
        bool asked;
        double heightStored;
        bool stillEdited;
    };
    // The position of each, whole, as the window shows it.
    const std::string heightsAsked = "Position here:\n  EPSG 4230 ED50: latitude 50.10000000 degree, longitude "
                                     "2.35000000 degree, height 12.500 metre\n  X 0.000 metre";
    const Case cases[] = {
        {"renamed there, a height typed here", "S020", 0.0, 0, false, 12.5, false},
        {"both changed the height, Yes", nullptr, 200.0, Gui::MsgResult::Yes, true, 12.5, false},
        {"both changed the height and it was renamed there, No", "S020", 200.0, Gui::MsgResult::No, true, 200.0,
         true},
    };
    int run = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Begin("fields" + std::to_string(++run) + ".stn");
        QPointer<TStationDetails> w = Open(1);
        ASSERT_FALSE(w.isNull());
        w->Height->setText("12.5");
        w->Remarks->setPlainText("checked");
        const int at = other->IndexOfCode(34001);
        if (k.renamedThere)
            other->EditStation(at).SetName(k.renamedThere);
        if (k.heightThere != 0.0)
            other->EditStation(at).height = k.heightThere;
        ASSERT_TRUE(other->WriteAndNotify(at));
        const KelvarinStation there = other->GetStation(at);
        EXPECT_TRUE(BoxesOf([&] { file->Refresh(); }).empty());

        const auto boxes = BoxesAnswered(k.asked ? k.answer : Gui::MsgResult::Ok, [&] { w->SaveBtn->click(); });
        ASSERT_EQ(boxes.size(), k.asked ? 1u : 0u) << (boxes.empty() ? "" : boxes.front().text);
        if (k.asked) {
            EXPECT_NE(boxes[0].text.find(heightsAsked), std::string::npos) << boxes[0].text;
            EXPECT_EQ(boxes[0].text.find("Name:"), std::string::npos) << "only the fields both changed";
        }
        StationFile disk(path, nullptr);
        ASSERT_TRUE(disk.Read());
        const KelvarinStation &stored = disk.GetStation(disk.IndexOfCode(34001));
        EXPECT_EQ(stored.GetName(), k.renamedThere ? k.renamedThere : "S009") << "the other copy's name is kept";
        EXPECT_EQ(static_cast<double>(stored.height), k.heightStored);
        EXPECT_EQ(stored.GetRemarks(), "checked");
        // What neither typed is the other copy's, to the last bit.
        EXPECT_EQ(std::memcmp(&stored.latitude, &there.latitude, sizeof stored.latitude), 0);
        EXPECT_EQ(std::memcmp(&stored.X, &there.X, sizeof stored.X), 0);
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->Name->text().toStdString(), stored.GetName());
        EXPECT_EQ(!w->IsUnchanged(), k.stillEdited);
        if (!k.stillEdited)
            continue;
        EXPECT_EQ(w->Height->text().toDouble(), 12.5) << "the window keeps its own height in view";
        const auto again = BoxesAnswered(Gui::MsgResult::No, [&] { w->SaveBtn->click(); });
        ASSERT_EQ(again.size(), 1u) << "a later save asks again";
        EXPECT_NE(again[0].text.find(heightsAsked), std::string::npos) << again[0].text;
    }
}

// What a colleague does to a station, as a record, and in the window.
using Change = std::function<void(KelvarinStation &)>;
using Typed = std::function<void(TStationDetails &, const KelvarinStation &shown)>;

constexpr double RadiansPerMetre = 1.0 / 6371000.0; // on the ground, near enough

void Type(QLineEdit *edit, const std::string &text)
{
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
}

// The table of the two colleagues, through the window: the other copy saves S020 first (a second
// station file on the same file), then the window saves what was typed and computed in it. A unit
// changed there and its value typed here, for the height, X, Y, Z, easting and northing, the
// elevation and the angle unit; a value typed there and its unit changed here: no question, and
// the file holds the version whose quantity changed, in the unit it was typed in. An elevation
// without a unit shown in feet there and typed in metres here; a move there and a height here;
// another grid CRS there and easting and northing here; the latitude there and the longitude here
// (in grads): a question whose texts show each version whole, in unit names; Yes stores the
// window's, No the other copy's and leaves the window's in view, unsaved. Every record stored
// holds one position.
TEST_F(TwoCopiesTest, AValueIsSavedWithItsUnitAndAPositionAsOnePlace)
{
    struct Case {
        const char *what;
        Change before; // S020 as both read it, from the station at 0 m
        Change there;
        Typed here;
        std::vector<std::string> asked; // in the question; empty: none
        // The window's change stored (no question, or Yes): its checks on the record stored.
        std::function<void(const KelvarinStation &stored, const KelvarinStation &base)> mine;
    };
    const Change none = [](KelvarinStation &) {};
    const auto heightTyped = [](const std::string &text) {
        return [text](TStationDetails &w, const KelvarinStation &) {
            Type(w.Height, text);
            ASSERT_TRUE(w.GeoComputeButton->isEnabled());
            w.GeoComputeButton->click();
        };
    };
    const auto heightIs = [](double value, int unit) {
        return [value, unit](const KelvarinStation &stored, const KelvarinStation &base) {
            EXPECT_EQ(static_cast<double>(stored.height), value);
            EXPECT_EQ(stored.height_uom_code, unit);
            EXPECT_EQ(static_cast<double>(stored.latitude), static_cast<double>(base.latitude));
        };
    };
    const auto shownIn = [](StationTest::UnitList list, int unit) {
        return [list, unit](KelvarinStation &s) { StationTest::ShowInUnit(s, list, unit); };
    };
    using enum StationTest::UnitList;
    const Case cases[] = {
        {"0 m shown in US survey feet there, 35.2 typed in metres here", none, shownIn(Height, 9003),
         heightTyped("35.2"), {}, heightIs(35.2, 9001)},
        {"10 m shown in feet there, 12 typed in metres here", [](KelvarinStation &s) {
             s.height = 10.0;
             StationTest::Recompute(s);
         },
         shownIn(Height, 9002), heightTyped("12"), {}, heightIs(12.0, 9001)},
        {"X, Y, Z shown in US survey feet there, X, Y, Z of a place 50 m east typed here", none,
         shownIn(Geocentric, 9003),
         [](TStationDetails &w, const KelvarinStation &shown) {
             const KelvarinStation east = StationTest::MovedBy(shown, 0.0, 50.0);
             Type(w.X, FloatToFixedText(east.X, 3));
             Type(w.Y, FloatToFixedText(east.Y, 3));
             Type(w.Z, FloatToFixedText(east.Z, 3));
             w.CartComputeButton->click();
         },
         {},
         [](const KelvarinStation &stored, const KelvarinStation &base) {
             EXPECT_EQ(stored.geocen_uom_code, 9001);
             EXPECT_NEAR(static_cast<double>(stored.X), StationTest::MovedBy(base, 0.0, 50.0).X, 5e-4) << "as typed, to the mm";
             EXPECT_NEAR((stored.longitude - base.longitude) / RadiansPerMetre * std::cos(base.latitude), 50.0, 1e-3);
         }},
        {"the grid shown in metres there, easting and northing typed here in US survey feet", none,
         shownIn(Grid, 9001),
         [](TStationDetails &w, const KelvarinStation &s) {
             Type(w.E, FloatToFixedText(s.easting + 100.0, 3));
             Type(w.N, FloatToFixedText(s.northing - 50.0, 3));
             w.GridComputeButton->click();
         },
         {},
         [](const KelvarinStation &stored, const KelvarinStation &base) {
             EXPECT_EQ(stored.grid_uom_code, 9003);
             EXPECT_NEAR(static_cast<double>(stored.easting), base.easting + 100.0, 5e-4) << "as typed";
             EXPECT_NEAR(static_cast<double>(stored.northing), base.northing - 50.0, 5e-4) << "as typed";
         }},
        {"the elevation shown in US survey feet there, 12 typed in metres here", none,
         shownIn(Elevation, 9003),
         [](TStationDetails &w, const KelvarinStation &) { Type(w.Elevation, "12"); }, {},
         [](const KelvarinStation &stored, const KelvarinStation &) {
             EXPECT_EQ(static_cast<double>(stored.elevation), 12.0);
             EXPECT_EQ(stored.elevation_uom_code, 9001);
         }},
        {"latitude and longitude shown in grads there, a latitude 30 m north typed here", none,
         [](KelvarinStation &s) { s.geog_uom_code = 9105; },
         [](TStationDetails &w, const KelvarinStation &shown) {
             const KelvarinStation north = StationTest::MovedBy(shown, 30.0, 0.0);
             Type(w.Lat, FloatToFixedText(north.latitude * 180.0 / M_PI, 10));
             w.GeoComputeButton->click();
         },
         {},
         [](const KelvarinStation &stored, const KelvarinStation &base) {
             EXPECT_EQ(stored.geog_uom_code, 9102);
             EXPECT_NEAR((stored.latitude - base.latitude) / RadiansPerMetre, 30.0, 1e-3);
         }},
        {"12 m typed there, the height shown in US survey feet here",
         none,
         [](KelvarinStation &s) {
             s.height = 12.0;
             StationTest::Recompute(s);
         },
         [](TStationDetails &w, const KelvarinStation &) { Gui::SelectComboCode(w.HeightUnits, 9003); }, {}, nullptr},
        {"an elevation without a unit shown in feet there, 12 typed in metres here",
         [](KelvarinStation &s) { s.elevation_uom_code = 0, s.elevation = 5.0; },
         [](KelvarinStation &s) { s.elevation_uom_code = 9002; },
         [](TStationDetails &w, const KelvarinStation &) {
             Gui::SelectComboCode(w.ElevationUnits, 9001);
             Type(w.Elevation, "12");
         },
         {"Elevation: here 12.000 metre, there 5.000 foot"},
         [](const KelvarinStation &stored, const KelvarinStation &) {
             EXPECT_EQ(static_cast<double>(stored.elevation), 12.0);
             EXPECT_EQ(stored.elevation_uom_code, 9001);
         }},
        {"moved 100 m north there, 12 typed as the height here", none,
         [](KelvarinStation &s) { s = StationTest::MovedBy(s, 100.0, 0.0); }, heightTyped("12"),
         {"Position here:\n  EPSG 4269 NAD83: latitude 37.75000000 degree, longitude -122.25000000 degree, height "
          "12.000 metre\n  X ",
          "\nPosition there:\n  EPSG 4269 NAD83: latitude 37.75089932 degree, longitude -122.25000000 degree, height "
          "0.000 metre\n  X ",
          " metre, Y ", "\n  EPSG 2227 NAD83 / California zone 3 (ftUS): easting ", " US survey foot, northing "},
         heightIs(12.0, 9001)},
        {"another grid CRS there, easting and northing typed here", none,
         [](KelvarinStation &s) {
             s.grid_crs_code = 26910;
             s.grid_uom_code = 9001;
             StationTest::Recompute(s);
         },
         [](TStationDetails &w, const KelvarinStation &s) {
             Type(w.E, FloatToFixedText(s.easting + 100.0, 3));
             w.GridComputeButton->click();
         },
         {"\n  EPSG 2227 NAD83 / California zone 3 (ftUS): easting ", "\n  EPSG 26910 NAD83 / UTM zone 10N: easting ",
          " metre, northing "},
         [](const KelvarinStation &stored, const KelvarinStation &base) {
             EXPECT_EQ(stored.grid_crs_code, 2227);
             EXPECT_NEAR(static_cast<double>(stored.easting), base.easting + 100.0, 5e-4) << "as typed";
         }},
        {"the latitude typed there, the longitude here, both shown in grads",
         [](KelvarinStation &s) { s.geog_uom_code = 9105; }, [](KelvarinStation &s) { s = StationTest::MovedBy(s, 40.0, 0.0); },
         [](TStationDetails &w, const KelvarinStation &) {
             Type(w.Lon, "-135.8330");
             w.GeoComputeButton->click();
         },
         {"Position here:\n  EPSG 4269 NAD83: latitude 41.944444444 grad, longitude -135.833 grad, height 0.000 metre",
          "\nPosition there:\n  EPSG 4269 NAD83: latitude 41.944844", " grad, longitude -135.833333333 grad"},
         [](const KelvarinStation &stored, const KelvarinStation &base) {
             EXPECT_EQ(static_cast<double>(stored.latitude), static_cast<double>(base.latitude));
             EXPECT_NEAR(stored.longitude * 200.0 / M_PI, -135.833, 1e-12);
         }},
    };
    int run = 0;
    for (const Case &k : cases) {
        for (const int answer : {Gui::MsgResult::Yes, Gui::MsgResult::No}) {
            if (k.asked.empty() && answer == Gui::MsgResult::No)
                continue;
            SCOPED_TRACE(std::string(k.what) + (k.asked.empty() ? "" : answer == Gui::MsgResult::Yes ? ", Yes" : ", No"));
            Begin("units" + std::to_string(++run) + ".stn");
            KelvarinStation base = StationTest::CaliforniaStation("S020", 37.75, -122.25, 0.0);
            k.before(base);
            ASSERT_EQ(Add(base), 3);
            ASSERT_TRUE(other->Refresh());
            QPointer<TStationDetails> w = Open(3);
            ASSERT_FALSE(w.isNull());
            base = file->GetStation(3);
            k.here(*w, base);
            EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty()) << "typed and computed without a word";

            const int at = other->IndexOfCode(base.code);
            KelvarinStation there = other->GetStation(at);
            k.there(there);
            ASSERT_TRUE(other->ReplaceStation(at, there)) << other->GetErrorText();
            EXPECT_TRUE(BoxesOf([&] { file->Refresh(); }).empty());

            const auto boxes = BoxesAnswered(answer, [&] { w->SaveBtn->click(); });
            EXPECT_EQ(boxes.size(), k.asked.empty() ? 0u : 1u) << (boxes.empty() ? "" : boxes.front().text);
            for (const std::string &said : k.asked)
                EXPECT_NE(boxes.empty() ? std::string::npos : boxes[0].text.find(said), std::string::npos)
                    << "\"" << said << "\" in:\n"
                    << (boxes.empty() ? "(no question)" : boxes[0].text);
            StationFile disk(path, nullptr);
            ASSERT_TRUE(disk.Read());
            const KelvarinStation stored = disk.GetStation(disk.IndexOfCode(base.code));
            EXPECT_TRUE(StationTest::HoldsOnePosition(stored));
            ASSERT_FALSE(w.isNull());
            if (answer == Gui::MsgResult::No || !k.mine) {
                EXPECT_EQ(std::memcmp(&stored, &there, sizeof stored), 0) << "the other copy's S020, whole";
                EXPECT_EQ(w->IsUnchanged(), k.asked.empty()) << "the window's own values stay in view, unsaved";
                continue;
            }
            k.mine(stored, base);
            EXPECT_TRUE(w->IsUnchanged());
        }
    }
}

// The window's station is deleted by the other copy in one look, and its code given to S002 in a
// later one: the station seen deleted stays deleted, and the refusal of its save names S002.
TEST_F(TwoCopiesTest, AStationSeenDeletedStaysDeletedAndTheRefusalNamesTheStationNowUnderItsCode)
{
    QPointer<TStationDetails> w = Open(1);
    ASSERT_FALSE(w.isNull());
    w->Name->setText("S009 bolt");
    ASSERT_TRUE(other->DeleteStation(other->IndexOfCode(34001)));
    auto boxes = BoxesOf([&] { EXPECT_TRUE(file->Refresh()); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Station 34001 \"S009\" has been deleted from the station file."), std::string::npos)
        << boxes[0].text;
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->IsStationGone());
    EXPECT_TRUE(w->windowTitle().endsWith("(deleted)")) << w->windowTitle().toStdString();

    StationFile::Batch batch(*other, 1);
    batch.Add(Ed50Station("S002", 49.5, 1.75, 90));
    ASSERT_GE(batch.Commit(), 0) << other->GetErrorText();
    ASSERT_EQ(other->GetStation(other->IndexOfCode(34001)).GetName(), "S002");
    EXPECT_TRUE(BoxesOf([&] { EXPECT_TRUE(file->Refresh()); }).empty());
    const std::string written = Read(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        boxes = BoxesOf([&] { w->SaveBtn->click(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("UNABLE TO SAVE DATA", 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("34001 is now another station: " + S002Described()), std::string::npos)
            << boxes[0].text;
        EXPECT_TRUE(Read(path) == written) << "S002 is kept";
    }
    EXPECT_TRUE(w->IsStationGone());
    EXPECT_EQ(w->Name->text(), "S009 bolt");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    w->close();
    Flush();
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(S002Described()), std::string::npos) << "the close question too: " << boxes[0].text;
    ASSERT_FALSE(w.isNull()) << "kept at No";
}

// The other copy renamed the station the window shows (the same station, changed), which the
// window renamed too: the save asks first, naming it as it is now and both names. A question waits for the user, and the file may be read again
// meanwhile: after Yes the window writes only over the record it asked about. Renamed once more
// during the question, it asks again; deleted there and its code taken, it asks whether to save
// onto what may be another station.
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
         "S002", "34001 is now station 34001 \"S002\" at "},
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
        EXPECT_NE(asked.find("Name: here \"S009 bolt\", there \"S009b\""), std::string::npos) << asked;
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

// The station table of this copy has 34023 picked, among forty stations, and (but in the last
// case) its details window open from the table's Form. The other copy deletes 34023 and imports
// three stations (the first takes the free code 34023), seen here in looks of their own: the
// import lands while the window's "has been deleted" box is open, read after the box is answered
// or while it is still open, or, with no window open, in the next look. The table picks nothing
// and is not scrolled; the focus leaving the grid and coming back picks nothing; Form opens
// nothing and Delete deletes nothing: the stations just imported are never offered.
TEST_F(TwoCopiesTest, AStationTableWhosePickIsGoneThereNeverPicksAStationImportedThere)
{
    enum class Look { AfterTheBox, WhileTheBoxIsOpen, NoWindowOpen };
    const struct {
        const char *what;
        Look look;
    } cases[] = {
        {"the import read after the box is answered", Look::AfterTheBox},
        {"the import read while the box is open", Look::WhileTheBoxIsOpen},
        {"no window open, the delete and the import each read in a look", Look::NoWindowOpen},
    };
    Gui::InstallStationWindowHooks();
    int run = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Begin("table" + std::to_string(++run) + ".stn");
        for (int i = 3; i < 40; ++i)
            ASSERT_EQ(Add(Ed50Station("S" + std::to_string(i), 50.0 + i * 0.01, 2.0, 100)), i);
        ASSERT_TRUE(other->Refresh());
        // Gone before the file it observes, which the next case replaces.
        const std::unique_ptr<Gui::TDBTable> table(Gui::OpenStationTable(nullptr, file.get(), db));
        table->resize(700, 300);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
        const int row = file->IndexOfCode(34023) + 1;
        const QModelIndex index = table->Grid->model()->index(row - 1, 1);
        ASSERT_TRUE(GuiTest::WaitFor([&] {
            table->Grid->scrollTo(index);
            return table->Grid->viewport()->rect().contains(table->Grid->visualRect(index));
        }));
        QTest::mouseClick(table->Grid->viewport(), Qt::LeftButton, {}, table->Grid->visualRect(index).center());
        ASSERT_EQ(table->CurrentRow(), row) << "the click picks the row under the pointer";
        const int scrolled = table->Grid->verticalScrollBar()->value();
        ASSERT_LT(scrolled, table->Grid->verticalScrollBar()->maximum()) << "the end is out of view";
        QPointer<TStationDetails> details;
        if (k.look != Look::NoWindowOpen) {
            table->FormBtn->click();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TStationDetails *>(w); d && d->isVisible())
                    details = d;
            ASSERT_FALSE(details.isNull());
            ASSERT_EQ(details->GetStationCode(), 34023);
        }

        ASSERT_TRUE(other->DeleteStation(other->IndexOfCode(34023))) << other->GetErrorText();
        const auto import = [this] {
            StationFile::Batch batch(*other, 3);
            for (const char *name : {"NEW1", "NEW2", "NEW3"})
                batch.Add(Ed50Station(name, 48.0, 1.0, 10));
            ASSERT_GE(batch.Commit(), 0) << other->GetErrorText();
        };
        std::string box;
        if (k.look == Look::NoWindowOpen) {
            ASSERT_TRUE(file->Refresh());
            import();
        } else {
            GuiTest::WhenModalOf<QMessageBox>([&](QMessageBox *shown) {
                box = shown->text().toStdString();
                import();
                if (k.look == Look::WhileTheBoxIsOpen)
                    file->Refresh();
                shown->button(QMessageBox::Ok)->click();
            });
            ASSERT_TRUE(file->Refresh());
            EXPECT_NE(box.find("Station 34023 \"S23\" has been deleted from the station file."), std::string::npos)
                << box;
        }
        file->Refresh();
        Flush();
        ASSERT_EQ(file->GetStation(file->GetCount() - 1).GetName(), "NEW3") << "the import is read";
        EXPECT_TRUE(details.isNull() || !details->isVisible()) << "the window of the deleted station closed";

        EXPECT_EQ(table->Grid->verticalScrollBar()->value(), scrolled) << "the table is not scrolled";
        EXPECT_EQ(table->CurrentRow(), 0);
        EXPECT_FALSE(table->Grid->selectionModel()->hasSelection());
        table->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(table.get()));
        for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::ActiveWindowFocusReason}) {
            table->QuickCode->setFocus(Qt::TabFocusReason);
            table->Grid->setFocus(reason);
            ASSERT_TRUE(table->Grid->hasFocus());
            EXPECT_EQ(table->CurrentRow(), 0) << "focus back, reason " << reason;
            EXPECT_FALSE(table->Grid->selectionModel()->hasSelection()) << "focus back, reason " << reason;
        }
        EXPECT_EQ(table->Grid->verticalScrollBar()->value(), scrolled) << "the table is not scrolled";

        const std::string written = Read(path);
        auto boxes = BoxesOf([&] { table->FormBtn->click(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.ends_with("\n\nNo record is chosen in the table.")) << boxes[0].text;
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TStationDetails *>(w) && w->isVisible())
                << "Form opened " << w->windowTitle().toStdString();
        boxes = BoxesOf([&] { table->DeleteBtn->click(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Unable to delete:\n\nNo record is chosen in the table.");
        EXPECT_TRUE(Read(path) == written) << "nothing deleted";
    }
}

} // namespace
