// The data-table browser: one read-only grid that shows one table at a time, chosen by
// data-table type: any table of the window's EPSG database, the project's station table, or the
// NADCON grid files of the database folder. Records change only through the detail forms, the
// New, Copy and Delete buttons and the station file; the window follows every change of its
// database and station file by showing its table again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Logic/DBQuickView.h"

class QLineEdit;
class QMenu;
class QMenuBar;
class QTableView;
class TGridFilterDialog;
class TGridSearchDialog;

namespace Gui {

class TextTableModel;
class TextTableGrid;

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
    QMenuBar *MainMenu;
    QMenu *DataMenu;
    TGridSearchDialog *SearchDialog = nullptr;
    TGridFilterDialog *FilterDialog = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Redisplay();
    bool DeleteStations(const std::vector<int> &codes);
    StationFile *m_stations;
    TextTable m_table;
    std::unique_ptr<DBQuickView> m_quickView;
    std::unique_ptr<TextTableGrid> m_gridAccess;
    TextTableModel *m_model;
    int m_type = -1;
    int m_recordCount = 0;
    bool m_deleting = false;
    bool m_pendingRedisplay = false;
};

} // namespace Gui
