/*
 * Shows the bounds of an extent, a version 9 area or a NADCON grid file in read-only boxes and
 * draws them as red rectangles on a World Mercator map. Both constructors first call Build to lay
 * out the widgets. The entity constructor then loads the record by code through the extent or area
 * DAO, chosen by the database's data model, while the NADCON constructor resolves the file path
 * and lists the grid files beside it. ShowEntity fills the boxes for whichever mode is active and
 * ends in DrawExtentOnMap, which reads the bounds back from the boxes and paints them on a fresh
 * copy of the map that WorldMap builds once. Previous and Next open a neighbouring record or file
 * in a new form and then release this one.
 */
#include "Gui/Database/ExtentDetailsForm.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Grids/Nadcon.h"
#include "Gui/Logic/DataTableRows.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Logic/Coastlines.h"
#include "Gui/Logic/SelectionRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/StoredNumbers.h"
#include "Gui/UiHooks.h"
#include "Utils/Fileutils.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {
// With 40,000,000 m spread over 640 pixels, each pixel is 62,500 m, and that division is exact
// even in integers.
constexpr int MapWidth = 640;
// The equator sits at half this height, 259 pixels down, so the map shows 259 × 62,500 =
// 16,187,500 m of northing above and below it.
constexpr int MapHeight = 518;

// The parent widget takes ownership, so the edit is never deleted here; every box of this form
// that shows a value is built this way, since nothing is edited.
QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setReadOnly(true);
    return edit;
}
} // namespace

namespace {
// A point of the WGS 84 World Mercator map in pixels (40,000,000 m across the map's width).
QPointF MapPoint(double longitude, double latitude)
{
    constexpr double a = 6378137.0;
    constexpr double e = 0.0818191908426215;
    const double metresPerPixel = 40000000 / MapWidth;
    // Clamping to ±85 degrees keeps tan(π/4 + φ/2) finite, because at a pole it would reach
    // tan(π/2).
    const double phi = std::clamp(latitude, -85.0, 85.0) * std::numbers::pi / 180;
    const double esin = e * std::sin(phi);
    // Ellipsoidal Mercator northing: the pow factor corrects the spherical log(tan) term for the
    // flattening e, and at φ = 0 both factors are 1, so the northing is 0.
    const double northing = a * std::log(std::tan(std::numbers::pi / 4 + phi / 2) *
                                         std::pow((1 - esin) / (1 + esin), e / 2));
    const double easting = a * longitude * std::numbers::pi / 180;
    return QPointF(MapWidth / 2 + easting / metresPerPixel,
                   MapHeight / 2 - northing / metresPerPixel);
}
} // namespace

// Each form copies this image before drawing on it, so the shared static stays clean; C++
// guarantees that the lambda runs only once, even with concurrent first calls.
const QImage &TExtentDetailsForm::WorldMap()
{
    // Made once: the coastlines on the sea with a graticule every 30 degrees.
    static const QImage map = [] {
        QImage image(MapWidth, MapHeight, QImage::Format_RGB888);
        image.fill(QColor(214, 232, 248));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(170, 190, 215), 1));
        // Thirteen meridians from -180 to 180; both edge lines fall on or just outside the
        // 640-pixel width.
        for (int lon = -180; lon <= 180; lon += 30)
            painter.drawLine(MapPoint(lon, -85), MapPoint(lon, 85));
        // Five parallels: -60, -30, 0, 30 and 60.
        for (int lat = -60; lat <= 60; lat += 30)
            painter.drawLine(MapPoint(-180, lat), MapPoint(180, lat));
        painter.setPen(QPen(QColor(60, 90, 60), 1));
        for (const Coastline &line : ReadCoastlines(CoastlinesPath)) {
            QPolygonF polyline;
            for (std::size_t i = 0; i < line.size(); ++i) {
                // A line that leaves at one edge of the map comes back at the other.
                if (i > 0 && std::fabs(line[i].longitude - line[i - 1].longitude) > 180) {
                    painter.drawPolyline(polyline);
                    polyline.clear();
                }
                polyline << MapPoint(line[i].longitude, line[i].latitude);
            }
            // Draws what is left of the coastline after its last break.
            painter.drawPolyline(polyline);
        }
        return image;
    }();
    return map;
}

// Delegates to the free function of the Gui namespace of the same name.
std::vector<std::string> TExtentDetailsForm::ListNadconFiles(const std::string &folder)
{
    return Gui::ListNadconFiles(folder);
}

