/*
 * Builds the export window and keeps the stations chosen for export in a map by station code, each
 * with a snapshot of the station as last listed. FillStationLists splits the station file into the
 * two lists by that map. It runs again after every include or exclude, after every change the
 * station file reports to this observer, and after a database switch. RunExport reads the
 * controls, reports them to the observer, collects the stations in the second list and calls
 * ExportStations. Closing detaches from the station file and reports the controls once more.
 */
#include "Gui/Stations/ExportCoordinatesDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/Stations/StationExport.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/LogViewForm.h"
#include "Gui/Shell/WinParmsMediator.h"
#include "Gui/Stations/OutputFieldsBox.h"
#include "Gui/Stations/RadioGroup.h"
#include "Gui/Stations/StationForm.h"
#include "Gui/UiHooks.h"
#include "Utils/Pathutils.h"

namespace Gui {

TExportCoordinatesDialog::TExportCoordinatesDialog(QWidget *owner, ExportCoordinatesDialogObserver *observer,
                                                   const std::string &workFolder, StationFile *stationFile,
                                                   Domain::EPSG::EPSG_DB *db, const StationExportParms *parms)
    : DBForm(owner, db), stationFile_(stationFile), workFolder_(workFolder), observer_(observer)
{
    setObjectName("ExportCoordinatesDialog");
    setWindowTitle("Export Stations");

    // ---- Top area
    auto *top = new QWidget(this);
    auto *topLayout = new QGridLayout(top);
    FileName = new QLineEdit(top);
    FileName->setObjectName("FileName");
    Browse = new QPushButton("Browse", top);
    Browse->setObjectName("Browse");
    FileType = new TRadioGroup("Format", {"Space delimited", "Tab delimited", "Comma delimited"}, 1, top);
    FileType->setObjectName("FileType");
    // Space delimited is the default until SetControlsFromParms applies saved choices.
    FileType->SetItemIndex(0);
    // The callback runs UpdateControls whenever an output field control changes.
    const OutputFieldControls fields = MakeOutputFields(top, [this] { UpdateControls(); });
    // The set is kept whole, so UpdateDegreeControls, SetOutputFields and GetOutputFields all work
    // on these same controls.
    outputFields_ = fields;
    OutputFields = fields.box;
    OutputName = fields.name;
    OutputGeog = fields.geog;
    OutputHeight = fields.height;
    OutputGrid = fields.grid;
    OutputElev = fields.elev;
    OutputXYZ = fields.xyz;
    OutputEpoch = fields.epoch;
    Decimal = fields.decimal;
    Dmsh = fields.dmsh;
    DegNDP = fields.degNDP;
    topLayout->addWidget(new QLabel("File:", top), 0, 0);
    topLayout->addWidget(FileName, 0, 1);
    topLayout->addWidget(Browse, 0, 2);
    topLayout->addWidget(FileType, 1, 0, 1, 2);
    topLayout->addWidget(OutputFields, 1, 2, 1, 2);

    // ---- Middle area: the two lists with the buttons between them
    auto *splitter = new QSplitter(this);
    StationsAvailablePanel = new QWidget(splitter);
    StationsAvailablePanel->setObjectName("StationsAvailablePanel");
    auto *buttons = new QWidget(splitter);
    auto *buttonLayout = new QVBoxLayout(buttons);
    auto tool = [buttons, buttonLayout](const char *name, const char *text) {
        auto *b = new QToolButton(buttons);
        b->setObjectName(name);
        b->setText(text);
        buttonLayout->addWidget(b);
        return b;
    };
    buttonLayout->addStretch(1);
    IncludeBtn = tool("IncludeBtn", ">");
    IncAllBtn = tool("IncAllBtn", ">>");
    ExcludeBtn = tool("ExcludeBtn", "<");
    ExAllBtn = tool("ExAllBtn", "<<");
    buttonLayout->addStretch(1);
    StationsSelectedPanel = new QWidget(splitter);
    StationsSelectedPanel->setObjectName("StationsSelectedPanel");

    // ---- Bottom panel
    auto *bottom = new QWidget(this);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch(1);
    OkBtn = new QPushButton("Export", bottom);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Close", bottom);
    CancelBtn->setObjectName("CancelBtn");
    bottomLayout->addWidget(OkBtn);
    bottomLayout->addWidget(CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(bottom);
    resize(888, 510);

    connect(Browse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    connect(IncludeBtn, &QToolButton::clicked, this, [this] { IncludeSelected(); });
    connect(ExcludeBtn, &QToolButton::clicked, this, [this] { ExcludeSelected(); });
    connect(IncAllBtn, &QToolButton::clicked, this, [this] { IncludeAll(); });
    connect(ExAllBtn, &QToolButton::clicked, this, [this] { ExcludeAll(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { RunExport(); });
    // Close goes through close(), so closeEvent detaches and reports the choices just as closing
    // by the title bar does.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { close(); });

    // ---- Construction steps
    placement_ = std::make_unique<WinParmsMediator>(this, "ExportCoordinatesDialog");
    placement_->ApplyDefaultPlacement();
    // Both frames report double clicks back to this dialog, the last argument, as their observer.
    AvailableFrame = new TStationListFrame(this, StationsAvailablePanel, "Stations Available", this);
    SelectedFrame = new TStationListFrame(this, StationsSelectedPanel, "Stations to Export", this);
    // The lists are filled before attaching, and attached_ records that DetachObserver is owed
    // later.
    FillStationLists();
    if (stationFile_) {
        stationFile_->AttachObserver(this);
        attached_ = true;
    }
    if (parms)
        SetControlsFromParms(*parms);
    UpdateControls();
}

TExportCoordinatesDialog::~TExportCoordinatesDialog() { Detach(); }

// attached_ makes this run once, whether closeEvent or the destructor calls it first.
void TExportCoordinatesDialog::Detach()
{
    if (attached_ && stationFile_)
        stationFile_->DetachObserver(this);
    attached_ = false;
}

// The grid CRS is looked up first and the geographic one only if that fails; a grid code of 0
// skips straight to the geographic code. Without a database only the geographic code is shown,
// even when a grid code is set.
std::string TExportCoordinatesDialog::CRSCaption(const KelvarinStation &station) const
{
    if (!m_db)
        return "CRS " + std::to_string(station.geog_crs_code);
    Domain::EPSG::CoordRefSys *crs =
        station.grid_crs_code != 0 ? m_db->CoordRefSysDAO->GetByCode(station.grid_crs_code) : nullptr;
    if (!crs && station.geog_crs_code != 0)
        crs = m_db->CoordRefSysDAO->GetByCode(station.geog_crs_code);
    if (crs)
        return crs->GetDisplayText();
    // A CRS of the other database, by its code.
    const int code = station.grid_crs_code != 0 ? station.grid_crs_code : station.geog_crs_code;
    // A station with both codes 0 gets an empty caption.
    return code != 0 ? NotInActiveDatabaseText("CRS", code) : std::string();
}

// Captions depend on the active database, so the lists are rebuilt with the picked rows kept.
void TExportCoordinatesDialog::DatabaseSwitched() { FillStationLists(true); }

// Only an entry that IsStill matches counts. It is replaced by the station as it is now, so a
// rename or move is compared against the new state next time.
bool TExportCoordinatesDialog::NoteChosen(const KelvarinStation &station)
{
    const auto found = chosen_.find(station.code);
    if (found == chosen_.end())
        return false;
    // A station chosen and since deleted elsewhere is not the one that has taken its code.
    for (PickedStation &picked : found->second)
        if (picked.IsStill(station)) {
            picked = PickedStation(station);
            return true;
        }
    return false;
}

// Any entry that is still this station is dropped first, so including it twice leaves one entry
// and excluding removes it. A code left with no entries is erased, so the map holds no empty
// vectors.
void TExportCoordinatesDialog::Choose(const KelvarinStation &station, bool chosen)
{
    std::vector<PickedStation> &same = chosen_[station.code];
    std::erase_if(same, [&](const PickedStation &picked) { return picked.IsStill(station); });
    if (chosen)
        same.emplace_back(station);
    if (same.empty())
        chosen_.erase(station.code);
}

void TExportCoordinatesDialog::FillStationLists(bool keepPicks)
{
    std::vector<StationListItem> available, selected;
    if (stationFile_) {
        for (int i = 0; i < stationFile_->GetCount(); ++i) {
            const KelvarinStation &station = stationFile_->GetStation(i);
            StationListItem item;
            // The index is the station's position in the file; the include, exclude and export
            // steps use it to fetch the station again.
            item.index = i;
            item.crsCaption = CRSCaption(station);
            item.station = station;
            const bool chosen = NoteChosen(station);
            (chosen ? selected : available).push_back(std::move(item));
        }
    }
    // RefillItems keeps the rows picked in each list and SetItems starts them unpicked.
    for (const auto &[frame, items] : {std::pair(AvailableFrame, &available), std::pair(SelectedFrame, &selected)}) {
        if (keepPicks)
            frame->RefillItems(*items);
        else
            frame->SetItems(*items);
    }
    UpdateControls();
}

void TExportCoordinatesDialog::UpdateControls()
{
    // Each move button works only when its source list has rows.
    IncludeBtn->setEnabled(AvailableFrame->GetCount() > 0);
    IncAllBtn->setEnabled(AvailableFrame->GetCount() > 0);
    ExcludeBtn->setEnabled(SelectedFrame->GetCount() > 0);
    ExAllBtn->setEnabled(SelectedFrame->GetCount() > 0);
    UpdateDegreeControls(outputFields_);
}

void TExportCoordinatesDialog::SetControlsFromParms(const StationExportParms &p)
{
    // A delimiter other than these three leaves the radio group as it is.
    if (p.delimiter == '\t')
        FileType->SetItemIndex(1);
    else if (p.delimiter == ' ')
        FileType->SetItemIndex(0);
    else if (p.delimiter == ',')
        FileType->SetItemIndex(2);
    SetOutputFields(outputFields_, p);
    UpdateControls();
}

StationExportParms TExportCoordinatesDialog::GetParmsFromControls() const
{
    StationExportParms p;
    switch (FileType->ItemIndex()) {
    case 0: p.delimiter = ' '; break;
    case 1: p.delimiter = '\t'; break;
    case 2: p.delimiter = ','; break;
    // An index outside 0 to 2 leaves the delimiter at the StationExportParms default.
    default: break;
    }
    GetOutputFields(outputFields_, p);
    return p;
}

void TExportCoordinatesDialog::IncludeSelected()
{
    for (const int position : AvailableFrame->GetSelectedIndices())
        Choose(stationFile_->GetStation(position), true);
    // Refilled without keepPicks, so no rows stay picked after the move.
    FillStationLists();
}

void TExportCoordinatesDialog::ExcludeSelected()
{
    for (const int position : SelectedFrame->GetSelectedIndices())
        Choose(stationFile_->GetStation(position), false);
    FillStationLists();
}

void TExportCoordinatesDialog::IncludeAll()
{
    // Cleared first, so stale entries go. Every record gets its own entry, stations sharing a code
    // included.
    chosen_.clear();
    if (stationFile_)
        for (const KelvarinStation &station : stationFile_->GetRecords())
            chosen_[station.code].emplace_back(station);
    FillStationLists();
}

void TExportCoordinatesDialog::ExcludeAll()
{
    chosen_.clear();
    FillStationLists();
}

// The position is not used: every change rebuilds both lists whole.
void TExportCoordinatesDialog::StationFileChanged(int) { FillStationLists(true); }

void TExportCoordinatesDialog::StationDoubleClicked(int code)
{
    // The station form opens only with both a database and a station file, at the position of the
    // double-clicked code.
    if (m_db && stationFile_)
        ShowStationForm(nullptr, 0, stationFile_->IndexOfCode(code), 0, 0, m_db, stationFile_);
}

void TExportCoordinatesDialog::BrowseClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"Space Delimited Files (*.txt)", "Tab Delimited Files (*.txt)",
                           "Comma Delimited Files (*.csv)"});
    // The first filter is preselected whatever delimiter FileType shows.
    dialog.selectNameFilter(dialog.nameFilters().front());
    SetupSaveDialog(&dialog, FileName->text().toStdString(), workFolder_);
    if (dialog.exec() == QDialog::Accepted) {
        const std::string path = SelectedPath(&dialog);
        if (!path.empty())
            FileName->setText(QString::fromStdString(path));
    }
}

void TExportCoordinatesDialog::RunExport()
{
    // When the decimals cannot be read, nothing is exported and the observer is not told.
    if (!ReadDegreeDecimals(outputFields_))
        return;
    const StationExportParms parms = GetParmsFromControls();
    // The observer gets the choices before the export, so they are kept even if the export fails.
    if (observer_)
        observer_->ExportParmsChanged(parms);
    std::string fileName = FileName->text().toStdString();
    // A comma-delimited export always gets the csv extension; an empty name is passed on unchanged
    // to ExportStations.
    if (parms.delimiter == ',' && !fileName.empty())
        fileName = ChangeFileExtension(fileName, "csv");
    std::vector<KelvarinStation> stations;
    if (stationFile_)
        for (const int position : SelectedFrame->GetAllIndices())
            if (position >= 0 && position < stationFile_->GetCount())
                stations.push_back(stationFile_->GetStation(position));
    std::string error;
    std::vector<std::string> notes;
    // A failure with an empty error message shows no box.
    if (!ExportStations(fileName, m_db, parms, stations, error, &notes)) {
        if (!error.empty())
            Gui::InformationBox(error, MsgButtons::Ok);
        return;
    }
    lastFile_ = fileName;
    std::string question;
    for (const std::string &note : notes)
        question += note + "\n";
    // With notes, the box shows each note on its own line, then a blank line, then the question.
    question += (notes.empty() ? "" : "\n") + std::string("View file now?");
    // Enter answers No: a file opens only when the user says so, having seen the question.
    if (Gui::InformationBox(question, MsgButtons::YesNoCancel | MsgButtons::DefaultSecond) == MsgResult::Yes) {
        // The viewer has no parent and deletes itself when closed, so it can outlive this dialog;
        // the guarded viewer_ then reads null.
        viewer_ = new TLogView(nullptr, true, fileName);
        viewer_->setAttribute(Qt::WA_DeleteOnClose);
        viewer_->setWindowTitle(QString::fromStdString(fileName));
        viewer_->OpenFile(fileName);
        viewer_->show();
    }
}

void TExportCoordinatesDialog::closeEvent(QCloseEvent *event)
{
    // closing_ makes the detach and the last report happen only once, even when the close event
    // comes more than once.
    if (!closing_) {
        closing_ = true;
        Detach();
        if (observer_)
            observer_->ExportParmsChanged(GetParmsFromControls());
    }
    event->accept();
    Release();
}

} // namespace Gui
