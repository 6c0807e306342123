// Entity lists in the multi-column pickers: rows made from entity summaries with fixed columns
// (layout 0 plain, 1 CRS, 2 CRS with integrity status, 3 numbered), the code of each row read
// back from its code column, selection by code.
#pragma once

#include <string>
#include <vector>

#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Gui/Database/ColumnControls.h"

class QAbstractButton;

namespace Domain::EPSG {
class EPSG_DAO;
class Entity;
} // namespace Domain::EPSG

namespace Gui {

class ColumnControl;
class TColumnComboBox;
class TColumnListBox;

class ListControlMediator {
public:
    virtual ~ListControlMediator() = default;
    ListControlMediator(const ListControlMediator &) = delete;
    ListControlMediator &operator=(const ListControlMediator &) = delete;

    void AddColumn(int width, int style);
    void SetColumnWidth(int column, int width);
    void SetLookupColumn(int column);
    void Clear();
    int GetCount() const;
    int GetItemIndex() const;
    void SetItemIndex(int index);
    void BeginUpdate();
    void EndUpdate();
    void AddItem(const Domain::EPSG::EntitySummary &summary);
    void DeleteItem(int index);
    // 0 selects nothing; else the first row with the code; an unknown code changes nothing.
    void SelectCode(int code);
    // 0 when nothing is selected or the code text is not a number.
    int GetSelectedCode() const;
    int GetCodeAt(int index) const;
    std::string GetSelectedName() const;
    std::string GetNameAt(int index) const;

    void SetUpColumns(int layout);
    void AdjustColumnWidths();
    void ClearAll();
    void Fill(const std::vector<Domain::EPSG::EntitySummary> &summaries);
    // Database errors list nothing.
    void LoadAll(Domain::EPSG::EPSG_DAO *dao);
    void LoadFiltered(Domain::EPSG::EPSG_DAO *dao, int filterKind);
    void LoadWithFilter(Domain::EPSG::EPSG_DAO *dao, const Domain::EPSG::Filter &filter);
    // False for a null entity or no selection; else whether the code differs or the name
    // differs ignoring letter case.
    bool DiffersFrom(const Domain::EPSG::Entity *entity) const;
    bool DiffersFrom(int code, const std::string &name) const;
    // A row is selected and its code differs.
    bool DiffersFromCode(int code) const;
    std::vector<Domain::EPSG::EntitySummary> GetItems() const;

    int GetLayout() const { return m_layout; }

protected:
    ListControlMediator(ColumnControl *control, bool listBox);

private:
    // The texts and image of a summary's row in the columns of the layout.
    ColumnRow RowOf(const Domain::EPSG::EntitySummary &summary) const;
    ColumnControl *m_control; // not owned
    bool m_listBox;
    int m_layout = 0;
    int m_codeColumn = 0;
    int m_nameColumn = 1;
    bool m_statusColumn = false;
    bool m_rowNumberColumn = false;
    bool m_kindColumn = false;
    bool m_deprecatedColumn = true;
};

class ColumnComboMediator : public ListControlMediator {
public:
    ColumnComboMediator(TColumnComboBox *combo, int layout);
};

class ColumnListBoxMediator : public ListControlMediator {
public:
    ColumnListBoxMediator(TColumnListBox *list, int layout);
};

class CRS_ColumnComboMediator : public ColumnComboMediator {
public:
    CRS_ColumnComboMediator(TColumnComboBox *combo, QAbstractButton *button);
};

class CRSIntegrity_ColumnComboMediator : public ColumnComboMediator {
public:
    CRSIntegrity_ColumnComboMediator(TColumnComboBox *combo, QAbstractButton *button);
};

class CRS_ColumnListBoxMediator : public ColumnListBoxMediator {
public:
    explicit CRS_ColumnListBoxMediator(TColumnListBox *list);
};

} // namespace Gui
