// One way for every window to drive a tagged one-column combo box, a "No"/"Yes" combo box and a
// virtual report list whose cells the window supplies on demand.
//
// Each mediator holds a non-owning pointer to its control; the control belongs to its window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QTableView>

namespace Gui {

// A combo box as a plain list of texts, each with an integer tag (the item's data).
class SingleColumnComboMediator : public QObject {
    Q_OBJECT
public:
    explicit SingleColumnComboMediator(QComboBox *combo);

    // The wheel no longer changes the choice (it scrolls the window instead).
    void DisableMouseWheel();
    // Replaces the items by the texts, tag 0 each.
    void SetItems(const std::vector<std::string> &texts);
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    int GetCount() const;
    void AddItem(const std::string &text, int tag);
    // -1 clears the selection; below -1 or past the last item selects item 0.
    void SetItemIndex(int index);
    // Selects the fallback index (as SetItemIndex), then the first item with the tag.
    void SelectByTag(int tag, int fallbackIndex);
    int GetItemIndex() const;
    // The selected item's tag; -1 when nothing valid is selected.
    int GetSelectedTag() const;

    QComboBox *Combo() const { return combo_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QComboBox> combo_;
    bool wheelEnabled_ = true;
};

class YesNoSingleColumnComboMediator : public SingleColumnComboMediator {
    Q_OBJECT
public:
    explicit YesNoSingleColumnComboMediator(QComboBox *combo);
    void SetValue(bool value);
    bool GetValue() const;
};

// Selects these rows of the view only (adjacent ones as one range, whole rows) and makes `current`
// the current row. None for -1 is one the view keeps: the focus coming back to the view does not
// make its first row current, as a view does once its model is filled again.
void SelectViewRows(QTableView *view, const std::vector<int> &rows, int current);

class AdvListViewModel;

// A table view as a virtual report list: rows are not stored, the window answers for each cell
// that is drawn. Whole-row, multiple selection; the selection stays visible without focus.
class AdvListViewMediator : public QObject {
    Q_OBJECT
public:
    // The text of a cell: (row, column tag).
    using CellText = std::function<std::string(int row, int tag)>;

    explicit AdvListViewMediator(QTableView *view);
    ~AdvListViewMediator() override;

    void SetCellText(CellText cellText);
    // Width 0 sizes the column to its contents; any other width is fixed.
    void AddColumn(const std::string &caption, int width, int tag);
    // The virtual row count; row 0 selected; the control redrawn.
    void SetItemCount(int count);
    int GetItemCount() const;
    // The focused row, else the first selected one; -1 for none.
    int GetItemIndex() const;
    // The selected rows in ascending order.
    std::vector<int> GetSelectedIndices() const;
    void ClearSelection();
    // Selects these rows only (adjacent ones as one range) and makes `current` the current row;
    // none for -1.
    void SelectRows(const std::vector<int> &rows, int current);

private:
    QPointer<QTableView> view_;
    AdvListViewModel *model_; // owned by the view
};

} // namespace Gui
