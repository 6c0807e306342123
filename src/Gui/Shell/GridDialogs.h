// The grid filter and grid search dialogs of a window that shows a table. Both work on the
// window's grid through Gui::GridAccess (title row and column as fixed cells) and keep their
// rules in Gui/Logic/GridRules.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "Gui/Logic/GridRules.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Keeps the grid rows whose cell in the chosen column matches the value (OK filters in place).
class TGridFilterDialog : public QDialog {
    Q_OBJECT
public:
    TGridFilterDialog(QWidget *owner, Gui::GridAccess *grid, int firstDataColumn,
                      std::vector<int> *rowToRecord = nullptr, std::vector<int> *recordToRow = nullptr);

    QComboBox *Column = nullptr;
    QLineEdit *Value = nullptr;
    QCheckBox *MatchWhole = nullptr;
    QCheckBox *MatchCase = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

public slots:
    void OkBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Gui::GridAccess *grid_;
    int firstDataColumn_;
    std::vector<int> *rowToRecord_;
    std::vector<int> *recordToRow_;
};

// Finds cells, and where the owner allows it replaces cell text; modeless and on top.
class TGridSearchDialog : public QDialog {
    Q_OBJECT
public:
    TGridSearchDialog(QWidget *owner, QAction *changeMarker, std::function<void()> changeTarget,
                      Gui::GridAccess *grid, bool replacingAllowed);

    void ShowFind();
    void ShowReplace();

    QLineEdit *SearchFor = nullptr;
    QRadioButton *SearchByColumn = nullptr;
    QRadioButton *SearchByRow = nullptr;
    QCheckBox *Case = nullptr;
    QCheckBox *Whole = nullptr;
    QCheckBox *WildCards = nullptr;
    QPushButton *ShowReplaceDialogBtn = nullptr;
    QWidget *ReplacePanel = nullptr;
    QLineEdit *ReplaceWith = nullptr;
    QRadioButton *ReplaceCell = nullptr;
    QRadioButton *ReplaceRow = nullptr;
    QRadioButton *ReplaceColumn = nullptr;
    QComboBox *RowList = nullptr;
    QComboBox *ColList = nullptr;
    QWidget *RowPanel = nullptr;
    QWidget *ColPanel = nullptr;
    QCheckBox *ReplaceWhole = nullptr;
    QCheckBox *ReplaceFirst = nullptr;
    QPushButton *FindNextBtn = nullptr;
    QPushButton *ReplaceBtn = nullptr;
    QPushButton *ReplaceAllBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

public slots:
    void FindNextBtnClick();
    void ReplaceBtnClick();
    void ReplaceAllBtnClick();
    void ShowReplaceDialogBtnClick();

private:
    bool Matcher(Gui::CellMatcher &out);
    Gui::ReplaceOptions Options() const;
    void TellChanged();
    void SetMode(bool replace);

    Gui::GridAccess *grid_;
    QAction *changeMarker_;
    std::function<void()> changeTarget_;
    bool replacingAllowed_;
    bool found_ = false;
    Gui::GridCell foundCell_;
};
