/*
 * The frame shows a captioned table whose mediator asks StationListData for the text of each
 * painted cell, while rows_ holds the rows in display order. A heading click sorts rows_ with
 * StationListItemComparator and flips that column's tag. Before a sort or a refill, NotePicks
 * records the selected and current rows by station code and by the station each row showed.
 * PickAgain then restores them, so a row stays picked only when PickedStation still recognises its
 * station. The positions handed back to the owner are the rows' index values, not their places in
 * the view.
 */
#include "Gui/Stations/StationListFrame.h"

#include <algorithm>
#include <map>
#include <optional>

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "Gui/Logic/ListPicks.h"
#include "Gui/Logic/StationPicks.h"
#include "Gui/Shell/ListMediators.h"

namespace Gui {

namespace {

// Texts by UTF-16 code units, a proper prefix first: what QString's comparison does.
int CompareTexts(const std::string &a, const std::string &b)
{
    // fromStdString reads both texts as UTF-8, so the order is that of their UTF-16 forms, not of
    // their bytes.
    return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseSensitive);
}

bool Less(int column, const StationListItem &a, const StationListItem &b)
{
    // Column 0 compares positions as numbers, so 10 sorts after 9. An unknown column leaves every
    // pair unordered, which is still a valid ordering for std::sort.
    switch (column) {
    case 0: return a.index < b.index;
    case 1: return CompareTexts(a.station.GetName(), b.station.GetName()) < 0;
    case 2: return CompareTexts(a.crsCaption, b.crsCaption) < 0;
    default: return false;
    }
}

} // namespace

bool StationListItemComparator::operator()(const StationListItem &a, const StationListItem &b) const
{
    // Negating Less instead would make two equal keys each less than the other, which breaks
    // std::sort's requirement of a strict weak order.
    return descending ? Less(column, b, a) : Less(column, a, b);
}

