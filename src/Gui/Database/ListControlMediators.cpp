/*
 * Drives the multi-column entity pickers through a borrowed ColumnControl. SetUpColumns turns a
 * layout number into columns and records which column holds the code and which holds the name.
 * RowOf then turns each entity summary into row texts plus one image, and Fill or the Load methods
 * replace every row in a single update while keeping the selected code. Selection and comparison
 * work the other way: they read a row's code text back and parse it, so SetUpColumns must run
 * before any row is added or read. The subclasses choose the layout, say whether the control is a
 * list box, and set up their combo or button.
 */
#include "Gui/Database/ListControlMediators.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DAO.h"
#include "Domain/EPSG/Entities/Entity.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Logic/SelectionRules.h"
#include "Utils/Stringutils.h"

using Domain::EPSG::EntitySummary;

namespace Gui {

namespace {

// The hourglass while a list fills, restored also when an exception passes.
class BusyCursor {
public:
    // Setting the cursor in the constructor and restoring it in the destructor ties the wait
    // cursor to the object's scope, so every exit from Fill, including a thrown exception,
    // restores it.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The code column always shows an eight-digit code whatever the font; the others need no more
// than their rule gives them.
int MinimumWidth(const ListColumn &column)
{
    // Returns 0 for every non-code column, so std::max in the callers leaves the width from
    // ListColumns unchanged.
    if (column.kind != lcCode)
        return 0;
    // The width is the application font's advance for eight digits plus 8 pixels of padding, so
    // the column keeps up with the font.
    return QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("99999999")) + 8;
}

// Parses a row's code text. For example, " 1234 " gives 1234 after trimming, while an empty or
// non-numeric text gives 0, which callers treat as no code.
int CodeOf(const QString &text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    return ok ? code : 0;
}

} // namespace

// m_listBox is later read by RowOf, where it lets a list box show the deprecated image even when
// its layout has no deprecated column.
ListControlMediator::ListControlMediator(ColumnControl *control, bool listBox)
    : m_control(control), m_listBox(listBox)
{
    // Runs once for each mediator, before any row is built, because RowOf reads image lists from
    // the TEPSG_ImagesForm instance.
    TEPSG_ImagesForm::ActivateImages();
}

void ListControlMediator::AddColumn(int width, int style) { m_control->AddColumn(width, style); }
void ListControlMediator::SetColumnWidth(int column, int width)
{
    m_control->SetColumnWidth(column, width);
}
void ListControlMediator::SetLookupColumn(int column) { m_control->SetLookupColumn(column); }
void ListControlMediator::Clear() { m_control->ClearRows(); }
int ListControlMediator::GetCount() const { return m_control->RowCount(); }
int ListControlMediator::GetItemIndex() const { return m_control->ItemIndex(); }
void ListControlMediator::SetItemIndex(int index) { m_control->SetItemIndex(index); }
void ListControlMediator::BeginUpdate() { m_control->BeginRows(); }
void ListControlMediator::EndUpdate() { m_control->EndRows(); }
void ListControlMediator::DeleteItem(int index) { m_control->DeleteRow(index); }

// The flags set here decide which texts RowOf appends and in what order. For example, layout 2
// gives status, code, name and kind; layout 3 gives row number, code, name and deprecated; layout
// 0 gives code, name and deprecated.
void ListControlMediator::SetUpColumns(int layout)
{
    m_layout = layout;
    // Layout 2 is the only layout without a deprecated column, so its deprecated marker depends on
    // m_listBox in RowOf.
    m_statusColumn = layout == 2;
    m_rowNumberColumn = layout == 3;
    m_kindColumn = layout == 1 || layout == 2;
    m_deprecatedColumn = layout != 2;
    const auto columns = ListColumns(layout, m_control->ControlWidth());
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const ListColumn &column = columns[i];
        int style = csPlain;
        if (column.kind == lcCode)
            style = csBlue;
        if (column.kind == lcStatus || column.kind == lcDeprecated)
            style = csImage;
        // Styles are chosen by column kind: code columns are blue, status and deprecated columns
        // show images, and all others are plain.
        m_control->AddColumn(std::max(column.width, MinimumWidth(column)), style);
        // If the layout has no code or no name column, the defaults 0 and 1 stay in place, and
        // GetCodeAt and GetNameAt read those columns.
        if (column.kind == lcCode)
            m_codeColumn = i;
        if (column.kind == lcName)
            m_nameColumn = i;
    }
    m_control->SetLookupColumn(m_nameColumn);
    // The name column is both the type-ahead lookup column and the one that takes the width left
    // over.
    m_control->SetStretchColumn(m_nameColumn);
}