void TExtentDetailsForm::Build(int left, int top)
{
    setObjectName("ExtentDetailsForm");
    setWindowTitle("Extent Details");
    // QImage::copy makes a separate image, so the rectangles drawn later never reach WorldMap's
    // shared image.
    m_map = WorldMap().copy();
    // The height leaves 50 pixels under the map for the button bar and margins.
    resize(1138, MapHeight + 50);
    PlaceAt(top, left);
    auto *outer = new QVBoxLayout(this);
    EditPanel = new QWidget(this);
    EditPanel->setObjectName("EditPanel");
    auto *main = new QHBoxLayout(EditPanel);
    auto *leftPanel = new QWidget(EditPanel);
    leftPanel->setFixedWidth(500);
    auto *column = new QVBoxLayout(leftPanel);
    EntityIdMasterPanel = new QWidget(leftPanel);
    EntityIdPanel = new QWidget(EntityIdMasterPanel);
    EntityIdPanel->setObjectName("EntityIdPanel");
    (new QVBoxLayout(EntityIdMasterPanel))->addWidget(EntityIdPanel);
    EntityDetailsPanel = new QWidget(leftPanel);
    auto *details = new QFormLayout(EntityDetailsPanel);
    Description = ReadOnlyEdit(EntityDetailsPanel, "Description", 80);
    DescriptionLabel = new QLabel("Description:", EntityDetailsPanel);
    details->addRow(DescriptionLabel, Description);
    auto *iso = new QHBoxLayout();
    ISO_A2 = ReadOnlyEdit(EntityDetailsPanel, "ISO_A2", 80);
    ISO_A3 = ReadOnlyEdit(EntityDetailsPanel, "ISO_A3", 80);
    ISO_N = ReadOnlyEdit(EntityDetailsPanel, "ISO_N", 80);
    iso->addWidget(ISO_A2);
    iso->addWidget(ISO_A3);
    iso->addWidget(ISO_N);
    details->addRow(new QLabel("ISO:", EntityDetailsPanel), iso);
    auto *bounds = new QWidget(leftPanel);
    // A compass layout: N above and S below in column 2, with W to the left and E to the right on
    // the middle row.
    auto *compass = new QGridLayout(bounds);
    compass->addWidget(new QLabel("Bounds (WGS 84):", bounds), 0, 0);
    BoundN = ReadOnlyEdit(bounds, "BoundN", 40);
    BoundS = ReadOnlyEdit(bounds, "BoundS", 40);
    BoundE = ReadOnlyEdit(bounds, "BoundE", 40);
    BoundW = ReadOnlyEdit(bounds, "BoundW", 40);
    for (QLineEdit *edit : {BoundN, BoundS, BoundE, BoundW})
        edit->setAlignment(Qt::AlignCenter);
    compass->addWidget(new QLabel("N:", bounds), 1, 1);
    compass->addWidget(BoundN, 1, 2);
    compass->addWidget(new QLabel("W:", bounds), 2, 0);
    compass->addWidget(BoundW, 2, 1);
    compass->addWidget(new QLabel("E:", bounds), 2, 3);
    compass->addWidget(BoundE, 2, 4);
    compass->addWidget(new QLabel("S:", bounds), 3, 1);
    compass->addWidget(BoundS, 3, 2);
    EntityMetaMasterPanel = new QWidget(leftPanel);
    EntityMetaPanel = new QWidget(EntityMetaMasterPanel);
    EntityMetaPanel->setObjectName("EntityMetaPanel");
    (new QVBoxLayout(EntityMetaMasterPanel))->addWidget(EntityMetaPanel);
    NadconMetaPanel = new QWidget(leftPanel);
    auto *nadcon = new QFormLayout(NadconMetaPanel);
    NadconFilePathEdit = ReadOnlyEdit(NadconMetaPanel, "NadconFilePathEdit", 80);
    NadconNumCols = ReadOnlyEdit(NadconMetaPanel, "NadconNumCols", 40);
    NadconNumRows = ReadOnlyEdit(NadconMetaPanel, "NadconNumRows", 40);
    NadconNumLayers = ReadOnlyEdit(NadconMetaPanel, "NadconNumLayers", 40);
    nadcon->addRow("Nadcon File Path:", NadconFilePathEdit);
    nadcon->addRow("Num Cols:", NadconNumCols);
    nadcon->addRow("Num Rows:", NadconNumRows);
    nadcon->addRow("Num Layers:", NadconNumLayers);
    // The NADCON panel comes first in the column; entity mode hides it in ShowEntity.
    column->addWidget(NadconMetaPanel);
    column->addWidget(EntityIdMasterPanel);
    column->addWidget(EntityDetailsPanel);
    column->addWidget(bounds);
    column->addWidget(EntityMetaMasterPanel);
    column->addStretch(1);
    main->addWidget(leftPanel);
    Map = new QLabel(EditPanel);
    Map->setObjectName("Map");
    Map->setAlignment(Qt::AlignCenter);
    Map->setFrameStyle(QFrame::Box);
    main->addWidget(Map, 1);
    outer->addWidget(EditPanel, 1);
    ButtonBar = new QWidget(this);
    auto *bar = new QHBoxLayout(ButtonBar);
    bar->addStretch(1);
    outer->addWidget(ButtonBar);
    AddCloseButton();
    PreviousBtn = AddBarButton("PreviousBtn", "<", "Previous", true);
    NextBtn = AddBarButton("NextBtn", ">", "Next", true);
    // Both buttons go to one handler, which tells them apart by comparing the sender with
    // PreviousBtn.
    connect(PreviousBtn, &QPushButton::clicked, this, [this] { NextPrevBtnClick(PreviousBtn); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextPrevBtnClick(NextBtn); });
    SetEditPanel(EditPanel);
}

