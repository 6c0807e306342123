/*
 * Builds the grid filter and grid search dialogs and connects their controls to the grid rules.
 * The filter dialog lists the grid's data columns by their title-row text. On OK it filters the
 * rows in place with Gui::FilterGridRows, passing on the row/record maps the caller gave. The
 * search dialog is modeless: Find Next stores its hit in found_ and foundCell_, Replace needs that
 * hit and then runs Find Next again, and each change is reported through TellChanged. SetMode
 * switches between the search and replace layouts and refills the row and column lists from the
 * grid each time replace mode is entered.
 */
#include "Gui/Shell/GridDialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"

namespace {
// fromStdString reads the std::string as UTF-8.
QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}
} // namespace

// ---- TGridFilterDialog ----------------------------------------------------------------------------

TGridFilterDialog::TGridFilterDialog(QWidget *owner, Gui::GridAccess *grid, int firstDataColumn,
                                     std::vector<int> *rowToRecord, std::vector<int> *recordToRow)
    : QDialog(owner), grid_(grid), firstDataColumn_(firstDataColumn), rowToRecord_(rowToRecord),
      recordToRow_(recordToRow)
{
    setObjectName("GridFilterDialog");
    setWindowTitle(tr("Filter"));
    auto *form = new QFormLayout;
    Column = new QComboBox(this);
    Column->setObjectName("Column");
    Value = new QLineEdit(this);
    Value->setObjectName("Value");
    form->addRow(tr("Column"), Column);
    form->addRow(tr("Value"), Value);
    form->addRow(QString(), new QLabel(tr("* = match non-blank cells"), this));
    MatchWhole = new QCheckBox(tr("Match Whole Cells"), this);
    MatchWhole->setObjectName("MatchWhole");
    MatchCase = new QCheckBox(tr("Match Case"), this);
    MatchCase->setObjectName("MatchCase");
    OkBtn = new QPushButton(tr("OK"), this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(MatchWhole);
    main->addWidget(MatchCase);
    main->addLayout(buttons);

    // Combo item i stands for grid column firstDataColumn_ + i, named by its text in row 0;
    // OkBtnClick adds the offset back, so with firstDataColumn 1 the third item is column 3. A
    // null grid leaves the list empty.
    if (grid_)
        for (int c = firstDataColumn_; c < grid_->ColCount(); ++c)
            Column->addItem(Q(grid_->Cell(c, 0)));
    if (Column->count() > 0)
        Column->setCurrentIndex(0);

    connect(OkBtn, &QPushButton::clicked, this, &TGridFilterDialog::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TGridFilterDialog::showEvent(QShowEvent *event)
{
    // Runs after the base show, so on every show the previous value is selected and typing
    // replaces it.
    QDialog::showEvent(event);
    Value->selectAll();
    Value->setFocus();
}

void TGridFilterDialog::OkBtnClick()
{
    // With an empty column list currentIndex is -1 and nothing is filtered, but the dialog is
    // still accepted.
    if (grid_ && Column->currentIndex() >= 0)
        Gui::FilterGridRows(*grid_, firstDataColumn_ + Column->currentIndex(),
                            Value->text().toStdString(), MatchWhole->isChecked(),
                            MatchCase->isChecked(), rowToRecord_, recordToRow_);
    accept();
}

// ---- TGridSearchDialog ----------------------------------------------------------------------------

TGridSearchDialog::TGridSearchDialog(QWidget *owner, QAction *changeMarker,
                                     std::function<void()> changeTarget, Gui::GridAccess *grid,
                                     bool replacingAllowed)
    : QDialog(owner), grid_(grid), changeMarker_(changeMarker),
      changeTarget_(std::move(changeTarget)), replacingAllowed_(replacingAllowed)
{
    setObjectName("GridSearchDialog");
    // CustomizeWindowHint drops the default title-bar hints, so only the title hint asked for here
    // applies; the Close button hides the dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setModal(false);

    SearchFor = new QLineEdit(this);
    SearchFor->setObjectName("SearchFor");
    SearchFor->setMaxLength(255);
    auto *searchBy = new QGroupBox(tr("Search By:"), this);
    SearchByColumn = new QRadioButton(tr("Column"), searchBy);
    SearchByColumn->setObjectName("SearchByColumn");
    SearchByRow = new QRadioButton(tr("Row"), searchBy);
    SearchByRow->setObjectName("SearchByRow");
    SearchByColumn->setChecked(true);
    auto *sb = new QHBoxLayout(searchBy);
    sb->addWidget(SearchByColumn);
    sb->addWidget(SearchByRow);
    Case = new QCheckBox(tr("Match case"), this);
    Case->setObjectName("Case");
    Whole = new QCheckBox(tr("Match whole cells"), this);
    Whole->setObjectName("Whole");
    WildCards = new QCheckBox(tr("Use wildcards (? only for replace)"), this);
    WildCards->setObjectName("WildCards");
    ShowReplaceDialogBtn = new QPushButton(tr("Replace"), this);
    ShowReplaceDialogBtn->setObjectName("ShowReplaceDialogBtn");
    ShowReplaceDialogBtn->setCheckable(true);
    // replacingAllowed_ only enables this toggle; ShowReplace switches to replace mode regardless.
    ShowReplaceDialogBtn->setEnabled(replacingAllowed_);

    ReplacePanel = new QWidget(this);
    ReplacePanel->setObjectName("ReplacePanel");
    ReplaceWith = new QLineEdit(ReplacePanel);
    ReplaceWith->setObjectName("ReplaceWith");
    ReplaceWith->setMaxLength(255);
    ReplaceCell = new QRadioButton(tr("Same cell"), ReplacePanel);
    ReplaceCell->setObjectName("ReplaceCell");
    RowPanel = new QWidget(ReplacePanel);
    RowPanel->setObjectName("RowPanel");
    ReplaceRow = new QRadioButton(tr("Row:"), RowPanel);
    ReplaceRow->setObjectName("ReplaceRow");
    RowList = new QComboBox(RowPanel);
    RowList->setObjectName("RowList");
    auto *rp = new QHBoxLayout(RowPanel);
    rp->setContentsMargins(0, 0, 0, 0);
    rp->addWidget(ReplaceRow);
    rp->addWidget(RowList, 1);
    ColPanel = new QWidget(ReplacePanel);
    ColPanel->setObjectName("ColPanel");
    ReplaceColumn = new QRadioButton(tr("Column:"), ColPanel);
    ReplaceColumn->setObjectName("ReplaceColumn");
    ColList = new QComboBox(ColPanel);
    ColList->setObjectName("ColList");
    auto *cp = new QHBoxLayout(ColPanel);
    cp->setContentsMargins(0, 0, 0, 0);
    cp->addWidget(ReplaceColumn);
    cp->addWidget(ColList, 1);
    // The three target radios have different parents (ReplacePanel, RowPanel, ColPanel), so
    // automatic exclusivity, which works per parent, would not cover them; the group makes them
    // one exclusive set.
    auto *targets = new QButtonGroup(this);
    targets->addButton(ReplaceCell);
    targets->addButton(ReplaceRow);
    targets->addButton(ReplaceColumn);
    ReplaceCell->setChecked(true);
    ReplaceWhole = new QCheckBox(tr("Replace whole cells"), ReplacePanel);
    ReplaceWhole->setObjectName("ReplaceWhole");
    ReplaceFirst = new QCheckBox(tr("Replace first occurance in each cell only"), ReplacePanel);
    ReplaceFirst->setObjectName("ReplaceFirst");
    auto *rl = new QVBoxLayout(ReplacePanel);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(tr("Replace with:"), ReplacePanel));
    rl->addWidget(ReplaceWith);
    rl->addWidget(new QLabel(tr("Replace value in:"), ReplacePanel));
    rl->addWidget(ReplaceCell);
    rl->addWidget(RowPanel);
    rl->addWidget(ColPanel);
    rl->addWidget(ReplaceWhole);
    rl->addWidget(ReplaceFirst);

    FindNextBtn = new QPushButton(tr("Find Next"), this);
    FindNextBtn->setObjectName("FindNextBtn");
    FindNextBtn->setDefault(true);
    ReplaceBtn = new QPushButton(tr("Replace"), this);
    ReplaceBtn->setObjectName("ReplaceBtn");
    ReplaceAllBtn = new QPushButton(tr("Replace All"), this);
    ReplaceAllBtn->setObjectName("ReplaceAllBtn");
    CloseBtn = new QPushButton(tr("Close"), this);
    CloseBtn->setObjectName("CloseBtn");
    auto *bar = new QHBoxLayout;
    bar->addWidget(FindNextBtn);
    bar->addWidget(ReplaceBtn);
    bar->addWidget(ReplaceAllBtn);
    bar->addWidget(CloseBtn);

    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(tr("Search for:"), this));
    main->addWidget(SearchFor);
    main->addWidget(searchBy);
    main->addWidget(Case);
    main->addWidget(Whole);
    main->addWidget(WildCards);
    main->addWidget(ShowReplaceDialogBtn);
    main->addWidget(ReplacePanel);
    main->addStretch(1);
    main->addLayout(bar);

    connect(FindNextBtn, &QPushButton::clicked, this, &TGridSearchDialog::FindNextBtnClick);
    connect(ReplaceBtn, &QPushButton::clicked, this, &TGridSearchDialog::ReplaceBtnClick);
    connect(ReplaceAllBtn, &QPushButton::clicked, this, &TGridSearchDialog::ReplaceAllBtnClick);
    // Hiding rather than closing keeps the options, the lists and found_ for the next ShowFind or
    // ShowReplace.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::hide);
    connect(ShowReplaceDialogBtn, &QPushButton::clicked, this,
            &TGridSearchDialog::ShowReplaceDialogBtnClick);
    // Option coupling.
    connect(Whole, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            WildCards->setChecked(false);
    });
    // Wildcards force whole-cell matching and turn off and disable the two replace-scope options,
    // which stay disabled until WildCards is cleared.
    connect(WildCards, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            Whole->setChecked(true);
            ReplaceWhole->setChecked(false);
            ReplaceFirst->setChecked(false);
        }
        ReplaceWhole->setEnabled(!on);
        ReplaceFirst->setEnabled(!on);
    });
    // activated fires only on a user's choice, so picking an entry selects its target radio, while
    // the refills in SetMode leave ReplaceCell checked.
    connect(RowList, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { ReplaceRow->setChecked(true); });
    connect(ColList, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { ReplaceColumn->setChecked(true); });
    // Starts in search mode, which also sets the title and the search-mode height.
    SetMode(false);
}

