#include "Gui/Stations/StationDetails.h"

#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/NameLists.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/StationFields.h"
#include "Domain/Stations/StationIdentity.h"
#include "Gui/Colours.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/FieldReaders.h"
#include "Gui/Logic/SelectionRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/StoredNumbers.h"
#include "Gui/UiHooks.h"
#include "Utils/Stringutils.h"
#include "Utils/UndoGuard.h"

namespace Gui {

using Domain::EPSG::CoordRefSys;
using Domain::EPSG::UOM;

const QColor TStationDetails::FreshColour(192, 255, 192);
const QColor TStationDetails::StaleColour(255, 192, 192);

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

std::string Trimmed(const QLineEdit *edit) { return GetTrimmedControlText(edit); }

// The unit lists as a save names them.
const char *const UnitListNames[ulListCount] = {"Latitude and longitude unit", "Height unit", "Geocentric unit",
                                                "Grid unit", "Elevation unit"};

std::string NameOf(const CoordRefSys *crs) { return crs ? crs->GetName() : std::string(); }

QLineEdit *MakeEdit(QWidget *parent, const char *name, int maxLength = 80)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QLineEdit *MakeReadOnly(QWidget *parent, const char *name)
{
    QLineEdit *edit = MakeEdit(parent, name, 32767);
    edit->setReadOnly(true);
    return edit;
}

QComboBox *MakeCombo(QWidget *parent, const char *name, int tag)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    SetTag(combo, tag);
    return combo;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text,
                        const QString &hint = QString())
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

// A compute button: as high as the lines of its caption need in the font in use, 90 pixels at
// least as designed; never squeezed below that, so that no line is cut.
class ComputeButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override
    {
        QSize size = QPushButton::sizeHint();
        size.setHeight(std::max(size.height(), 90));
        return size;
    }
    QSize minimumSizeHint() const override { return {QPushButton::minimumSizeHint().width(), sizeHint().height()}; }
};

QPushButton *MakeComputeButton(QWidget *parent, const char *name)
{
    auto *button = new ComputeButton(parent);
    button->setObjectName(name);
    SetTextColour(button, Qt::red);
    button->setEnabled(false);
    return button;
}

// A field (a unit combo, the projection) with its "..." button on one row.
QWidget *UnitRow(QWidget *parent, QWidget *field, QPushButton *button)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return row;
}

// A page's fields with its compute button at their right, as the top area has its own: the
// button as large as its caption, and the page no taller than its fields.
void BesideFields(QWidget *page, QLayout *fields, QPushButton *compute)
{
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(fields, 1);
    layout->addWidget(compute, 0, Qt::AlignTop);
}

} // namespace

