// A list of stations with a caption line above it: three columns ("Index", "Name", "Coord Ref
// System"), sorting by a click on a heading, multiple selection, and a double click reported to
// an observer with the station's code. The owner hands the frame complete rows and asks it back
// for the station positions of the selected rows or of all rows.
//
// The list is virtual: it holds the rows once and the view asks for the texts of a row only when
// it paints it.
//
// The rows picked are held by their stations' codes: a sort, or rows refilled after a change
// elsewhere (RefillItems), pick the same stations wherever they now stand, and none that is gone.
// A code is given again once its station is deleted, so a refill keeps a row picked only when its
// station is still the one picked (the same name or the same place, as the row showed it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "Domain/Stations/StationDefinitions.h"

class QLabel;
class QTableView;

namespace Gui {

class AdvListViewMediator;

class StationListFrameObserver {
public:
    virtual ~StationListFrameObserver() = default;
    // The row of the station with that code was double-clicked.
    virtual void StationDoubleClicked(int code) = 0;
};

// The sort order of a heading click: column 0 the station positions, 1 the names, 2 the CRS
// captions; texts compare by UTF-16 code units, case-sensitive ("B" < "a" < "b"). Descending
// swaps the two rows, so equal keys stay equal either way.
struct StationListItemComparator {
    int column = 0;
    bool descending = false;
    bool operator()(const StationListItem &a, const StationListItem &b) const;
};

class TStationListFrame : public QWidget {
    Q_OBJECT
public:
    TStationListFrame(QWidget *owner, QWidget *parent, const std::string &description,
                      StationListFrameObserver *observer);
    ~TStationListFrame() override;

    // The rows in the order given (not sorted); nothing selected afterwards.
    void SetItems(const std::vector<StationListItem> &items);
    // The same, keeping picked the rows of the stations that were picked.
    void RefillItems(const std::vector<StationListItem> &items);
    // Station positions of the selected rows, in row order.
    std::vector<int> GetSelectedIndices() const;
    // Station positions of every row, in display order.
    std::vector<int> GetAllIndices() const;
    int GetCount() const { return static_cast<int>(rows_.size()); }
    // The sort direction a column keeps: 1 last sorted ascending (or starts so), -1 descending.
    int GetColumnTag(int column) const;

    // The texts of one row as the view paints it.
    std::string StationListData(int row, int column) const;
    void StationListColumnClick(int column);
    void StationListDblClick();

    QWidget *MainPanel = nullptr;
    QLabel *DescriptionLabel = nullptr;
    QTableView *StationList = nullptr;

private:
    struct Picks;
    Picks NotePicks() const;
    void PickAgain(const Picks &picks);
    std::vector<int> RowCodes() const;

    std::unique_ptr<AdvListViewMediator> list_;
    std::vector<StationListItem> rows_;
    StationListFrameObserver *observer_ = nullptr;
    int columnTags_[3] = {1, -1, -1};
};

} // namespace Gui