// Recomputes widths for the control's current width without rebuilding the columns. The loop stops
// at whichever is shorter, the rule's column list or the control's column count.
void ListControlMediator::AdjustColumnWidths()
{
    const auto columns = ListColumns(m_layout, m_control->ControlWidth());
    for (int i = 0; i < static_cast<int>(columns.size()) && i < m_control->ColumnCount(); ++i)
        if (i != m_nameColumn) // the name column stretches over the rest
            m_control->SetColumnWidth(i, std::max(columns[i].width, MinimumWidth(columns[i])));
}

void ListControlMediator::AddItem(const EntitySummary &summary)
{
    ColumnRow row = RowOf(summary);
    m_control->AddRow(row.first, row.second);
}

// Texts are appended in the same order as the flags set by SetUpColumns, so each text lands in its
// column. The status and deprecated columns get empty text because they show only the image.
ColumnRow ListControlMediator::RowOf(const EntitySummary &summary) const
{
    QStringList texts;
    QIcon image;
    const auto &images = TEPSG_ImagesForm::Instance();
    if (m_statusColumn) {
        texts << QString();
        const int status = summary.integrityStatus;
        // Maps the integrity status to an image index: 3 gives image 0, 1 gives image 1, and any
        // other value gives image 2.
        image = images.IntegrityStatusImageList_16.value(status == 3 ? 0 : status == 1 ? 1 : 2);
    }
    if (m_rowNumberColumn)
        texts << QString::number(summary.position) + ":";
    texts << QString::number(summary.code) << QString::fromStdString(summary.name);
    if (m_kindColumn)
        texts << QString::fromStdString(Domain::EPSG::GetCRSKindAbbreviation(summary));
    if (m_deprecatedColumn)
        texts << QString();
    // A row holds a single image, so for a deprecated summary the deprecated image replaces the
    // status image. In a layout 2 combo the status image stays, because that combo has neither a
    // deprecated column nor the list-box flag.
    if (summary.deprecated && (m_deprecatedColumn || m_listBox))
        image = images.EntityImageList_16.value(0);
    return {texts, image};
}

void ListControlMediator::ClearAll()
{
    BeginUpdate();
    Clear();
    EndUpdate();
}

// The old code is read before ClearRows, because clearing drops the selection. RefilledIndex then
// chooses the new index from that code and the codes of the new rows.
void ListControlMediator::Fill(const std::vector<EntitySummary> &summaries)
{
    const int oldCode = GetSelectedCode();
    BusyCursor busy;
    BeginUpdate();
    m_control->ClearRows();
    std::vector<ColumnRow> rows;
    std::vector<int> codes;
    rows.reserve(summaries.size());
    codes.reserve(summaries.size());
    int position = 0;
    // The loop takes each summary by value, so it can number positions from 0 without touching the
    // caller's vector. In layout 3 the first row therefore reads "0:".
    for (EntitySummary summary : summaries) {
        summary.position = position++;
        rows.push_back(RowOf(summary));
        codes.push_back(summary.code);
    }
    // All rows are added in one call inside BeginUpdate and EndUpdate, so the control is refreshed
    // once rather than once per row.
    m_control->AddRows(rows);
    m_control->SetItemIndex(RefilledIndex(oldCode, codes));
    EndUpdate();
}