TStationDetails::TStationDetails(QWidget *owner, int page, int stationIndex, int top, int left,
                                 Domain::EPSG::EPSG_DB *db, StationFile *file)
    : DBForm(owner ? owner : GetApplicationMainForm(), db), stationIndex_(stationIndex), stationFile_(file)
{
    setObjectName("StationDetails");
    setWindowTitle("Station Details");
    setAttribute(Qt::WA_DeleteOnClose, false);

    // ---- Top area
    auto *top_ = new QWidget(this);
    auto *grid = new QGridLayout(top_);
    EPSGCode = new QLabel(top_);
    EPSGCode->setObjectName("EPSGCode");
    Name = MakeEdit(top_, "Name");
    Deprecated = MakeCombo(top_, "Deprecated", -2);
    Deprecated->addItems({"No", "Yes"});
    CRS = MakeReadOnly(top_, "CRS");
    CRSButton = MakeButton(top_, "CRSButton", "...", "Coordinate Reference System Details");
    SelectGeogCRSButton = MakeButton(top_, "SelectGeogCRSButton", "Change", "Select new CRS");
    Lat = MakeEdit(top_, "Lat");
    Lon = MakeEdit(top_, "Lon");
    GeoUnits = MakeCombo(top_, "GeoUnits", -1);
    GeoUnitsBtn = MakeButton(top_, "GeoUnitsBtn", "...");
    Height = MakeEdit(top_, "Height");
    HeightUnits = MakeCombo(top_, "HeightUnits", -1);
    HeightUnitsBtn = MakeButton(top_, "HeightUnitsBtn", "...");
    Epoch = MakeEdit(top_, "Epoch");
    GeoComputeButton = MakeComputeButton(top_, "GeoComputeButton");
    // Wide enough for a whole value in the widest form the units give: a 9108 text with six
    // decimals of seconds, a height of millions in feet with three decimals.
    Lat->setMinimumWidth(FieldWidthFor(Lat, "88 88 88.888888 N"));
    Lon->setMinimumWidth(FieldWidthFor(Lon, "888 88 88.888888 W"));
    Height->setMinimumWidth(FieldWidthFor(Height, "-8888888.888"));
    // The CRS field holds a CRS's name or, for one the active database lacks, the text that says
    // so: wide enough for that text whole (a longer name shows its start, and whole in its tip).
    CRS->setMinimumWidth(FieldWidthFor(CRS, QString::fromStdString(NotInActiveDatabaseText("Grid CRS", 99999))));
    connect(CRS, &QLineEdit::textChanged, CRS, [this](const QString &text) { CRS->setToolTip(text); });

    grid->addWidget(new QLabel("Code:", top_), 0, 0);
    grid->addWidget(EPSGCode, 0, 1);
    grid->addWidget(new QLabel("Deprecated:", top_), 0, 2);
    grid->addWidget(Deprecated, 0, 3);
    grid->addWidget(new QLabel("Name:", top_), 1, 0);
    grid->addWidget(Name, 1, 1, 1, 3);
    grid->addWidget(new QLabel("CRS:", top_), 2, 0);
    grid->addWidget(CRS, 2, 1, 1, 2);
    auto *crsButtons = new QWidget(top_);
    auto *crsLayout = new QHBoxLayout(crsButtons);
    crsLayout->setContentsMargins(0, 0, 0, 0);
    crsLayout->addWidget(CRSButton);
    crsLayout->addWidget(SelectGeogCRSButton);
    grid->addWidget(crsButtons, 2, 3);
    grid->addWidget(new QLabel("Latitude:", top_), 3, 0);
    grid->addWidget(Lat, 3, 1);
    grid->addWidget(new QLabel("Units:", top_), 3, 2);
    grid->addWidget(UnitRow(top_, GeoUnits, GeoUnitsBtn), 3, 3);
    grid->addWidget(new QLabel("Longitude:", top_), 4, 0);
    grid->addWidget(Lon, 4, 1);
    grid->addWidget(new QLabel("Height:", top_), 5, 0);
    grid->addWidget(Height, 5, 1);
    grid->addWidget(new QLabel("Units:", top_), 5, 2);
    grid->addWidget(UnitRow(top_, HeightUnits, HeightUnitsBtn), 5, 3);
    grid->addWidget(new QLabel("Epoch:", top_), 6, 0);
    grid->addWidget(Epoch, 6, 1);
    grid->addWidget(GeoComputeButton, 4, 4, 3, 1);

    // ---- Pages
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    GeogSheet = new QWidget;
    GeogSheet->setObjectName("GeogSheet");
    auto *geog = new QFormLayout(GeogSheet);
    CRS0 = MakeReadOnly(GeogSheet, "CRS0");
    Lat0 = MakeReadOnly(GeogSheet, "Lat0");
    Lon0 = MakeReadOnly(GeogSheet, "Lon0");
    Height0 = MakeReadOnly(GeogSheet, "Height0");
    for (QLineEdit *edit : {CRS0, Lat0, Lon0, Height0}) {
        edit->setFocusPolicy(Qt::NoFocus);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
        edit->setPalette(palette);
    }
    geog->addRow("CRS:", CRS0);
    geog->addRow("Latitude:", Lat0);
    geog->addRow("Longitude:", Lon0);
    geog->addRow("Height:", Height0);

    CartSheet = new QWidget;
    CartSheet->setObjectName("CartSheet");
    auto *cart = new QFormLayout;
    X = MakeEdit(CartSheet, "X");
    Y = MakeEdit(CartSheet, "Y");
    Z = MakeEdit(CartSheet, "Z");
    CartUnits = MakeCombo(CartSheet, "CartUnits", -1);
    CartUnitsBtn = MakeButton(CartSheet, "CartUnitsBtn", "...");
    CartComputeButton = MakeComputeButton(CartSheet, "CartComputeButton");
    cart->addRow("X:", X);
    cart->addRow("Y:", Y);
    cart->addRow("Z:", Z);
    cart->addRow("Units:", UnitRow(CartSheet, CartUnits, CartUnitsBtn));
    BesideFields(CartSheet, cart, CartComputeButton);

    GridSheet = new QWidget;
    GridSheet->setObjectName("GridSheet");
    auto *gridPage = new QGridLayout;
    Projection = MakeReadOnly(GridSheet, "Projection");
    ProjectionBtn = MakeButton(GridSheet, "ProjectionBtn", "...", "Projection Details");
    Axis1 = new QLabel("Easting:", GridSheet);
    Axis1->setObjectName("Axis1");
    Axis2 = new QLabel("Northing:", GridSheet);
    Axis2->setObjectName("Axis2");
    E = MakeEdit(GridSheet, "E");
    N = MakeEdit(GridSheet, "N");
    GridUnits = MakeCombo(GridSheet, "GridUnits", -1);
    GridUnitsBtn = MakeButton(GridSheet, "GridUnitsBtn", "...");
    Elevation = MakeEdit(GridSheet, "Elevation");
    ElevationUnits = MakeCombo(GridSheet, "ElevationUnits", -1);
    ElevationUnitsBtn = MakeButton(GridSheet, "ElevationUnitsBtn", "...");
    Convergence = MakeReadOnly(GridSheet, "Convergence");
    Convergence->setToolTip("Grid convergence: the angle from grid north to true north, clockwise.\n"
                            "E: true north lies east of grid north; W: west of it.\n"
                            "On a Transverse Mercator or conic grid north of the equator a point east\n"
                            "of the central meridian has W, a point west of it E; south of the\n"
                            "equator the other way round.\n"
                            "True azimuth + convergence = grid bearing.");
    ScaleFactor = MakeReadOnly(GridSheet, "ScaleFactor");
    GridComputeButton = MakeComputeButton(GridSheet, "GridComputeButton");
    // Two columns under the projection: the coordinates and their unit at the left, what the
    // projection gives for the point at the right, the elevation and its unit below; the page
    // is then no taller than the others, and the window fits the screen of a scaled laptop.
    const auto label = [this](const char *text) { return new QLabel(text, GridSheet); };
    const struct {
        QWidget *label, *field;
        int row, column, span;
    } cells[] = {{label("Projection:"), UnitRow(GridSheet, Projection, ProjectionBtn), 0, 0, 3},
                 {Axis1, E, 1, 0, 1},
                 {label("Convergence:"), Convergence, 1, 2, 1},
                 {Axis2, N, 2, 0, 1},
                 {label("Scale Factor:"), ScaleFactor, 2, 2, 1},
                 {label("Units:"), UnitRow(GridSheet, GridUnits, GridUnitsBtn), 3, 0, 1},
                 {label("Elevation:"), Elevation, 4, 0, 1},
                 {label("Units:"), UnitRow(GridSheet, ElevationUnits, ElevationUnitsBtn), 4, 2, 1}};
    for (const auto &cell : cells) {
        gridPage->addWidget(cell.label, cell.row, cell.column);
        gridPage->addWidget(cell.field, cell.row, cell.column + 1, 1, cell.span);
    }
    gridPage->setColumnStretch(1, 1);
    gridPage->setColumnStretch(3, 1);
    BesideFields(GridSheet, gridPage, GridComputeButton);

    GeneralSheet = new QWidget;
    GeneralSheet->setObjectName("GeneralSheet");
    auto *general = new QFormLayout(GeneralSheet);
    Remarks = new QPlainTextEdit(GeneralSheet);
    Remarks->setObjectName("Remarks");
    InformationSource = new QPlainTextEdit(GeneralSheet);
    InformationSource->setObjectName("InformationSource");
    DataSource = MakeEdit(GeneralSheet, "DataSource", 40);
    DataSource->setReadOnly(true);
    RevisionDate = MakeEdit(GeneralSheet, "RevisionDate", 10);
    general->addRow("Remarks:", Remarks);
    general->addRow("Information\nSource:", InformationSource);
    // The two short fields share a row.
    auto *sources = new QHBoxLayout;
    sources->addWidget(DataSource, 1);
    sources->addWidget(new QLabel("Revision Date:", GeneralSheet));
    sources->addWidget(RevisionDate);
    RevisionDate->setMaximumWidth(FieldWidthFor(RevisionDate, "8888-88-88"));
    general->addRow("Data Source:", sources);

    PageControl->addTab(GeogSheet, "Previous Geographic");
    PageControl->addTab(CartSheet, "Geocentric");
    PageControl->addTab(GridSheet, "Grid");
    PageControl->addTab(GeneralSheet, "General");
    PageControl->setCurrentWidget(CartSheet);

    // ---- Button bar
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    NewBtn = MakeButton(bar, "NewBtn", "New", "Create new record");
    CopyBtn = MakeButton(bar, "CopyBtn", "Copy", "Copy to new record");
    SaveBtn = MakeButton(bar, "SaveBtn", "Save", "Save record (code > 32768 only)");
    DeleteBtn = MakeButton(bar, "DeleteBtn", "Delete", "Delete record (code > 32768 only)");
    CloseBtn = MakeButton(bar, "CloseBtn", "Close");
    PreviousBtn = MakeButton(bar, "PreviousBtn", "<", "Previous");
    NextBtn = MakeButton(bar, "NextBtn", ">", "Next");
    for (QPushButton *b : {NewBtn, CopyBtn, SaveBtn, DeleteBtn})
        barLayout->addWidget(b);
    barLayout->addStretch(1);
    for (QPushButton *b : {PreviousBtn, NextBtn, CloseBtn})
        barLayout->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top_);
    layout->addWidget(PageControl, 1);
    layout->addWidget(bar);
    resize(562, 520);

    // ---- Events
    connect(Name, &QLineEdit::textChanged, this, [this] { NameChange(); });
    connect(Deprecated, &QComboBox::currentIndexChanged, this,
            [this] { DBForm::KeepReadOnlySelection(Deprecated); });
    connect(CRS, &QLineEdit::textChanged, this, [this] { CRSChange(); });
    connect(CRS0, &QLineEdit::textChanged, this, [this] { CRSChange(); });
    for (QLineEdit *edit : {Lat, Lon, Height, Epoch, Lat0, Lon0, Height0})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { GeoChange(edit); });
    for (QLineEdit *edit : {X, Y, Z})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { CartChange(edit); });
    for (QLineEdit *edit : {E, N})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { GridChange(edit); });
    connect(Projection, &QLineEdit::textChanged, this, [this] { ProjChange(); });
    const std::pair<QComboBox *, QPushButton *> units[] = {{GeoUnits, GeoUnitsBtn},
                                                           {HeightUnits, HeightUnitsBtn},
                                                           {CartUnits, CartUnitsBtn},
                                                           {GridUnits, GridUnitsBtn},
                                                           {ElevationUnits, ElevationUnitsBtn}};
    for (const auto &[combo, button] : units) {
        QComboBox *c = combo;
        connect(combo, &QComboBox::currentIndexChanged, this, [this, c] { UOMChange(c); });
        connect(button, &QPushButton::clicked, this, [this, c] { UnitsBtnClick(c); });
    }
    // Enabled while there is a CRS or projection of the active database to show.
    EnableWhileFilled(CRSButton, CRS, [this] { return gridCRS_ || geogCRS_; });
    EnableWhileFilled(ProjectionBtn, Projection, [this] { return gridCRS_ && gridCRS_->projection; });
    connect(CRSButton, &QPushButton::clicked, this, [this] { CRSButtonClick(); });
    connect(SelectGeogCRSButton, &QPushButton::clicked, this, [this] { SelectGeogCRSButtonClick(); });
    connect(ProjectionBtn, &QPushButton::clicked, this, [this] { ProjectionBtnClick(); });
    connect(GeoComputeButton, &QPushButton::clicked, this, [this] { GeoComputeButtonClick(); });
    connect(CartComputeButton, &QPushButton::clicked, this, [this] { CartComputeButtonClick(); });
    connect(GridComputeButton, &QPushButton::clicked, this, [this] { GridComputeButtonClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    AddCloseKeys(this, [this] { CloseBtnClick(); });
    // The unit boxes moved into their rows with their "..." buttons: Tab as the rows stand.
    OrderTabsByLayout(this);
    connect(PreviousBtn, &QPushButton::clicked, this, [this] { NextPrevBtnClick(false); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextPrevBtnClick(true); });

    // ---- Construction steps
    if (stationFile_ && stationIndex_ >= 0 && stationIndex_ < stationFile_->GetCount())
        stationCode_ = stationFile_->GetStation(stationIndex_).code;
    PlaceAt(top, left);
    if (page == 0) {
        PageControl->setCurrentWidget(GeogSheet);
    } else if (page == 1) {
        PageControl->setCurrentWidget(CartSheet);
        GeoComputeButton->setEnabled(true);
    } else if (page == 2) {
        PageControl->setCurrentWidget(GridSheet);
        GridComputeButton->setEnabled(true);
    }
    GeoComputeButton->setText(BothCaption);
    CartComputeButton->setText("Compute\nGeographic\nand\nGrid\nCoordinates");
    GridComputeButton->setText("Compute\nGeographic\nand\nGeocentric\nCoordinates");
    PreviousBtn->setEnabled(stationIndex_ != 0);
    NextBtn->setEnabled(!stationFile_ || stationIndex_ != stationFile_->GetCount() - 1);
    FillUnitLists();
    // As wide as the unit shown and the usual long names of its kind, not as the longest (some
    // run to 40 characters); the open list shows every name whole.
    FitListToNames(GeoUnits, UsualAngleUnitNames());
    for (QComboBox *list : {HeightUnits, CartUnits, GridUnits, ElevationUnits})
        FitListToNames(list, UsualLengthUnitNames());
    ShowEntity();
    if (stationFile_)
        stationFile_->AttachObserver(this);
}

TStationDetails::~TStationDetails()
{
    if (stationFile_)
        stationFile_->DetachObserver(this);
}

// ---- Helpers ------------------------------------------------------------------------------------

void TStationDetails::FillUnitLists()
{
    if (!m_db)
        return;
    using Domain::EPSG::FilterMeasureUnits;
    const QSignalBlocker b1(GeoUnits), b2(HeightUnits), b3(CartUnits), b4(GridUnits), b5(ElevationUnits);
    FillComboWithFilteredEntities(GeoUnits, m_db->UOMDAO.get(), FilterMeasureUnits(FilterMeasureUnits::Angle));
    for (QComboBox *combo : {HeightUnits, CartUnits, GridUnits, ElevationUnits})
        FillComboWithFilteredEntities(combo, m_db->UOMDAO.get(), FilterMeasureUnits(FilterMeasureUnits::Length));
}

bool TStationDetails::HasStation() const
{
    return !gone_ && stationFile_ && stationIndex_ >= 0 && stationIndex_ < stationFile_->GetCount() &&
           stationFile_->GetStation(stationIndex_).code == stationCode_;
}

const KelvarinStation &TStationDetails::Stored() const { return stationFile_->GetStation(stationIndex_); }

UOM *TStationDetails::UnitByCode(int code) const
{
    if (!m_db || code == 0)
        return nullptr;
    return m_db->UOMDAO->GetByCode(code);
}

UOM *TStationDetails::SelectedUnit(const QComboBox *combo) const
{
    return UnitByCode(GetSelectedComboCode(combo));
}

CoordRefSys *TStationDetails::CRSByCode(int code) const
{
    if (!m_db || code == 0)
        return nullptr;
    return m_db->CoordRefSysDAO->GetByCode(code);
}

void TStationDetails::SetColour(std::initializer_list<QLineEdit *> edits, const QColor &colour)
{
    for (QLineEdit *edit : edits)
        PaintField(edit, colour);
}

bool TStationDetails::IsFresh(const QLineEdit *edit) { return edit->palette().color(QPalette::Base) == FreshColour; }
bool TStationDetails::IsStale(const QLineEdit *edit) { return edit->palette().color(QPalette::Base) == StaleColour; }

void TStationDetails::SetText(QLineEdit *edit, const std::string &text)
{
    edit->setText(Q(text));
    // A name longer than its field (a CRS, a projection) shows its start.
    if (edit->isReadOnly())
        edit->setCursorPosition(0);
}

int TStationDetails::FieldWidthFor(const QLineEdit *edit, const QString &sample)
{
    // As QLineEdit::sizeHint, for the sample in place of its 17 "x".
    constexpr int innerMargin = 2; // the line edit's own margin on either side of its text
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins text = edit->textMargins(), contents = edit->contentsMargins();
    const int width = metrics.horizontalAdvance(sample) + 2 * innerMargin + text.left() + text.right() +
                      contents.left() + contents.right();
    const int height = metrics.height() + text.top() + text.bottom() + contents.top() + contents.bottom();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), edit).width();
}