TExtentDetailsForm::TExtentDetailsForm(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    Build(left, top);
    LoadEntity(code);
    // Without a record, the form skips the frames and navigation and shows nothing.
    if (!HasEntity())
        return;
    CreateFrames(true);
    // Version 10 models navigate the extent table and older ones the area table, the same choice
    // LoadEntity makes.
    EnableNavigation(m_db->IsV10DataModel() ? static_cast<EPSG_DAO *>(m_db->ExtentDAO.get())
                                            : m_db->AreaDAO.get(),
                     code, PreviousBtn, NextBtn);
    ShowEntity();
}

TExtentDetailsForm::TExtentDetailsForm(QWidget *owner, EPSG_DB *db, int left, int top,
                                       const std::string &nadconFileName)
    : DBForm(owner, db), m_nadconName(nadconFileName), m_nadconMode(true)
{
    Build(left, top);
    // With no database the folder is empty, and the path is then looked up from an empty folder
    // name.
    const std::string folder = db ? db->GetDatabaseFolder() : std::string();
    m_nadconPath = GetNadconFilePath(folder, nadconFileName);
    // The form needs both a resolved path and an existing regular file; only then is the folder
    // listed for Previous and Next.
    if (!m_nadconPath.empty() && QFileInfo(QString::fromStdString(m_nadconPath)).isFile()) {
        m_nadconFiles = ListNadconFiles(GetNadconFolder(folder));
        ShowEntity();
        return;
    }
    // Shows the resolved path when there is one, otherwise the bare file name that was asked for.
    ErrorBox("Unable to find Nadcon file:\n\n    " +
                 (m_nadconPath.empty() ? nadconFileName : m_nadconPath),
             MsgButtons::Ok);
    Release();
}

void TExtentDetailsForm::LoadEntity(int code)
{
    // NADCON mode has no database record, so this does nothing there.
    if (m_nadconMode || !m_db)
        return;
    try {
        if (m_db->IsV10DataModel()) {
            m_extent = m_db->ExtentDAO->GetByCode(code);
            SetEntity(m_extent);
        } else {
            m_area = m_db->AreaDAO->GetByCode(code);
            SetEntity(m_area);
        }
    } catch (const DB::SQLiteException &) {
        // A database error leaves the form with a null entity rather than letting the exception
        // out of the constructor.
        SetEntity(nullptr);
    }
}