void TGridSearchDialog::SetMode(bool replace)
{
    setWindowTitle(replace ? tr("Replace") : tr("Search"));
    ReplacePanel->setVisible(replace);
    ReplaceBtn->setVisible(replace);
    ReplaceAllBtn->setVisible(replace);
    ReplaceWhole->setVisible(replace);
    ShowReplaceDialogBtn->setChecked(replace);
    // Each entry into replace mode resets the target to Same cell and disables Replace until the
    // next successful Find Next.
    if (replace) {
        ReplaceBtn->setEnabled(false);
        ReplaceCell->setChecked(true);
        ColList->clear();
        RowList->clear();
        if (grid_) {
            // Item data keeps the grid index: with FixedCols 1 and ColCount 4 the list holds
            // columns 1 to 3, each named by its row 0 text. Rows are named by column 0 and capped
            // at 1000 entries.
            for (int c = grid_->FixedCols(); c < grid_->ColCount(); ++c)
                ColList->addItem(Q(grid_->Cell(c, 0)), c);
            for (int r = grid_->FixedRows(); r < grid_->RowCount() && RowList->count() < 1000; ++r)
                RowList->addItem(Q(grid_->Cell(0, r)), r);
            // The column choice shows only when there is exactly one fixed row (the title row) and
            // the row choice only with exactly one fixed column.
            ColPanel->setVisible(grid_->FixedRows() == 1);
            RowPanel->setVisible(grid_->FixedCols() == 1);
        }
        if (ColList->count())
            ColList->setCurrentIndex(0);
        if (RowList->count())
            RowList->setCurrentIndex(0);
    }
    // The width is kept; the height jumps to fixed values for the two layouts.
    resize(width(), replace ? 440 : 230);
}