QLineEdit *TStationDetails::Field(StationField field) const
{
    QLineEdit *const fields[sfFieldCount] = {Lat, Lon,       Height,     Epoch,       X,
                                             Y,   Z,         E,          N,           Elevation,
                                             Convergence, ScaleFactor, Lat0, Lon0, Height0};
    return fields[field];
}

QComboBox *TStationDetails::UnitList(StationUnitList list) const
{
    QComboBox *const lists[ulListCount] = {GeoUnits, HeightUnits, CartUnits, GridUnits, ElevationUnits};
    return lists[list];
}

UnitLookup TStationDetails::Units() const
{
    return [this](int code) { return UnitByCode(code); };
}

StationSheet TStationDetails::Sheet() const
{
    StationSheet sheet;
    for (int f = 0; f < sfFieldCount; ++f) {
        const auto field = static_cast<StationField>(f);
        const QLineEdit *edit = Field(field);
        sheet.Show(field, edit->text().toStdString(), UnchangedStoredNumber(edit));
    }
    for (int l = 0; l < ulListCount; ++l) {
        const QComboBox *combo = UnitList(static_cast<StationUnitList>(l));
        sheet.selected[l] = GetSelectedComboCode(combo);
        sheet.remembered[l] = GetTag(combo);
    }
    return sheet;
}

void TStationDetails::ShowSheet(const StationSheet &sheet, std::initializer_list<StationField> fields)
{
    const bool wasUpdating = updating_;
    updating_ = true;
    for (StationField field : fields) {
        const QString text = QString::fromStdString(sheet[field]);
        if (const std::optional<double> value = sheet.Held(field))
            ShowStoredNumber(Field(field), *value, text);
        else
            ShowUnstoredText(Field(field), text);
    }
    for (int l = 0; l < ulListCount; ++l)
        SetTag(UnitList(static_cast<StationUnitList>(l)), sheet.remembered[l]);
    updating_ = wasUpdating;
}

bool TStationDetails::Refuse(const StationOutcome &outcome)
{
    refused_ = outcome.field >= 0;
    if (outcome.message.empty())
        return false;
    if (!refused_) {
        ErrorBox(outcome.message);
        return false;
    }
    QLineEdit *edit = Field(static_cast<StationField>(outcome.field));
    // What was refused does not pass for a value the others agree with.
    SetColour({edit}, StaleColour);
    for (QWidget *page : {GeogSheet, CartSheet, GridSheet})
        if (page->isAncestorOf(edit))
            PageControl->setCurrentWidget(page);
    return RefuseFieldWithMessage(edit, outcome.message);
}

bool TStationDetails::AcceptUnitsReadable()
{
    const StationSheet sheet = Sheet();
    const std::vector<StationUnitList> lists = UnitsNotReadable(sheet, Units());
    if (lists.empty())
        return true;
    // Read as numbers of the station's unit, or of the unit chosen now, they would be stored
    // wrong: they are kept as they are until a database that holds their unit is active.
    const StationUnitList list = lists.front();
    QComboBox *combo = UnitList(list);
    for (QWidget *page : {GeogSheet, CartSheet, GridSheet})
        if (page->isAncestorOf(combo))
            PageControl->setCurrentWidget(page);
    return RefuseFieldWithMessage(combo, std::string(UnitListNames[list]) + ": the values are in " +
                                             NotInActiveDatabaseText("unit", sheet.remembered[list]) +
                                             " and cannot be read here: save them with a database that holds that unit.");
}

void TStationDetails::RefuseUnconvertibleChoice(StationUnitList list, const StationSheet &sheet)
{
    const int code = unitCodes_[list];
    if (code == 0 || UnitByCode(code) || sheet.remembered[list] > 0 || !ListShowsHeldValues(sheet, list))
        return;
    QComboBox *combo = UnitList(list);
    const std::string chosen = combo->currentText().toStdString();
    {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
    }
    ShowMissingUnits();
    RefuseFieldWithMessage(combo, std::string(UnitListNames[list]) + ": the values are in " +
                                      NotInActiveDatabaseText("unit", code) + " and cannot be converted to " +
                                      chosen + " here: convert them with a database that holds that unit, or "
                                               "clear them to type values in " + chosen + ".");
}

void TStationDetails::UpdateNavigation()
{
    if (!stationFile_)
        return;
    PreviousBtn->setEnabled(stationIndex_ > 0);
    NextBtn->setEnabled(stationIndex_ < stationFile_->GetCount() - 1);
}

void TStationDetails::ShowCRSName()
{
    // The grid CRS is the one shown when the station has one, found or not.
    const int code = gridCode_ != 0 ? gridCode_ : geogCode_;
    const CoordRefSys *crs = gridCode_ != 0 ? gridCRS_ : geogCRS_;
    // The field shows the start of a name longer than itself; its tip, which follows its text,
    // shows it whole.
    SetText(CRS, crs ? crs->GetName() : code != 0 ? NotInActiveDatabaseText("CRS", code) : std::string());
}

