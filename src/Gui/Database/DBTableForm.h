// The data-table browser: one read-only grid that shows one table at a time, chosen by
// data-table type: any table of the window's EPSG database, the project's station table, or the
// NADCON grid files of the database folder. Records change only through the detail forms, the
// New, Copy and Delete buttons and the station file; the window follows every change of its
// database and station file by showing its table again.
//
// The rows the user picked are held by their records (the code, or file name, of column 1), not
// by their row numbers: the table shown again after a change elsewhere (another window, another
// copy of the program) picks the same records wherever they now stand. A picked record that is
// gone leaves no row picked, and Form, Copy and Delete then say that none is chosen; no other
// record ever takes its place, also when the focus comes back to the grid. With nothing picked, a record new to the table becomes current.
// A station code is given again once its station is deleted, so the station table also keeps what
// each picked station was (name and place) and keeps a pick only on the same station.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Logic/DBQuickView.h"
#include "Gui/Logic/StationPicks.h"

class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableView;
class TGridFilterDialog;
class TGridSearchDialog;

namespace Gui {

class TextTableModel;
class TextTableGrid;
class FollowedColumnWidths;

class TDBTable : public DBForm, public StationFileObserver {
    Q_OBJECT
public:
    TDBTable(QWidget *owner, StationFile *stations, Domain::EPSG::EPSG_DB *db);
    ~TDBTable() override;

    void LoadEntity(int) override {}
    void ShowEntity() override;
    void RefreshEntityList(int) override { ShowEntity(); }
    void RefreshAllEntityLists() override { ShowEntity(); }
    void StationFileChanged(int position) override;
    // The station table names its stations' CRSs and opens their details on the active database.
    bool FollowsActiveDatabase() const override { return m_type == 27; }

    void ShowTable(int type, bool fitColumns);
    void GoToLastRow();
    static bool HasDetailForm(int type);
    static bool CanEditTable(int type);
    void ShowRowForm();
    void ShowCode(int code);
    void QuickCodeGoButtonClick();
    void NewBtnClick(bool copy);
    void DeleteBtnClick();
    void FilterClick();
    void RemoveFilterClick();
    // Writes the shown grid to the file (UTF-8, through a temporary file). False with a message.
    bool DumpTable(const std::string &path);
    void DataClick(int type);

    int CurrentType() const { return m_type; }
    StationFile *GetStationFile() const { return m_stations; }
    // The station file the table shows when it is turned to the station table (the project's,
    // after a switch of project).
    void SetStationFile(StationFile *stations);
    int RecordCount() const { return m_recordCount; }
    const TextTable &Table() const { return m_table; }
    // Selects grid rows first..last (from 1) and makes `first` current.
    void SelectRows(int first, int last);
    int CurrentRow() const; // grid row, 0 when none

    // How the station form is opened (the station windows install it): (owner, page, position,
    // database, station file) -> shown.
    using StationFormOpener =
        std::function<bool(QWidget *, int, int, Domain::EPSG::EPSG_DB *, StationFile *)>;
    static void SetStationFormOpener(StationFormOpener opener);

    QWidget *Toolbar;
    QPushButton *FormBtn, *NewBtn, *CopyBtn, *DeleteBtn, *QuickCodeGoButton;
    QLineEdit *QuickCode;
    QTableView *Grid;
    // In place of the grid when the database lacks a table that the type shows: which, and why.
    QLabel *MissingTableNote;
    QMenuBar *MainMenu;
    QMenu *DataMenu;
    TGridSearchDialog *SearchDialog = nullptr;
    TGridFilterDialog *FilterDialog = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ":" and a line "Station <code> <name>" for each station of `codes` (at most 20, then how
    // many more), as the delete question names them.
    std::string StationsNamed(const std::vector<int> &codes) const;
    void Redisplay();
    // Shows a change of the station file in the rows it concerns: one station changed, deleted,
    // or stations added at the end. False when the table must be shown afresh instead.
    bool UpdateStationRows(int position);
    // UpdateStationRows without the columns' widths; the rows whose texts came or changed go
    // into firstRow..lastRow (none for a station deleted).
    bool UpdateStationRowTexts(int position, int *firstRow, int *lastRow);
    // The grid took the focus for `reason`: its current row picked (when none is) and in view; a
    // grid without a current row (its picked record gone) picks none.
    void ShowFocusedRow(Qt::FocusReason reason);
    // The keys of the record rows (column 1), from row 1 on.
    std::vector<std::string> RowKeys() const;
    // Selects the grid rows (counted from 0 after the heading row) and makes `current` the current
    // row; none for -1.
    void PickRows(const std::vector<int> &rows, int current);
    // The current record row (from 1); 0 with the error said when no record is chosen.
    int ChosenRow(const std::string &command);
    bool DeleteStations(const std::vector<int> &codes);
    // The station shown on a record row (from 1) of the station table; null when the file holds
    // none under its code.
    const KelvarinStation *StationOfRow(int row) const;
    // Notes the stations of the picked rows as the file holds them now, which the rows show.
    void NotePickedStations();
    // Whether a row is current or selected.
    bool HasPick() const;
    StationFile *m_stations;
    TextTable m_table;
    std::unique_ptr<DBQuickView> m_quickView;
    std::unique_ptr<TextTableGrid> m_gridAccess;
    TextTableModel *m_model;
    // The grid's columns follow their texts as the rows change, but for those the user resized.
    FollowedColumnWidths *m_columnWidths;
    int m_type = -1;
    int m_recordCount = 0;
    bool m_deleting = false;
    bool m_pendingRedisplay = false;
    bool m_filtered = false; // the rows are those a filter kept
    // The record the user picked is gone (deleted here or elsewhere) and nothing is picked since:
    // records that come later are not picked in its place.
    bool m_pickGone = false;
    // The station of each picked row of the station table (by row, from 1), as it was when picked
    // or last shown.
    std::map<int, PickedStation> m_pickedStations;
};

} // namespace Gui