void TExtentDetailsForm::ShowEntity()
{
    if (m_nadconMode) {
        setWindowTitle("Nadcon Grid Area: " + QString::fromStdString(m_nadconName));
        NadconMetaPanel->show();
        EntityIdMasterPanel->hide();
        EntityDetailsPanel->hide();
        EntityMetaMasterPanel->hide();
        NadconFilePathEdit->setText(QString::fromStdString(m_nadconPath));
        NadconGridHeader header;
        // When the header is not valid, the bound and size boxes keep their earlier text, and the
        // map draws from that text.
        ReadNadconGridHeader(header, m_nadconPath);
        if (header.valid) {
            ShowStoredNumber(BoundN, header.MaxLatitude());
            ShowStoredNumber(BoundS, header.MinLatitude());
            ShowStoredNumber(BoundE, header.MaxLongitude());
            ShowStoredNumber(BoundW, header.MinLongitude());
            NadconNumCols->setText(QString::number(header.columns));
            NadconNumRows->setText(QString::number(header.rows));
            NadconNumLayers->setText(QString::number(header.zCount));
        }
        // Buttons at the ends of the file list are disabled; an empty list disables both.
        PreviousBtn->setEnabled(!IsFirstNadconFile());
        NextBtn->setEnabled(!IsLastNadconFile());
    } else {
        NadconMetaPanel->hide();
        // The extent is checked before the area; LoadEntity sets only the one that matches the
        // data model.
        if (m_extent) {
            setWindowTitle("Extent: " + QString::fromStdString(m_extent->name));
            Description->setText(QString::fromStdString(m_extent->description));
            DescriptionLabel->setText("Description:");
            ISO_A2->setText(QString::fromStdString(m_extent->isoA2Code));
            ISO_A3->setText(QString::fromStdString(m_extent->isoA3Code));
            ISO_N->setText(QString::fromStdString(m_extent->isoNCode));
            ShowStoredNumber(BoundN, m_extent->northBoundLat);
            ShowStoredNumber(BoundS, m_extent->southBoundLat);
            ShowStoredNumber(BoundE, m_extent->eastBoundLon);
            ShowStoredNumber(BoundW, m_extent->westBoundLon);
        } else if (m_area) {
            setWindowTitle("Area: " + QString::fromStdString(m_area->name));
            Description->setText(QString::fromStdString(m_area->areaOfUse));
            DescriptionLabel->setText("Area Of Use:");
            ISO_A2->setText(QString::fromStdString(m_area->isoA2Code));
            ISO_A3->setText(QString::fromStdString(m_area->isoA3Code));
            ISO_N->setText(QString::fromStdString(m_area->isoNCode));
            ShowStoredNumber(BoundN, m_area->northBoundLat);
            ShowStoredNumber(BoundS, m_area->southBoundLat);
            ShowStoredNumber(BoundE, m_area->eastBoundLon);
            ShowStoredNumber(BoundW, m_area->westBoundLon);
        }
        ShowFrames();
        // Nothing of an extent is saved from here: the frames stay locked too.
        if (m_idFrame)
            m_idFrame->ShowEntity(GetEntity(), false);
        if (m_metaFrame)
            m_metaFrame->ShowEntity(GetEntity(), false);
    }
    // Scrolls a long description back to its start so that its first words show.
    Description->setCursorPosition(0);
    DrawExtentOnMap();
}

void TExtentDetailsForm::DrawExtentOnMap()
{
    m_map = WorldMap().copy();
    // The bounds come back from the boxes as text, so the map shows exactly the numbers displayed
    // in either mode.
    const auto rects =
        ExtentRectangles(m_db, ControlTextToFloat(BoundN, 0), ControlTextToFloat(BoundS, 0),
                         ControlTextToFloat(BoundW, 0), ControlTextToFloat(BoundE, 0),
                         m_map.width(), m_map.height());
    if (!rects.empty()) {
        QPainter painter(&m_map);
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        for (const MapRect &r : rects)
            painter.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    }
    Map->setPixmap(QPixmap::fromImage(m_map));
}

bool TExtentDetailsForm::IsFirstNadconFile() const
{
    // Names are compared exactly; an empty list counts as both first and last.
    return m_nadconFiles.empty() || m_nadconFiles.front() == m_nadconName;
}

bool TExtentDetailsForm::IsLastNadconFile() const
{
    return m_nadconFiles.empty() || m_nadconFiles.back() == m_nadconName;
}

// Example: for the files {a, b, c} and the name b this gives c; at the last file it returns the
// current name, and a name missing from a non-empty list gives an empty string.
std::string TExtentDetailsForm::GetNextNadconFile() const
{
    if (IsLastNadconFile())
        return m_nadconName;
    for (std::size_t i = 0; i + 1 < m_nadconFiles.size(); ++i)
        if (m_nadconFiles[i] == m_nadconName)
            return m_nadconFiles[i + 1];
    return {};
}

// Mirror of GetNextNadconFile: the first file gives itself, and otherwise the entry just before
// the current name, scanning from index 1.
std::string TExtentDetailsForm::GetPreviousNadconFile() const
{
    if (IsFirstNadconFile())
        return m_nadconName;
    for (std::size_t i = 1; i < m_nadconFiles.size(); ++i)
        if (m_nadconFiles[i] == m_nadconName)
            return m_nadconFiles[i - 1];
    return {};
}

// Opens the neighbouring file or record in a new form at this window's position, then releases
// this form; Release runs even when neither branch applies.
void TExtentDetailsForm::NextPrevBtnClick(QObject *sender)
{
    if (m_nadconMode) {
        const std::string name =
            sender == PreviousBtn ? GetPreviousNadconFile() : GetNextNadconFile();
        ShowExtentForm(nullptr, name, y(), x(), m_db, this);
    } else if (m_db) {
        const bool v10 = m_db->IsV10DataModel();
        EPSG_DAO *dao = v10 ? static_cast<EPSG_DAO *>(m_db->ExtentDAO.get()) : m_db->AreaDAO.get();
        // The neighbouring code is looked up in the same table that was used to load this record.
        const int code = GetNeighbourCode(dao, GetCode(), sender, PreviousBtn);
        ShowDBFormAt(v10 ? etExtent : etArea, nullptr, code, y(), x(), m_db, this);
    }
    Release();
}

} // namespace Gui