void TStationDetails::ShowProjectionName()
{
    if (gridCRS_)
        SetText(Projection, gridCRS_->projection ? gridCRS_->projection->GetName() : std::string());
    else
        SetText(Projection, gridCode_ != 0 ? "Projection of " + NotInActiveDatabaseText("CRS", gridCode_)
                                           : std::string());
    Projection->setToolTip(Projection->text());
}

void TStationDetails::ShowMissingUnits()
{
    for (int l = 0; l < ulListCount; ++l) {
        QComboBox *combo = UnitList(static_cast<StationUnitList>(l));
        const int code = unitCodes_[l];
        std::string text;
        // Latitude and longitude without their unit are shown as held, in radians.
        if (code != 0 && !UnitByCode(code))
            text = MissingUnitText(code, l == ulGeo && GetTag(combo) == Domain::EPSG::uomRadian);
        // Seen only while the list has no choice; it is no item, so nothing can pick it. A list
        // without a choice keeps none when the text goes.
        SetComboPlaceholder(combo, Q(text));
    }
}

std::string TStationDetails::MissingCRSReason(bool grid) const
{
    if (geogCode_ != 0 && !geogCRS_)
        return NotInActiveDatabaseText("CRS", geogCode_);
    if (grid && gridCode_ != 0 && !gridCRS_)
        return NotInActiveDatabaseText("Grid CRS", gridCode_);
    return {};
}

// ---- Showing the stored record -----------------------------------------------------------------

void TStationDetails::ShowEntity()
{
    if (!HasStation())
        return;
    const KelvarinStation stored = Stored();
    ShowRecord(stored);
    seen_ = stored;
}

void TStationDetails::ShowRecord(const KelvarinStation &s)
{
    const bool wasUpdating = updating_;
    updating_ = true;
    SetColour({Lat, Lon, Height, X, Y, Z, E, N, Elevation}, FreshColour);
    EPSGCode->setText(QString::number(s.code));
    {
        const QSignalBlocker block(Deprecated);
        Deprecated->setCurrentIndex(s.deprecated ? 1 : 0);
    }
    Remarks->setPlainText(Q(s.GetRemarks()));
    InformationSource->setPlainText(Q(s.GetInformationSource()));
    SetText(DataSource, s.GetDataSource());
    SetText(RevisionDate, s.GetRevisionDate());
    SetText(Name, s.GetName());
    ShowCaption();

    // Nothing of the station shown before stays: its CRS names and its previous position go.
    for (QLineEdit *edit : {CRS, Projection, CRS0, Lat0, Lon0, Height0})
        edit->clear();
    geogCode_ = s.geog_crs_code;
    gridCode_ = s.grid_crs_code;
    geogCRS_ = prevGeogCRS_ = CRSByCode(s.geog_crs_code);
    gridCRS_ = prevGridCRS_ = CRSByCode(s.grid_crs_code);
    ShowCRSName();
    ShowProjectionName();
    unitCodes_ = {s.geog_uom_code, s.height_uom_code, s.geocen_uom_code, s.grid_uom_code, s.elevation_uom_code};

    StationSheet sheet = Sheet();
    ShowStationInSheet(s, Units(), sheet);
    for (int l = 0; l < ulListCount; ++l) {
        QComboBox *combo = UnitList(static_cast<StationUnitList>(l));
        if (sheet.selected[l] != GetSelectedComboCode(combo)) {
            const QSignalBlocker block(combo);
            if (sheet.selected[l] == 0)
                combo->setCurrentIndex(-1); // a unit the database does not hold
            else
                SelectComboCode(combo, sheet.selected[l]);
        }
    }
    ShowSheet(sheet, {sfLat, sfLon, sfHeight, sfEpoch, sfX, sfY, sfZ, sfE, sfN, sfElevation, sfConvergence,
                      sfScaleFactor});
    if (UnitByCode(s.grid_uom_code))
        ShowGridAxisLabels(gridCRS_);
    ShowMissingUnits();
    shown_ = s;
    shownSheet_ = Sheet();
    updating_ = wasUpdating;
}

void TStationDetails::ShowGridAxisLabels(CoordRefSys *crs)
{
    const auto [first, second] = GridAxisLabels(crs);
    Axis1->setText(Q(first + ":"));
    Axis2->setText(Q(second + ":"));
}

bool TStationDetails::IsUnchanged()
{
    // A station deleted under the window's edits, or one that may have been: they count until the
    // user drops or saves them.
    if (gone_ || unsure_)
        return IsUnchangedFrom(shown_);
    return !HasStation() || IsUnchangedFrom(Stored());
}

bool TStationDetails::IsUnchangedFrom(const KelvarinStation &s)
{
    // The grid's fields count whenever the station has a grid CRS, found in this database or not.
    return ShowsRecordFields(s) && SheetMatchesStation(Sheet(), gridCode_ != 0, Units(), s);
}

bool TStationDetails::ShowsRecordFields(const KelvarinStation &s) const
{
    if (Name->text().toStdString() != s.GetName())
        return false;
    if (geogCode_ != s.geog_crs_code || gridCode_ != s.grid_crs_code)
        return false;
    if (Remarks->toPlainText().toStdString() != s.GetRemarks() ||
        InformationSource->toPlainText().toStdString() != s.GetInformationSource() ||
        DataSource->text().toStdString() != s.GetDataSource() ||
        RevisionDate->text().toStdString() != s.GetRevisionDate())
        return false;
    return Deprecated->currentIndex() == static_cast<int>(s.deprecated);
}

bool TStationDetails::ShowsWhatItShowed()
{
    if (!ShowsRecordFields(shown_))
        return false;
    const StationSheet sheet = Sheet();
    return sheet.text == shownSheet_.text && sheet.selected == shownSheet_.selected &&
           sheet.remembered == shownSheet_.remembered;
}

bool TStationDetails::ValidateFields()
{
    // A CRS or a unit the active database lacks is still the station's, kept by its code: it is
    // neither blank nor invalid, and a save keeps it without asking. Only a station without a CRS
    // is, and a value without a unit.
    bool valid = true;
    Check(geogCRS_ != nullptr || geogCode_ != 0, CRS, valid, "CRS");
    // A unit is asked for only where the station holds a value.
    for (StationUnitList list : UnitsMissingForSave(Sheet(), gridCode_ != 0)) {
        if (unitCodes_[list] != 0 && !UnitByCode(unitCodes_[list]))
            continue;
        QComboBox *combo = UnitList(list);
        // The first field named has the focus, on its page.
        for (QWidget *page : {CartSheet, GridSheet})
            if (valid && page->isAncestorOf(combo))
                PageControl->setCurrentWidget(page);
        Check(false, combo, valid, UnitListNames[list]);
    }
    return valid;
}

bool TStationDetails::ReadShown(KelvarinStation &s)
{
    s = shown_;
    // Every number reads whole, or nothing is stored. The grid's fields are held whenever the
    // station has a grid CRS, found in the active database or not.
    if (const StationOutcome read = ReadStationSheet(Sheet(), gridCode_ != 0, Units(), s); !read.ok)
        return Refuse(read);
    KeepStoredValues(Sheet(), Units(), shown_, s);
    // A text left as shown keeps the record's bytes: read back, it might not give them again.
    if (Name->text().toStdString() != shown_.GetName())
        CopyToStationName(s.name, Trimmed(Name));
    s.geog_crs_code = geogCode_;
    s.grid_crs_code = gridCode_;
    if (Remarks->toPlainText().toStdString() != shown_.GetRemarks())
        s.SetRemarks(GetTrimmedControlText(Remarks));
    if (InformationSource->toPlainText().toStdString() != shown_.GetInformationSource())
        s.SetInformationSource(GetTrimmedControlText(InformationSource));
    if (DataSource->text().toStdString() != shown_.GetDataSource())
        s.SetDataSource(Trimmed(DataSource));
    if (RevisionDate->text().toStdString() != shown_.GetRevisionDate())
        s.SetRevisionDate(Trimmed(RevisionDate));
    if (Deprecated->currentIndex() != static_cast<int>(shown_.deprecated))
        s.deprecated = Deprecated->currentText() == "Yes" ? 1 : 0;
    return true;
}

bool TStationDetails::SaveEntity()
{
    // Only ever the window's own station: a station that another window deleted is not written.
    if (!HasStation())
        return false;
    // Not on disk: the record stays what the file holds, so the window still shows the edit as
    // unsaved and nothing writes it later behind the user's back.
    return stationFile_->ReplaceStation(stationIndex_, toWrite_);
}