TStationListFrame::TStationListFrame(QWidget *owner, QWidget *parent, const std::string &description,
                                     StationListFrameObserver *observer)
    : QWidget(parent ? parent : owner), observer_(observer)
{
    // A description "Known Stations" gives the object name "TStationListFrame_KnownStations".
    QString name = QString::fromStdString(description);
    name.remove(' ');
    setObjectName("TStationListFrame_" + name);
    resize(596, 322);

    MainPanel = new QWidget(this);
    MainPanel->setObjectName("MainPanel");
    DescriptionLabel = new QLabel(QString::fromStdString(description), MainPanel);
    DescriptionLabel->setObjectName("DescriptionLabel");
    StationList = new QTableView(MainPanel);
    StationList->setObjectName("StationList");
    auto *panelLayout = new QVBoxLayout(MainPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(DescriptionLabel);
    panelLayout->addWidget(StationList, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MainPanel);
    // With a parent, the frame is appended to the parent's layout, and a margin-less vertical
    // layout is created first when the parent has none. Without a parent it is only a child of the
    // owner and sits in no layout.
    if (parent) {
        if (!parent->layout()) {
            auto *parentLayout = new QVBoxLayout(parent);
            parentLayout->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(this);
    }

    // The cell callback passes each column's last AddColumn argument, which StationListData
    // switches on, so those values must stay 0, 1 and 2.
    list_ = std::make_unique<AdvListViewMediator>(StationList);
    list_->SetCellText([this](int row, int tag) { return StationListData(row, tag); });
    list_->AddColumn("Index", 50, 0);
    list_->AddColumn("Name", 200, 1);
    list_->AddColumn("Coord Ref System", 0, 2);
    StationList->horizontalHeader()->setStretchLastSection(true);
    StationList->horizontalHeader()->setSectionsClickable(true);
    connect(StationList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TStationListFrame::StationListColumnClick);
    connect(StationList, &QTableView::doubleClicked, this, [this] { StationListDblClick(); });
}

TStationListFrame::~TStationListFrame() = default;

void TStationListFrame::SetItems(const std::vector<StationListItem> &items)
{
    rows_ = items;
    list_->SetItemCount(GetCount());
    list_->ClearSelection();
}

// selected and current are picks by code taken from view rows; stations lets PickAgain tell a
// surviving station from a new one given the same code.
struct TStationListFrame::Picks {
    std::vector<ListPick<int>> selected;
    std::optional<ListPick<int>> current;
    // Each picked station as its row showed it: a station that has since taken its code (the
    // picked one deleted elsewhere) is another and is not picked.
    std::map<ListPick<int>, PickedStation> stations;
};

std::vector<int> TStationListFrame::RowCodes() const
{
    std::vector<int> codes;
    codes.reserve(rows_.size());
    for (const StationListItem &row : rows_)
        codes.push_back(row.station.code);
    return codes;
}

TStationListFrame::Picks TStationListFrame::NotePicks() const
{
    const std::vector<int> codes = RowCodes();
    std::vector<int> selected = list_->GetSelectedIndices();
    // Rows the view reports outside rows_ are dropped first, so every remaining entry can index
    // rows_ in the loop below.
    std::erase_if(selected, [this](int row) { return row < 0 || row >= GetCount(); });
    Picks picks{PicksOfRows(codes, selected),
                selected.empty() ? std::nullopt : PickOfRow(codes, list_->GetItemIndex()), {}};
    for (std::size_t i = 0; i < selected.size(); ++i)
        picks.stations.emplace(picks.selected[i], PickedStation(rows_[static_cast<std::size_t>(selected[i])].station));
    // When the current row is also selected, its pick is already in the map and this emplace
    // leaves that entry unchanged.
    if (picks.current)
        picks.stations.emplace(*picks.current,
                               PickedStation(rows_[static_cast<std::size_t>(list_->GetItemIndex())].station));
    return picks;
}

void TStationListFrame::PickAgain(const Picks &picks)
{
    const std::vector<int> codes = RowCodes();
    // A pick matches a row only when the station recorded for it is still that row's station, so a
    // code now borne by another station matches no row.
    const auto isSame = [&](const ListPick<int> &pick, int row) {
        const auto was = picks.stations.find(pick);
        return was != picks.stations.end() && was->second.IsStill(rows_[static_cast<std::size_t>(row)].station);
    };
    list_->SelectRows(RowsOfPicks(codes, picks.selected, isSame),
                      picks.current ? RowOfPick(codes, *picks.current, isSame) : -1);
}

void TStationListFrame::RefillItems(const std::vector<StationListItem> &items)
{
    // The picks must be noted before rows_ is replaced, because they are read through the old rows
    // at the selected positions.
    const Picks picks = NotePicks();
    rows_ = items;
    list_->SetItemCount(GetCount());
    PickAgain(picks);
}

std::vector<int> TStationListFrame::GetSelectedIndices() const
{
    std::vector<int> indices;
    // View rows are mapped to station positions: after a sort by name, row 0 may hold the station
    // at position 7.
    for (const int row : list_->GetSelectedIndices())
        if (row >= 0 && row < GetCount())
            indices.push_back(rows_[static_cast<std::size_t>(row)].index);
    return indices;
}

std::vector<int> TStationListFrame::GetAllIndices() const
{
    std::vector<int> indices;
    indices.reserve(rows_.size());
    for (const StationListItem &row : rows_)
        indices.push_back(row.index);
    return indices;
}

int TStationListFrame::GetColumnTag(int column) const
{
    // A column outside 0–2 yields 0, which means neither direction.
    return column >= 0 && column < 3 ? columnTags_[column] : 0;
}

std::string TStationListFrame::StationListData(int row, int column) const
{
    // A row outside rows_ yields empty text instead of an out-of-range read.
    if (row < 0 || row >= GetCount())
        return {};
    const StationListItem &item = rows_[static_cast<std::size_t>(row)];
    switch (column) {
    case 0: return std::to_string(item.index);
    case 1: return item.station.GetName();
    case 2: return item.crsCaption;
    default: return {};
    }
}

void TStationListFrame::StationListColumnClick(int column)
{
    if (column < 0 || column >= 3)
        return;
    // A tag of 1 means the column was last sorted ascending, so this click sorts it descending.
    // Column 1 starts at -1, so its first click sorts it ascending and sets the tag to 1. Column 0
    // starts at 1, so its first click sorts it descending.
    const bool descending = columnTags_[column] == 1;
    columnTags_[column] = descending ? -1 : 1;
    // The selection is held by view row, so it is noted by code before the rows move and put back
    // after they have moved.
    const Picks picks = NotePicks();
    std::sort(rows_.begin(), rows_.end(), StationListItemComparator{column, descending});
    PickAgain(picks);
    // The row count is unchanged, so a repaint is requested explicitly to show the reordered
    // texts.
    StationList->viewport()->update();
}

void TStationListFrame::StationListDblClick()
{
    // The current row is reported, not the clicked index the signal carries. The owner receives
    // the station's code and must find its position itself.
    const int row = list_->GetItemIndex();
    if (row >= 0 && row < GetCount() && observer_)
        observer_->StationDoubleClicked(rows_[static_cast<std::size_t>(row)].station.code);
}

} // namespace Gui