void TGridSearchDialog::ShowFind()
{
    SetMode(false);
    show();
    raise();
    // Only search mode selects and focuses the search text; ShowReplace leaves the focus where it
    // is.
    SearchFor->selectAll();
    SearchFor->setFocus();
}

void TGridSearchDialog::ShowReplace()
{
    SetMode(true);
    show();
    raise();
}

void TGridSearchDialog::ShowReplaceDialogBtnClick()
{
    SetMode(ShowReplaceDialogBtn->isChecked());
}

// Compiled anew on each click from the current text and options, so changes made between clicks
// take effect at once. A pattern that does not compile shows the error and makes the caller stop.
bool TGridSearchDialog::Matcher(Gui::CellMatcher &out)
{
    Gui::CellSearch s;
    s.text = SearchFor->text().toStdString();
    s.matchCase = Case->isChecked();
    s.whole = Whole->isChecked();
    s.wildcards = WildCards->isChecked();
    std::string error;
    if (!Gui::CellMatcher::Compile(s, out, error)) {
        ErrorBox(error);
        return false;
    }
    return true;
}

Gui::ReplaceOptions TGridSearchDialog::Options() const
{
    Gui::ReplaceOptions o;
    o.replacement = ReplaceWith->text().toStdString();
    o.replaceWhole = ReplaceWhole->isChecked();
    o.firstOnly = ReplaceFirst->isChecked();
    // With neither Row nor Column checked the target keeps ReplaceOptions' default. An empty list
    // gives -1, which ReplaceAllBtnClick turns away.
    if (ReplaceRow->isChecked()) {
        o.target = Gui::ReplaceTarget::Row;
        o.targetRow = RowList->currentIndex() >= 0 ? RowList->currentData().toInt() : -1;
    } else if (ReplaceColumn->isChecked()) {
        o.target = Gui::ReplaceTarget::Column;
        o.targetCol = ColList->currentIndex() >= 0 ? ColList->currentData().toInt() : -1;
    }
    return o;
}