bool TStationDetails::SaveStation()
{
    const bool wasSaving = saving_;
    saving_ = true;
    bool saved = false;
    {
        UndoGuard done([this, wasSaving]() noexcept { saving_ = wasSaving; });
        saved = SaveShownStation();
    }
    // What the file told meanwhile (another copy's changes read in a question's wait, a merge of
    // this save), judged now that the save is over.
    if (!saving_ && heard_) {
        heard_ = false;
        StationFileChanged(StationFile::AllStations);
    }
    return saved;
}

bool TStationDetails::SaveShownStation()
{
    // A file that cannot be written is said before any question.
    if (stationFile_ && stationFile_->IsReadOnly()) {
        ErrorBox("UNABLE TO SAVE DATA\n\n" + stationFile_->GetReadOnlyReason(), MsgButtons::Ok);
        return false;
    }
    if (gone_) {
        if (stationFile_) {
            const int index = stationFile_->IndexOfCode(stationCode_);
            goneText_ = GoneText(index >= 0 ? &stationFile_->GetStation(index) : nullptr);
        }
        ErrorBox("UNABLE TO SAVE DATA\n\n" + goneText_, MsgButtons::Ok);
        return false;
    }
    // A field that does not read is said first, before any question.
    refused_ = false;
    if (!AcceptUnitsReadable())
        return false;
    KelvarinStation mine;
    if (HasStation() && !ReadShown(mine))
        return false;
    std::vector<Domain::StationFieldConflict> kept;
    if (!ValidateOrAskToSave() || !AcceptStoredRecord(mine, kept))
        return false;
    refused_ = false;
    const KelvarinStation base = shown_;
    if (SaveEntity()) {
        // The record as stored, not the texts as typed, so that the window counts as saved: a
        // save made on another copy's changes tells the windows only that the file was read
        // again, and a text typed in a form of its own differs from the stored one's.
        ShowEntity();
        if (!kept.empty() && HasStation()) {
            // The groups whose other value the user kept: the window's own values stay in view,
            // unsaved, made on the record they were made on (a save asks of them again).
            KelvarinStation shown = Stored();
            Domain::TakeStationFields(shown, mine, kept);
            ShowRecord(shown);
            shown_ = Stored();
            Domain::TakeStationFields(shown_, base, kept);
        }
        return true;
    }
    if (refused_)
        return false;
    std::string reason;
    if (!HasStation())
        reason = "Station " + std::to_string(stationCode_) + " is no longer in the station file.";
    else if (stationFile_)
        reason = stationFile_->GetErrorText();
    ErrorBox(reason.empty() ? std::string("UNABLE TO SAVE DATA") : "UNABLE TO SAVE DATA\n\n" + reason,
             MsgButtons::Ok);
    // A save refused because another copy changed the file: the windows show what it holds now.
    if (stationFile_)
        stationFile_->Refresh();
    return false;
}

bool TStationDetails::AcceptStoredRecord(const KelvarinStation &mine,
                                         std::vector<Domain::StationFieldConflict> &kept)
{
    for (bool asked = false;; asked = true) {
        kept.clear();
        if (IsReleased())
            return false;
        // Gone while the user was asked (the file was read again meanwhile): nothing is written.
        if (asked && !HasStation()) {
            goneText_ = GoneText(nullptr);
            gone_ = true;
            ShowCaption();
            ErrorBox("UNABLE TO SAVE DATA\n\n" + goneText_, MsgButtons::Ok);
            return false;
        }
        if (!HasStation())
            return true; // SaveEntity refuses, saying why
        const KelvarinStation now = Stored();
        // Read again during a question: the record is followed from the version seen before it.
        if (std::memcmp(&seen_, &now, sizeof now) != 0) {
            if (!Domain::IsSameStation(seen_, now)) {
                unsure_ = true;
                unsureText_ = UnsureText(now);
                ShowCaption();
            }
            seen_ = now;
        }
        // The station under the code may be another one: written onto only when the user says so.
        if (unsure_) {
            if (DestructiveQuestion(unsureText_ + "\n\nSave the changes made in this window onto " +
                                        Domain::StationDescription(now) + "? It may be another station.",
                                    MsgButtons::YesNo) != MsgResult::Yes)
                return false;
            if (IsReleased() || !HasStation() || std::memcmp(&Stored(), &now, sizeof now) != 0)
                continue;
            unsure_ = false;
            ShowCaption();
        }
        // Only what was changed here is written, on the record as the file holds it now: each
        // value with its unit, the position whole, compared through the window's database.
        std::vector<Domain::StationFieldConflict> both;
        toWrite_ = Domain::MergeStationFields(shown_, mine, now, both,
                                              Domain::DatabaseStationLookup([this] { return m_db; }));
        if (both.empty())
            return true;
        const int answer = DestructiveQuestion(
            "Station " + std::to_string(stationCode_) + " was changed by another copy of the program in " +
                stationFile_->GetFileName() + " since it was shown here: it is now " +
                Domain::StationDescription(now) + ".\n\nBoth changed:\n" + Domain::StationFieldConflictsText(both) +
                "\n\nWrite the values of this window over the other copy's? No keeps the other copy's values, "
                "saves the rest, and leaves this window's values unsaved in it.",
            MsgButtons::YesNo);
        // The question waited for the user, and the file may have been read again meanwhile:
        // only the record the user was asked about is written on.
        if (IsReleased() || !HasStation() || std::memcmp(&Stored(), &now, sizeof now) != 0)
            continue;
        if (answer == MsgResult::Yes)
            Domain::TakeStationFields(toWrite_, mine, both);
        else
            kept = std::move(both);
        return true;
    }
}

void TStationDetails::RefreshEntityList(int entityType)
{
    if (entityType == 7) {
        // The CRS the coordinates are in is taken again by its code, as the others are.
        if (prevGeogCRS_)
            prevGeogCRS_ = CRSByCode(prevGeogCRS_->GetCode());
        geogCRS_ = CRSByCode(geogCode_);
        gridCRS_ = CRSByCode(gridCode_);
        // A station without a grid CRS keeps showing its geographic CRS.
        ShowCRSName();
    } else if (entityType == 3) {
        ShowProjectionName();
    }
}

void TStationDetails::RefreshAllEntityLists()
{
    RefreshEntityList(7);
    RefreshEntityList(3);
}

void TStationDetails::StationFileChanged(int position)
{
    if (IsReleased() || deleting_ || !stationFile_)
        return;
    const int index = stationFile_->IndexOfCode(stationCode_);
    if (gone_) {
        // Seen deleted, the station stays deleted; what the window says names the station that
        // bears its code now, whenever one does.
        goneText_ = GoneText(index >= 0 ? &stationFile_->GetStation(index) : nullptr);
        return;
    }
    if (saving_) {
        // Judged once the save is over; until then the window only keeps to its code.
        heard_ = true;
        if (index >= 0)
            stationIndex_ = index;
        return;
    }
    if (index < 0) {
        if (position == StationFile::AllStations && FollowMovedStation())
            return;
        StationGone();
        return;
    }
    // Read again with another copy's changes, the record under the code is compared with the
    // version seen before it: a station changed in its name and its place at once may be another
    // station given the code, and is never silently taken for the station shown.
    const KelvarinStation &now = stationFile_->GetStation(index);
    if (position == StationFile::AllStations && std::memcmp(&seen_, &now, sizeof now) != 0 &&
        !Domain::IsSameStation(seen_, now)) {
        if (FollowMovedStation())
            return;
        stationIndex_ = index;
        seen_ = now;
        StationUnsure();
        return;
    }
    stationIndex_ = index;
    seen_ = now;
    UpdateNavigation();
    if (unsure_)
        unsureText_ = UnsureText(now);
    if (position == index) {
        ShowEntity();
    } else if (position == StationFile::AllStations && !unsure_ &&
               std::memcmp(&shown_, &Stored(), sizeof shown_) != 0 && (IsUnchangedFrom(shown_) || IsUnchanged())) {
        // The file was read again with another record of this station: shown, unless the window
        // holds edits of its own (its Save then writes them on the other record).
        ShowEntity();
    }
}

bool TStationDetails::FollowMovedStation()
{
    // Everything but the code, which is the record's first field.
    static_assert(offsetof(KelvarinStation, name) == sizeof(std::int32_t));
    const auto *shown = reinterpret_cast<const unsigned char *>(&shown_);
    constexpr std::size_t rest = sizeof(KelvarinStation) - offsetof(KelvarinStation, name);
    int found = -1;
    for (int p = 0; p < stationFile_->GetCount(); ++p) {
        const auto *record = reinterpret_cast<const unsigned char *>(&stationFile_->GetStation(p));
        if (std::memcmp(record + offsetof(KelvarinStation, name), shown + offsetof(KelvarinStation, name), rest) !=
            0)
            continue;
        if (found >= 0)
            return false; // two such records: neither is known to be the one shown
        found = p;
    }
    if (found < 0)
        return false;
    stationIndex_ = found;
    stationCode_ = stationFile_->GetStation(found).code;
    shown_.code = stationCode_;
    seen_ = stationFile_->GetStation(found);
    EPSGCode->setText(QString::number(stationCode_));
    ShowCaption();
    UpdateNavigation();
    return true;
}