void ListControlMediator::LoadWithFilter(Domain::EPSG::EPSG_DAO *dao,
                                         const Domain::EPSG::Filter &filter)
{
    std::vector<EntitySummary> summaries;
    // A null DAO, like a database error, ends in Fill with an empty vector, which still clears the
    // list.
    if (dao) {
        try {
            dao->GetSummaries(summaries, filter);
        } catch (const DB::SQLiteException &) {
            // Clears any summaries gathered before the error, so a partial list is never shown.
            summaries.clear();
        }
    }
    Fill(summaries);
}

void ListControlMediator::LoadAll(Domain::EPSG::EPSG_DAO *dao)
{
    LoadWithFilter(dao, Domain::EPSG::NoFilter());
}

void ListControlMediator::LoadFiltered(Domain::EPSG::EPSG_DAO *dao, int filterKind)
{
    LoadWithFilter(dao, Domain::EPSG::SimpleFilter(filterKind));
}

void ListControlMediator::SelectCode(int code)
{
    if (code == 0) {
        SetItemIndex(-1);
        return;
    }
    // A linear scan that stops at the first row whose parsed code matches.
    for (int row = 0; row < GetCount(); ++row)
        if (GetCodeAt(row) == code) {
            SetItemIndex(row);
            return;
        }
}

int ListControlMediator::GetCodeAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return 0;
    // Reads the text in the column that SetUpColumns recorded as the code column, not the
    // displayed row as a whole.
    return CodeOf(m_control->RowText(index, m_codeColumn));
}

int ListControlMediator::GetSelectedCode() const { return GetCodeAt(GetItemIndex()); }

std::string ListControlMediator::GetNameAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_control->RowText(index, m_nameColumn).toStdString();
}

std::string ListControlMediator::GetSelectedName() const { return GetNameAt(GetItemIndex()); }

bool ListControlMediator::DiffersFrom(const Domain::EPSG::Entity *entity) const
{
    return entity && DiffersFrom(entity->GetCode(), entity->GetName());
}

bool ListControlMediator::DiffersFrom(int code, const std::string &name) const
{
    if (GetItemIndex() < 0)
        return false;
    // Names are compared after ToLowerText, so "Easting" and "easting" do not count as a change,
    // while any change in the code does.
    return GetSelectedCode() != code || ToLowerText(GetSelectedName()) != ToLowerText(name);
}

bool ListControlMediator::DiffersFromCode(int code) const
{
    return GetItemIndex() >= 0 && GetSelectedCode() != code;
}

// Only the code and name of each summary are filled, parsed back from the row texts; all other
// fields keep their defaults.
std::vector<EntitySummary> ListControlMediator::GetItems() const
{
    std::vector<EntitySummary> items;
    for (int row = 0; row < GetCount(); ++row) {
        EntitySummary summary;
        summary.code = GetCodeAt(row);
        summary.name = GetNameAt(row);
        items.push_back(summary);
    }
    return items;
}

ColumnComboMediator::ColumnComboMediator(TColumnComboBox *combo, int layout)
    : ListControlMediator(combo, false)
{
    // The wheel scrolls the window, not the choice.
    combo->SetMouseWheel(false);
    // Runs after the base constructor has stored the control, because SetUpColumns adds columns
    // through it.
    SetUpColumns(layout);
}

ColumnListBoxMediator::ColumnListBoxMediator(TColumnListBox *list, int layout)
    : ListControlMediator(list, true)
{
    SetUpColumns(layout);
}

CRS_ColumnComboMediator::CRS_ColumnComboMediator(TColumnComboBox *combo, QAbstractButton *button)
    : ColumnComboMediator(combo, 1)
{
    // The button image is set once here; the column layout was already built by the
    // ColumnComboMediator base.
    TEPSG_ImagesForm::SetButtonImage(button, 0);
}

CRSIntegrity_ColumnComboMediator::CRSIntegrity_ColumnComboMediator(TColumnComboBox *combo,
                                                                   QAbstractButton *button)
    : ColumnComboMediator(combo, 2)
{
    TEPSG_ImagesForm::SetButtonImage(button, 0);
}

CRS_ColumnListBoxMediator::CRS_ColumnListBoxMediator(TColumnListBox *list)
    : ColumnListBoxMediator(list, 1)
{
}

} // namespace Gui