// The owner's callback runs first, then the change marker action is enabled.
void TGridSearchDialog::TellChanged()
{
    if (changeTarget_)
        changeTarget_();
    if (changeMarker_)
        changeMarker_->setEnabled(true);
}

void TGridSearchDialog::FindNextBtnClick()
{
    if (!grid_)
        return;
    Gui::CellMatcher matcher;
    if (!Matcher(matcher))
        return;
    const bool byRow = SearchByRow->isChecked();
    std::optional<Gui::GridCell> hit;
    {
        TWaitCursor wait;
        hit = Gui::FindNextCell(*grid_, matcher, byRow);
    }
    // Found_ is cleared before asking, so No, Cancel or a second miss leave Replace unusable. Yes
    // restarts with FindFirstCell using the same matcher and direction.
    if (!hit) {
        ReplaceBtn->setEnabled(false);
        found_ = false;
        if (InformationBox("Not Found.\n\nContinue from beginning?", Gui::MsgButtons::YesNoCancel) !=
            Gui::MsgResult::Yes)
            return;
        TWaitCursor wait;
        hit = Gui::FindFirstCell(*grid_, matcher, byRow);
        if (!hit)
            return;
    }
    found_ = true;
    foundCell_ = *hit;
    ReplaceBtn->setEnabled(true);
}

void TGridSearchDialog::ReplaceBtnClick()
{
    // Works only on the cell found by the last Find Next, with the options as they are now.
    if (!grid_ || !found_)
        return;
    Gui::CellMatcher matcher;
    if (!Matcher(matcher))
        return;
    // When ReplaceAtCell reports failure nothing is marked changed and the found cell stays
    // selected.
    if (!Gui::ReplaceAtCell(*grid_, foundCell_, matcher, Options()))
        return;
    TellChanged();
    ReplaceBtn->setEnabled(false);
    found_ = false;
    // Moves on to the next match at once, so repeated Replace steps through the grid.
    FindNextBtnClick();
}

void TGridSearchDialog::ReplaceAllBtnClick()
{
    if (!grid_)
        return;
    const Gui::ReplaceOptions o = Options();
    // A row or column target with no entry chosen is reported as zero replacements before anything
    // is compiled or searched.
    if ((o.target == Gui::ReplaceTarget::Row && o.targetRow < 0) ||
        (o.target == Gui::ReplaceTarget::Column && o.targetCol < 0)) {
        InformationBox(Gui::ReplacementsMadeText(0));
        return;
    }
    Gui::CellMatcher matcher;
    if (!Matcher(matcher))
        return;
    Gui::ReplaceAllResult r;
    {
        TWaitCursor wait;
        r = Gui::ReplaceAllCells(*grid_, matcher, o);
    }
    // Zero replacements with a valid target is reported as not found, and the owner is not told of
    // a change.
    if (r.count == 0) {
        InformationBox(Gui::GridNotFoundText);
        return;
    }
    InformationBox(Gui::ReplacementsMadeText(r.count));
    TellChanged();
}