void TStationDetails::StationGone()
{
    const std::string text = GoneText(nullptr);
    const bool edited = !IsUnchangedFrom(shown_);
    // Taken as gone before the box, whose wait may bring the file's next news.
    gone_ = true;
    unsure_ = false;
    goneText_ = text;
    ShowCaption();
    if (!edited) {
        InformationBox(text + "\n\nIts window closes.");
        Release();
        return;
    }
    InformationBox(text + "\n\nIts window stays open with the edits made in it, which cannot be saved: close "
                          "it to drop them.");
}

void TStationDetails::StationUnsure()
{
    unsureText_ = UnsureText(Stored());
    const std::string text = unsureText_;
    if (IsUnchangedFrom(shown_)) {
        // Nothing typed is lost: the window goes, and the station under the code is opened anew
        // from the table. Taken as gone before the box, whose wait may bring the file's next news.
        gone_ = true;
        goneText_ = text;
        InformationBox(text + "\n\nIts window closes.");
        Release();
        return;
    }
    unsure_ = true;
    ShowCaption();
    InformationBox(text + "\n\nIts window stays open with the edits made in it. Save asks before it writes them "
                          "onto the station now under the code; close the window to drop them.");
}

std::string TStationDetails::ShownNamed() const
{
    std::string text = "Station " + std::to_string(stationCode_);
    if (const std::string name = shown_.GetName(); !name.empty())
        text += " \"" + name + "\"";
    return text;
}

std::string TStationDetails::GoneText(const KelvarinStation *now) const
{
    // Only another copy gives a code again while a window still shows its station.
    if (!now)
        return ShownNamed() + " has been deleted from the station file.";
    return ShownNamed() + " has been deleted from the station file, and " + std::to_string(now->code) +
           " is now another station: " + Domain::StationDescription(*now) + ".";
}

std::string TStationDetails::UnsureText(const KelvarinStation &now) const
{
    return ShownNamed() + " was changed by another copy of the program: " + std::to_string(now.code) + " is now " +
           Domain::StationDescription(now) + ". It may be the same station changed or another station given its code.";
}

// ---- Change handlers -----------------------------------------------------------------------------

void TStationDetails::NameChange() { ShowCaption(); }

void TStationDetails::ShowCaption()
{
    // The code tells a station from its copy, which has the same name.
    setWindowTitle("Station " + QString::number(stationCode_) + ": " + Name->text() +
                   (gone_ ? " (deleted)" : unsure_ ? " (may be another station)" : ""));
}

void TStationDetails::CRSChange()
{
    if (updating_ || !geogCRS_)
        return;
    if (!prevGeogCRS_)
        prevGeogCRS_ = geogCRS_;
    if (prevGeogCRS_->GetCode() != geogCRS_->GetCode())
        SetColour({Lat, Lon, Height, X, Y, Z, E, N, Convergence, ScaleFactor}, StaleColour);
}

void TStationDetails::GeoChange(QObject *sender)
{
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (updating_ || !edit || edit->text().isEmpty())
        return;
    SetColour({X, Y, Z}, StaleColour);
    if (edit != Height && gridCode_ != 0) {
        SetColour({E, N, Convergence, ScaleFactor}, StaleColour);
        GeoComputeButton->setText(BothCaption);
    } else if (!GeoComputeButton->isEnabled()) {
        GeoComputeButton->setText(GeocentricCaption);
    }
    GeoComputeButton->setEnabled(true);
}

void TStationDetails::CartChange(QObject *sender)
{
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (updating_ || !edit || edit->text().isEmpty())
        return;
    SetColour({Lat, Lon, Height, E, N, Elevation, Convergence, ScaleFactor}, StaleColour);
    CartComputeButton->setEnabled(true);
}

void TStationDetails::GridChange(QObject *sender)
{
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (updating_ || !edit || edit->text().isEmpty())
        return;
    SetColour({Convergence, ScaleFactor, Lat, Lon, X, Y, Z}, StaleColour);
    GridComputeButton->setEnabled(true);
}

void TStationDetails::ProjChange()
{
    if (updating_)
        return;
    SetColour({E, N, Convergence, ScaleFactor}, StaleColour);
}

void TStationDetails::UOMChange(QComboBox *sender)
{
    for (int l = 0; l < ulListCount; ++l) {
        const auto list = static_cast<StationUnitList>(l);
        if (UnitList(list) != sender)
            continue;
        StationSheet sheet = Sheet();
        std::string refusal;
        if (!ChangeListUnit(sheet, list, Units(), &refusal)) {
            if (!refusal.empty()) {
                // A value the new unit cannot show: the list goes back to the unit it is in.
                {
                    const QSignalBlocker block(sender);
                    SelectComboCode(sender, sheet.remembered[list]);
                }
                RefuseFieldWithMessage(sender, refusal);
                return;
            }
            RefuseUnconvertibleChoice(list, sheet);
            return;
        }
        if (list == ulGeo)
            ShowSheet(sheet, {sfLat, sfLon, sfLat0, sfLon0});
        else if (list == ulHeight)
            ShowSheet(sheet, {sfHeight, sfHeight0});
        else if (list == ulCart)
            ShowSheet(sheet, {sfX, sfY, sfZ});
        else if (list == ulGrid)
            ShowSheet(sheet, {sfE, sfN});
        else
            ShowSheet(sheet, {sfElevation});
        return;
    }
}

// ---- Buttons --------------------------------------------------------------------------------------

void TStationDetails::CRSButtonClick()
{
    CoordRefSys *crs = gridCRS_ ? gridCRS_ : geogCRS_;
    if (crs)
        ShowDBForm(7, this, crs->GetCode(), m_db);
}

void TStationDetails::UnitsBtnClick(QComboBox *combo) { ShowDBForm(15, this, GetSelectedComboCode(combo), m_db); }

void TStationDetails::ProjectionBtnClick()
{
    if (gridCRS_ && gridCRS_->projection)
        ShowDBForm(3, this, gridCRS_->projection->GetCode(), m_db);
}

void TStationDetails::SaveBtnClick() { SaveStation(); }

void TStationDetails::NewBtnClick() { OpenNewRecord(false); }

void TStationDetails::CopyBtnClick() { OpenNewRecord(true); }

void TStationDetails::OpenNewRecord(bool copy)
{
    if (!stationFile_)
        return;
    if (stationFile_->IsReadOnly()) {
        ErrorBox(std::string(copy ? "Unable to copy the station" : "Unable to add a station") + "\n\n" +
                     stationFile_->GetReadOnlyReason(),
                 MsgButtons::Ok);
        return;
    }
    if (copy && !HasStation()) {
        ErrorBox("Station " + std::to_string(stationCode_) + " is no longer in the station file.");
        return;
    }
    // The stored record is copied, not the edited controls. Adding writes the file.
    const int position = copy ? stationFile_->CopyStation(stationCode_) : stationFile_->AddNewStation();
    if (position < 0) {
        ErrorBox(std::string(copy ? "Unable to copy the station" : "Unable to add a station") + "\n\n" +
                     stationFile_->GetErrorText(),
                 MsgButtons::Ok);
        return;
    }
    auto *form = new TStationDetails(nullptr, 0, position, y() + 10, x() + 10, m_db, stationFile_);
    TakePlaceOf(form, this, QPoint(10, 10));
    form->updating_ = true;
    form->show();
    form->updating_ = false;
}

void TStationDetails::DeleteBtnClick()
{
    if (stationFile_ && stationFile_->IsReadOnly()) {
        ErrorBox("Unable to delete the station\n\n" + stationFile_->GetReadOnlyReason(), MsgButtons::Ok);
        return;
    }
    if (DestructiveQuestion(StationNamed() + " will be permanently deleted\n\n CONFIRM DELETE?", MsgButtons::YesNo) !=
        MsgResult::Yes)
        return;
    if (!HasStation()) {
        Release();
        return;
    }
    deleting_ = true;
    const bool deleted = stationFile_->DeleteStation(stationIndex_);
    deleting_ = false;
    if (!deleted) {
        ErrorBox("Unable to delete the station\n\n" + stationFile_->GetErrorText(), MsgButtons::Ok);
        return;
    }
    Release();
}

