// The station list frame: heading clicks, the double click, the names of two frames on one form,
// and the virtual list that asks only for the rows it paints.
#include <memory>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "Gui/Stations/StationListFrame.h"
#include "GuiTestApp.h"
#include <gtest/gtest.h>

namespace {

StationListItem Row(int index, int code, const std::string &name, const std::string &crs)
{
    StationListItem item;
    item.index = index;
    item.station.code = code;
    item.station.SetName(name);
    item.crsCaption = crs;
    return item;
}

struct Clicks : Gui::StationListFrameObserver {
    void StationDoubleClicked(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

std::vector<std::string> Column(const Gui::TStationListFrame &frame, int column)
{
    std::vector<std::string> texts;
    for (int r = 0; r < frame.GetCount(); ++r)
        texts.push_back(frame.StationListData(r, column));
    return texts;
}

class StationListFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::EnsureApplication();
        owner = std::make_unique<QWidget>();
        owner->resize(600, 400);
        frame = new Gui::TStationListFrame(owner.get(), owner.get(), "Stations to Export", &clicks);
        frame->SetItems({Row(0, 34000, "b", "WGS 84"), Row(1, 34001, "B", "ED50"), Row(2, 34002, "a", "WGS 84"),
                         Row(3, 34012, "c", "ED50")});
    }
    std::unique_ptr<QWidget> owner;
    Clicks clicks;
    Gui::TStationListFrame *frame = nullptr;
};

TEST_F(StationListFrameTest, HeadingClicksSortByTheirTagsAndNamesByCodeUnits)
{
    struct Step {
        int column;
        std::vector<int> indices;
    };
    const Step steps[] = {
        {0, {3, 2, 1, 0}}, // "Index" starts with tag 1: its first click sorts descending
        {0, {0, 1, 2, 3}},
        {1, {1, 2, 0, 3}}, // B, a, b, c: code-unit order, upper case first
        {1, {3, 0, 2, 1}},
    };
    for (const Step &step : steps) {
        frame->StationListColumnClick(step.column);
        EXPECT_EQ(frame->GetAllIndices(), step.indices) << "column " << step.column;
    }
    EXPECT_EQ(Column(*frame, 1), (std::vector<std::string>{"c", "b", "a", "B"}));
    // Equal captions sort either way without trouble; their order among themselves is open.
    frame->StationListColumnClick(2);
    EXPECT_EQ(Column(*frame, 2), (std::vector<std::string>{"ED50", "ED50", "WGS 84", "WGS 84"}));
    frame->StationListColumnClick(2);
    EXPECT_EQ(Column(*frame, 2), (std::vector<std::string>{"WGS 84", "WGS 84", "ED50", "ED50"}));
    EXPECT_EQ(frame->GetColumnTag(2), -1); // ascending, then descending
}

TEST_F(StationListFrameTest, DoubleClickReportsTheStationCodeAndNewRowsClearTheSelection)
{
    owner->show();
    frame->StationList->selectRow(3);
    frame->StationListDblClick();
    EXPECT_EQ(clicks.codes, (std::vector<int>{34012})); // the code, not the row or the position
    EXPECT_EQ(frame->GetSelectedIndices(), (std::vector<int>{3}));

    frame->SetItems({Row(7, 34100, "x", "")});
    EXPECT_TRUE(frame->GetSelectedIndices().empty());
    EXPECT_EQ(frame->StationListData(0, 0), "7");

    frame->SetItems({});
    clicks.codes.clear();
    frame->StationListDblClick();
    EXPECT_TRUE(clicks.codes.empty());
    EXPECT_TRUE(frame->GetAllIndices().empty());
    EXPECT_TRUE(frame->GetSelectedIndices().empty());
}

TEST_F(StationListFrameTest, TwoFramesOnOneFormHaveTheirOwnNames)
{
    Gui::TStationListFrame other(owner.get(), nullptr, "Stations Available", nullptr);
    EXPECT_EQ(frame->objectName(), "TStationListFrame_StationstoExport");
    EXPECT_EQ(other.objectName(), "TStationListFrame_StationsAvailable");
    EXPECT_EQ(frame->StationList->model()->headerData(2, Qt::Horizontal).toString(), "Coord Ref System");
}

TEST_F(StationListFrameTest, AVirtualListOfManyRowsShowsTheirTextsOnDemand)
{
    std::vector<StationListItem> rows;
    for (int i = 0; i < 200000; ++i)
        rows.push_back(Row(i, 34000 + i, "P" + std::to_string(i), "WGS 84"));
    frame->SetItems(rows);
    owner->show();
    QAbstractItemModel *model = frame->StationList->model();
    EXPECT_EQ(model->rowCount(), 200000);
    EXPECT_EQ(model->data(model->index(199999, 1)).toString(), "P199999");
    frame->StationListColumnClick(0);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "P199999");
}

// The picked station is gone when the rows are filled again (deleted by another copy, whose next
// station takes its place): no row is picked, nor made current when the focus leaves the list and
// comes back, so a double click reported from the current row names no station.
TEST_F(StationListFrameTest, AListWhosePickedStationIsGoneKeepsNoRowWhenTheFocusComesBack)
{
    auto *elsewhere = new QWidget(owner.get());
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    elsewhere->setGeometry(0, 0, 10, 10);
    owner->show();
    owner->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(owner.get()));
    frame->StationList->selectRow(1);
    frame->RefillItems({Row(0, 34000, "b", "WGS 84"), Row(1, 34002, "a", "WGS 84"), Row(2, 34012, "c", "ED50")});
    EXPECT_TRUE(frame->GetSelectedIndices().empty());
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        elsewhere->setFocus(Qt::TabFocusReason);
        frame->StationList->setFocus(reason);
        ASSERT_TRUE(frame->StationList->hasFocus());
        EXPECT_FALSE(frame->StationList->currentIndex().isValid()) << "reason " << reason;
        EXPECT_TRUE(frame->GetSelectedIndices().empty()) << "reason " << reason;
        frame->StationListDblClick();
        EXPECT_TRUE(clicks.codes.empty()) << "reason " << reason;
    }
}

} // namespace