void TStationDetails::NextPrevBtnClick(bool next)
{
    // The question comes whatever the database: the station lives in the station file, which is
    // writable while the reference database is not, so skipping it would drop the edits unasked.
    if (!IsUnchanged() && !QueryCloseEdits())
        return;
    const int target = stationIndex_ + (next ? 1 : -1);
    if (!stationFile_ || target < 0 || target >= stationFile_->GetCount())
        return;
    auto *form = new TStationDetails(nullptr, 0, target, y(), x(), m_db, stationFile_);
    // The next station takes this window's place, size and page.
    TakePlaceOf(form, this);
    form->PageControl->setCurrentIndex(PageControl->currentIndex());
    form->show();
    Release();
}

void TStationDetails::CloseBtnClick() { close(); }

std::string TStationDetails::StationNamed() const
{
    std::string station = "Station " + std::to_string(stationCode_);
    const std::string name = HasStation() ? Stored().GetName() : shown_.GetName();
    if (!name.empty())
        station += " " + name;
    return station;
}

std::string TStationDetails::UnsavedQuestion() const
{
    // Several station windows may ask at once (at Exit): each says which station and file.
    const std::string file = stationFile_ ? stationFile_->GetFileName() : std::string();
    return "Record not saved\n\n" + StationNamed() + (file.empty() ? "" : "\nin " + file) + "\n\n Save now?";
}

void TStationDetails::DatabaseSwitched()
{
    if (!m_db)
        return;
    const bool wasUpdating = updating_;
    updating_ = true;
    // A window showing its station as it was shown shows it again from the active database:
    // names and units that database holds, the codes of those it lacks.
    const bool showAgain = HasStation() && ShowsWhatItShowed();
    // A unit chosen before stands in its list when this database lacks it.
    for (int l = 0; l < ulListCount; ++l)
        if (const int code = GetSelectedComboCode(UnitList(static_cast<StationUnitList>(l))); code != 0)
            unitCodes_[l] = code;
    FillUnitLists();
    if (showAgain) {
        CoordRefSys *const geog = geogCRS_, *const grid = gridCRS_;
        ShowEntity();
        for (const auto &[was, now] : {std::pair{geog, geogCRS_}, std::pair{grid, gridCRS_}})
            if (was && !now)
                NoteMissingAfterSwitch("Coordinate Reference System " + was->GetCodeText() + " " + was->GetName());
        updating_ = wasUpdating;
        return;
    }
    // The CRSs by code; the fields keep what they show, edits included.
    // By the code the window holds: a CRS that the former database lacked is found again in
    // one that has it.
    const auto again = [this](CoordRefSys *crs, int code) -> CoordRefSys * {
        CoordRefSys *found = CRSByCode(code);
        if (!found && crs)
            NoteMissingAfterSwitch("Coordinate Reference System " + crs->GetCodeText() + " " +
                                   crs->GetName());
        return found;
    };
    const auto codeOf = [](const CoordRefSys *crs) { return crs ? crs->GetCode() : 0; };
    // A CRS named twice (the previous one is the current one until a change) is told once.
    CoordRefSys *const geog = geogCRS_, *const grid = gridCRS_;
    geogCRS_ = again(geog, geogCode_);
    gridCRS_ = again(grid, gridCode_);
    prevGeogCRS_ = prevGeogCRS_ == geog ? geogCRS_ : again(prevGeogCRS_, codeOf(prevGeogCRS_));
    prevGridCRS_ = prevGridCRS_ == grid ? gridCRS_ : again(prevGridCRS_, codeOf(prevGridCRS_));
    ShowCRSName();
    ShowProjectionName();
    // A list the former database left without a choice takes the unit it stands for again where
    // this database has it: its texts are in that unit.
    for (int l = 0; l < ulListCount; ++l) {
        QComboBox *combo = UnitList(static_cast<StationUnitList>(l));
        const QSignalBlocker block(combo);
        if (combo->currentIndex() < 0)
            SelectComboCode(combo, unitCodes_[l]);
    }
    ShowMissingUnits();
    updating_ = wasUpdating;
}

bool TStationDetails::QueryCloseEdits()
{
    if (IsUnchanged())
        return true;
    // Edits of a station deleted meanwhile have nowhere to go: only a question to drop them.
    if (gone_)
        return DestructiveQuestion(goneText_ + "\n\nClose the window and drop the edits made in it?",
                                   MsgButtons::YesNo) == MsgResult::Yes;
    // Only a question whose answer can be carried out: a file that cannot be written offers no save.
    if (stationFile_ && stationFile_->IsReadOnly())
        return DestructiveQuestion("Record not saved\n\n" + StationNamed() + " cannot be saved: " +
                                       stationFile_->GetReadOnlyReason() + "\n\nLeave it without saving?",
                                   MsgButtons::YesNo) == MsgResult::Yes;
    switch (WarningBox(UnsavedQuestion(), MsgButtons::YesNoCancel)) {
    case MsgResult::Yes: return SaveStation();
    case MsgResult::No: return true;
    default: return false;
    }
}

// ---- Computations ----------------------------------------------------------------------------------

bool TStationDetails::ComputeGeocentric()
{
    if (const std::string missing = MissingCRSReason(false); !missing.empty())
        return Refuse(StationOutcome::Failed("Unable to compute\n\n" + missing));
    StationSheet sheet = Sheet();
    if (const StationOutcome outcome = ComputeGeocentricTexts(sheet, geogCRS_, Units()); !outcome.ok)
        return Refuse(outcome);
    ShowSheet(sheet, {sfX, sfY, sfZ});
    SetColour({X, Y, Z}, FreshColour);
    CartComputeButton->setEnabled(false);
    return true;
}

bool TStationDetails::ComputeGrid()
{
    if (const std::string missing = MissingCRSReason(true); !missing.empty())
        return Refuse(StationOutcome::Failed("Unable to compute\n\n" + missing));
    StationSheet sheet = Sheet();
    const StationConfirm confirm = [](const std::string &question) {
        return WarningBox(question, MsgButtons::OkCancel) != MsgResult::Cancel;
    };
    if (const StationOutcome outcome = ComputeGridTexts(sheet, geogCRS_, gridCRS_, Units(), confirm); !outcome.ok)
        return Refuse(outcome);
    const bool wasUpdating = updating_;
    updating_ = true;
    ShowGridAxisLabels(gridCRS_);
    ShowSheet(sheet, {sfE, sfN, sfConvergence, sfScaleFactor});
    updating_ = wasUpdating;
    SetColour({E, N, Convergence, ScaleFactor}, FreshColour);
    prevGridCRS_ = gridCRS_;
    GridComputeButton->setEnabled(false);
    return true;
}

void TStationDetails::ComputeGeographicFromGeocentric()
{
    if (const std::string missing = MissingCRSReason(false); !missing.empty()) {
        Refuse(StationOutcome::Failed("Unable to compute\n\n" + missing));
        return;
    }
    StationSheet sheet = Sheet();
    if (const StationOutcome outcome = ComputeGeographicFromGeocentricTexts(sheet, geogCRS_, Units());
        !outcome.ok) {
        Refuse(outcome);
        return;
    }
    const bool wasUpdating = updating_;
    updating_ = true;
    ShowSheet(sheet, {sfLat, sfLon, sfHeight});
    SetColour({Lat, Lon, Height, X, Y, Z}, FreshColour);
    CartComputeButton->setEnabled(false);
    GeoComputeButton->setEnabled(false);
    if (gridCode_ != 0 && !ComputeGrid()) {
        GeoComputeButton->setText(GridCaption);
        GeoComputeButton->setEnabled(true);
    }
    updating_ = wasUpdating;
}

void TStationDetails::ComputeGeographicFromGrid()
{
    if (const std::string missing = MissingCRSReason(true); !missing.empty()) {
        Refuse(StationOutcome::Failed("Unable to compute\n\n" + missing));
        return;
    }
    StationSheet sheet = Sheet();
    bool scaleShown = false;
    if (const StationOutcome outcome = ComputeGeographicFromGridTexts(sheet, gridCRS_, Units(), &scaleShown);
        !outcome.ok) {
        Refuse(outcome);
        return;
    }
    const bool wasUpdating = updating_;
    updating_ = true;
    ShowSheet(sheet, {sfLat, sfLon, sfConvergence, sfScaleFactor});
    SetColour({Lat, Lon, Height, E, N}, FreshColour);
    GridComputeButton->setEnabled(false);
    if (scaleShown)
        SetColour({Convergence, ScaleFactor}, FreshColour);
    if (ComputeGeocentric()) {
        GeoComputeButton->setEnabled(false);
    } else {
        GeoComputeButton->setText(BothCaption);
        GeoComputeButton->setEnabled(true);
    }
    updating_ = wasUpdating;
}

bool TStationDetails::TransformToNewGeographicCRS(std::string &why)
{
    bool reversed = false;
    int offered = 0;
    Domain::EPSG::CoordOp *operation = ChooseTransformation(m_db, prevGeogCRS_, geogCRS_, &reversed, &offered);
    if (!operation) {
        why = NoTransformationText(prevGeogCRS_, geogCRS_, offered);
        return false;
    }
    StationSheet sheet = Sheet();
    if (const StationOutcome outcome =
            TransformTexts(sheet, operation, reversed, prevGeogCRS_, m_db->GetDatabaseFolder(), Units());
        !outcome.ok) {
        if (outcome.field >= 0)
            return Refuse(outcome);
        why = "Transformation failed for these coordinates from " + NameOf(prevGeogCRS_) + " to " +
              NameOf(geogCRS_) + (outcome.message.empty() ? "" : "\n\n" + outcome.message);
        return false;
    }
    updating_ = true;
    ShowSheet(sheet, {sfLat0, sfLon0, sfHeight0, sfLat, sfLon, sfHeight, sfX, sfY, sfZ});
    prevGeogCRS_ = geogCRS_;
    SetColour({Lat, Lon, Height, X, Y, Z}, FreshColour);
    GeoComputeButton->setText(GridCaption);
    GeoComputeButton->setEnabled(true);
    updating_ = false;
    return true;
}

void TStationDetails::GeoComputeButtonClick()
{
    updating_ = true;
    const QString caption = GeoComputeButton->text();
    // A computation that fails (a field that does not read, a unit or CRS missing) stops the
    // command: nothing more is computed, and nothing is marked fresh.
    bool ok = true;
    if (caption == BothCaption || caption == GeocentricCaption)
        ok = ComputeGeocentric();
    if (ok && (caption == BothCaption || caption == GridCaption))
        ok = ComputeGrid();
    if (!ok) {
        updating_ = false;
        return;
    }
    SetColour({Lat, Lon, Height}, FreshColour);
    GeoComputeButton->setEnabled(false);
    updating_ = false;
}

void TStationDetails::CartComputeButtonClick() { ComputeGeographicFromGeocentric(); }

void TStationDetails::GridComputeButtonClick() { ComputeGeographicFromGrid(); }

void TStationDetails::SelectGeogCRSButtonClick() { ChangeGeographicCRS(); }

void TStationDetails::ChangeGeographicCRS()
{
    const int code = SelectCRS("Select Geographic Coordinate Reference System", 5, m_db, true);
    if (code == 0)
        return;
    CoordRefSys *chosen = CRSByCode(code);
    if (!chosen)
        return;
    // The station as it is, to stay so when the change does not go ahead.
    CoordRefSys *const formerGeog = geogCRS_, *const formerGrid = gridCRS_;
    const std::string formerName = CRS->text().toStdString();
    const int formerHeightUnit = HeightUnits->currentIndex(), formerCartUnit = CartUnits->currentIndex();
    const auto stayAsBefore = [&] {
        geogCRS_ = formerGeog;
        gridCRS_ = formerGrid;
        HeightUnits->setCurrentIndex(formerHeightUnit); // the texts follow their units back
        CartUnits->setCurrentIndex(formerCartUnit);
        ShowCRSName();
        updating_ = false;
    };

    bool projected = false;
    int axisUnit = 0;
    if (CoordRefSys *base = chosen->GetProjectedBaseCRS()) {
        projected = true;
        gridCRS_ = chosen;
        geogCRS_ = base;
        if (chosen->coordSys && chosen->coordSys->axis1) {
            // Through UOMChange: the texts follow their unit, so a height stays the same height.
            // A station without a height takes no unit for one, nor for X, Y, Z computed from it.
            axisUnit = chosen->coordSys->axis1->uomCode;
            if (!Trimmed(Height).empty() || (prevGeogCRS_ && prevGeogCRS_->IsGeocentric()))
                for (QComboBox *combo : {HeightUnits, CartUnits})
                    SelectComboCode(combo, axisUnit);
        }
    } else {
        geogCRS_ = chosen;
    }
    // Its coordinates, in the units now chosen, for the "Previous Geographic" page.
    const StationSheet former = Sheet();
    const bool hadCoordinates = HasCoordinatesToTransform(former, nullptr);

    refused_ = false;
    // Coordinates in a CRS the active database lacks: nothing transforms them from it, and they
    // are not taken for coordinates of the new CRS.
    const bool fromMissing = !prevGeogCRS_ && geogCode_ != 0 && geogCode_ != geogCRS_->GetCode();
    if (fromMissing || (prevGeogCRS_ && prevGeogCRS_->GetCode() != geogCRS_->GetCode())) {
        std::string why;
        if (!HasCoordinatesToTransform(Sheet(), prevGeogCRS_)) {
            // Nothing to transform: the coordinates typed next are in the new CRS.
            prevGeogCRS_ = geogCRS_;
        } else if (fromMissing) {
            why = "Unable to transform the coordinates from " + NotInActiveDatabaseText("CRS", geogCode_);
        } else if (const StationOutcome read = ReadTransformTexts(Sheet(), prevGeogCRS_, Units()); !read.ok) {
            // A coordinate that does not read is said before anything is transformed or asked,
            // and nothing changes, not even the CRS, until it reads.
            Refuse(read);
            stayAsBefore();
            return;
        } else if (!TransformToNewGeographicCRS(why) && refused_) {
            stayAsBefore();
            return;
        }
        if (!why.empty()) {
            const std::string question = why + "\n\nYes: change to " + chosen->GetName() +
                                         " and clear the coordinates.\nNo: keep the station in " + formerName +
                                         " with its coordinates.";
            if (DestructiveQuestion(question, MsgButtons::YesNo, Gui::mkError) != MsgResult::Yes) {
                stayAsBefore();
                return;
            }
            const bool wasUpdating = updating_;
            updating_ = true;
            for (QLineEdit *edit : {Lat, Lon, Height, X, Y, Z, E, N, Convergence, ScaleFactor})
                ShowUnstoredText(edit, QString());
            SetColour({Lat, Lon, Height, X, Y, Z, E, N, Convergence, ScaleFactor}, StaleColour);
            updating_ = wasUpdating;
            // No coordinates, so none in another CRS: the ones typed next are in the new CRS.
            prevGeogCRS_ = geogCRS_;
        }
    }

    // The change goes ahead: the station is in the chosen CRS from now on.
    geogCode_ = geogCRS_->GetCode();
    gridCode_ = projected ? chosen->GetCode() : 0;

    // A grid is computed from a latitude and longitude, when there are any.
    const bool noPosition = Trimmed(Lat).empty() && Trimmed(Lon).empty();
    bool gridDone = false;
    if (projected) {
        updating_ = true;
        for (QLineEdit *edit : {E, N, Convergence, ScaleFactor})
            ShowUnstoredText(edit, QString());
        const int gridIndex = GridUnits->currentIndex(), elevationIndex = ElevationUnits->currentIndex();
        SelectComboCode(GridUnits, axisUnit);
        // An elevation follows the grid's unit; a station without one takes no unit for it.
        if (!Trimmed(Elevation).empty())
            SelectComboCode(ElevationUnits, axisUnit);
        if (noPosition) {
            SetColour({E, N, Convergence, ScaleFactor}, StaleColour);
            prevGridCRS_ = gridCRS_;
        } else if (ComputeGrid()) {
            gridDone = true;
        } else {
            GridUnits->setCurrentIndex(gridIndex);
            ElevationUnits->setCurrentIndex(elevationIndex);
        }
        updating_ = false;
    } else {
        gridCRS_ = nullptr;
        updating_ = true;
        for (QLineEdit *edit : {Projection, E, N, Convergence, ScaleFactor})
            ShowUnstoredText(edit, QString());
        SetColour({E, N, Convergence, ScaleFactor}, StaleColour);
        updating_ = false;
    }
    if (gridDone) {
        prevGeogCRS_ = geogCRS_;
        prevGridCRS_ = gridCRS_;
    }
    // The "Previous Geographic" page: the CRS the station was in and the coordinates it had.
    if (hadCoordinates) {
        const bool wasUpdating = updating_;
        updating_ = true;
        SetText(CRS0, formerName);
        StationSheet previous = Sheet();
        previous.Show(sfLat0, former[sfLat], former.Held(sfLat));
        previous.Show(sfLon0, former[sfLon], former.Held(sfLon));
        previous.Show(sfHeight0, former[sfHeight], former.Held(sfHeight));
        ShowSheet(previous, {sfLat0, sfLon0, sfHeight0});
        updating_ = wasUpdating;
    }
    // The names, written by the window: the fields have their colours already.
    updating_ = true;
    ShowCRSName();
    ShowProjectionName();
    updating_ = false;
    if (geogCRS_->IsGeocentric() && !Trimmed(X).empty())
        ComputeGeographicFromGeocentric();
    GeoComputeButton->setEnabled(false);
    updating_ = false;
}

} // namespace Gui
