/*
 * Lets the user pick coordinate files, their format, an input and an output CRS and, in conversion
 * mode, the output fields and where output goes, then runs Domain::StationImport over the chosen
 * files. The constructor builds every widget and wires each one to a handler. Options come in
 * through SetControlsFromParms and go out through GetParmsFromControls, which HandOver passes to
 * the observer when a run starts and when the dialog closes. The chosen CRS codes are kept in
 * inputCode_ and outputCode_, which only SetInputCRS and SetOutputCRS set. RunImport checks the
 * format string and the CRSs, picks a transformation and runs the engine with the progress bar
 * showing its stages, then shows the run's messages, a conversion summary or the station table.
 */
#include "Gui/Stations/ImportCoordinatesDialog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/Stations/CoordinateFormats.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/FieldReaders.h"
#include "Gui/Logic/SelectionRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/LogViewForm.h"
#include "Gui/Shell/WinParmsMediator.h"
#include "Gui/Shell/WorkProgress.h"
#include "Gui/Stations/OutputFieldsBox.h"
#include "Gui/Stations/RadioGroup.h"
#include "Gui/UiHooks.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"
#include "Utils/Cp1252.h"
#include "Utils/Utf8.h"

namespace Gui {

using Domain::EPSG::CoordRefSys;

namespace {

// A function-local static, so it is created on first use and every dialog shares the same opener
// that SetStationTableOpener replaces.
StationTableOpener &Opener()
{
    static StationTableOpener opener;
    return opener;
}

// Converts through QString::fromStdString, which reads the bytes as UTF-8, so paths and CRS names
// in UTF-8 show their accented letters.
QString Q(const std::string &text) { return QString::fromStdString(text); }

// Output formats and the delimiter each writes.
constexpr char OutputDelimiters[] = " ,\t  ";

// Scoped override cursor: the destructor restores the cursor on every way out of the scope, early
// returns and exceptions included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// True when the letter occurs anywhere in the format string; the format checks in RunImport only
// ask whether a field letter is present, not where it is or how often.
bool Has(const std::string &format, char letter) { return format.find(letter) != std::string::npos; }

// The caption of the viewer of a run's messages: the window's caption and the files the run read
// ("Coordinate File Conversion messages: a.csv and 2 more files").
std::string RunMessagesCaption(const std::string &windowCaption, const std::vector<std::string> &inputs)
{
    // With one input file the caption ends in just that file's name, for example "Import Stations
    // messages: a.csv".
    std::string caption = windowCaption + " messages";
    if (inputs.empty())
        return caption;
    // Only the file name is shown, not its folder, so the caption stays short when the files sit
    // deep in a folder tree.
    caption += ": " + std::filesystem::path(inputs.front()).filename().string();
    if (inputs.size() == 2)
        caption += " and 1 more file";
    else if (inputs.size() > 2)
        caption += " and " + std::to_string(inputs.size() - 1) + " more files";
    return caption;
}

// What the easting and northing label says of an output CRS without grid coordinates, whose
// fields are written empty.
std::string NoGridUnit() { return "no grid"; }
// Used both as a unit label and to size the grid checkbox in the constructor, so both places
// always agree on this text.
std::string NoGridLabel() { return "Easting Northing (" + NoGridUnit() + ")"; }

} // namespace

// Replaces the shared opener. RunImport calls it only when it tests true, so an import still
// stores stations when no opener was set; it just opens no table.
void SetStationTableOpener(StationTableOpener opener) { Opener() = std::move(opener); }

TImportCoordinatesDialog::TImportCoordinatesDialog(QWidget *owner, ImportCoordinatesDialogObserver *observer,
                                                   StationFile *stationFile, Domain::EPSG::EPSG_DB *db,
                                                   const std::string &workFolder,
                                                   const StationImportParms *options, bool conversionMode)
    : DBForm(owner, db), conversion_(conversionMode), workFolder_(workFolder), stationFile_(stationFile),
      observer_(observer)
{
    // Object names let WinParmsMediator and any lookup by name find the dialog and its controls.
    setObjectName("ImportCoordinatesDialog");
    setWindowTitle("Import Stations");

    // ---- Files
    FileList = new QTreeWidget(this);
    FileList->setObjectName("FileList");
    // Columns 0, 1 and 2 are the path, the modified time and the size; FileListColumnClick and
    // ShowFileRows rely on this order.
    FileList->setHeaderLabels({"File", "Modified", "Size"});
    FileList->setRootIsDecorated(false);
    // Extended selection lets RemoveClick delete several rows at once.
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileList->header()->setSectionsClickable(true);
    // The file name takes the room left by the date and the size, so that all three columns show.
    FileList->header()->setStretchLastSection(false);
    FileList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FileList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    FileList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The menu is built once and parented to the list, so it is freed with the list. Each
    // right-click shows it at the mouse position, mapped from viewport coordinates to the screen.
    FileList->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = new QMenu(FileList);
    popup->addAction("Select All", this, [this] { SelectAllClick(); });
    popup->addAction("Remove", this, [this] { RemoveClick(); });
    connect(FileList, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->exec(FileList->viewport()->mapToGlobal(at)); });
    // A header click sorts files_ itself and rebuilds the rows, rather than sorting the tree, so
    // that GetFiles hands the run the files in the order shown.
    connect(FileList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { FileListColumnClick(column); });
    AddFilesBtn = new QPushButton("Add Files", this);
    AddFilesBtn->setObjectName("AddFilesBtn");

    // ---- Output location (conversion only)
    OutputOptionChoice = new TRadioGroup("Output", {"Rename", "New folder"}, 2, this);
    OutputOptionChoice->setObjectName("OutputOptionChoice");
    OutputFolderLabel = new QLabel("Filename modifier:", this);
    OutputFolder = new QLineEdit(this);
    OutputFolder->setObjectName("OutputFolder");
    NewFolderBtn = new QPushButton("Browse", this);
    NewFolderBtn->setObjectName("NewFolderBtn");

    // ---- Formats
    InputFileType = new TRadioGroup("Input File Format",
                                    {"Fixed width fields", "Delimited fields", "UKOOA P1/90", "SPS"}, 2, this);
    InputFileType->setObjectName("InputFileType");
    OutputFormatChoice = new TRadioGroup(
        "Output File Format", {"Space separated", "Comma separated", "Tab separated", "UKOOA P1/90", "SPS"}, 2,
        this);
    OutputFormatChoice->setObjectName("OutputFormatChoice");

    // The callback lets the output fields box ask for UpdateVisibility when one of its own choices
    // changes. The whole set is kept in outputFields_ for SetOutputFields, GetOutputFields and the
    // unit and degree helpers.
    const OutputFieldControls fields = MakeOutputFields(this, [this] { UpdateVisibility(); });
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
    OutputMask = new QCheckBox("Use input format", this);
    OutputMask->setObjectName("OutputMask");

    // ---- CRSs
    FileCoordRefSys = new QLabel("File Coord Ref Sys:", this);
    FromCRS = new QLineEdit(this);
    FromCRS->setObjectName("FromCRS");
    // The CRS fields are read-only: a code changes only through the Change buttons, Clear,
    // SetControlsFromParms or a database switch, all of which go through SetInputCRS or
    // SetOutputCRS.
    FromCRS->setReadOnly(true);
    FromCRSBtn = new QPushButton("...", this);
    FromCRSBtn->setObjectName("FromCRSBtn");
    FromCRSBtn->setToolTip("Coordinate Reference System Details");
    SelectFromCRSBtn = new QPushButton("Change", this);
    SelectFromCRSBtn->setObjectName("SelectFromCRSBtn");
    SelectFromCRSBtn->setToolTip("Select new CRS");
    NewCoordRefSys = new QLabel("New Coord Ref Sys:", this);
    ToCRS = new QLineEdit(this);
    ToCRS->setObjectName("ToCRS");
    ToCRS->setReadOnly(true);
    ToCRSBtn = new QPushButton("...", this);
    ToCRSBtn->setObjectName("ToCRSBtn");
    ToCRSBtn->setToolTip("Coordinate Reference System Details");
    SelectToCRSBtn = new QPushButton("Change", this);
    SelectToCRSBtn->setObjectName("SelectToCRSBtn");
    SelectToCRSBtn->setToolTip("Select new CRS");
    ClearToCRSButton = new QPushButton("Clear", this);
    ClearToCRSButton->setObjectName("ClearToCRSButton");
    StoredCRS = new QLabel(this);
    StoredCRS->setObjectName("StoredCRS");
    StoredCRS->setStyleSheet("font-weight: bold");

    // ---- Preview, format string, run
    RichEdit = new QPlainTextEdit(this);
    RichEdit->setObjectName("RichEdit");
    RichEdit->setReadOnly(true);
    // Fixed pitch, so that the columns of a fixed-width file line up in the preview just as a
    // Format string counts them.
    RichEdit->setFont(FixedPitchFont(0));
    RichEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    FormatLabel = new QLabel("Format:", this);
    Format = new QLineEdit(this);
    Format->setObjectName("Format");
    Format->setFont(FixedPitchFont(0));
    DelimiterLabel = new QLabel("Delimiter (^t for tab):", this);
    Delimiter = new QLineEdit(this);
    Delimiter->setObjectName("Delimiter");
    StartRecord = new QLineEdit(this);
    StartRecord->setObjectName("StartRecord");
    OkBtn = new QPushButton("Import", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Close", this);
    CancelBtn->setObjectName("CancelBtn");
    FormatBtn = new QPushButton("Format", this);
    FormatBtn->setObjectName("FormatBtn");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    // The bar runs from 0 to 100. ImportProgress, ImportStoring and ShowStage place each stage on
    // that one scale: reading, then writing at 85, then filling from 90.
    ProgressBar->setRange(0, 100);
    ProgressBar->hide();

    // ---- Layout
    auto *layout = new QGridLayout(this);
    auto *files = new QVBoxLayout;
    files->addWidget(FileList, 1);
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(AddFilesBtn);
    fileButtons->addStretch(1);
    files->addLayout(fileButtons);
    // The file list spans two grid columns of row 0, the options take column 2, and the button row
    // at the bottom spans all three columns.
    layout->addLayout(files, 0, 0, 1, 2);
    auto *optionsLayout = new QVBoxLayout;
    optionsLayout->addWidget(InputFileType);
    optionsLayout->addWidget(OutputFormatChoice);
    optionsLayout->addWidget(OutputFields);
    optionsLayout->addWidget(OutputMask);
    optionsLayout->addStretch(1);
    // The options stand beside the files, the CRSs, the preview and the format rows, so that the
    // window is no taller than the higher of its two columns: it fits a laptop's screen.
    layout->addLayout(optionsLayout, 0, 2, 4, 1);
    auto *crs = new QGridLayout;
    crs->addWidget(FileCoordRefSys, 0, 0);
    crs->addWidget(FromCRS, 0, 1);
    crs->addWidget(FromCRSBtn, 0, 2);
    crs->addWidget(SelectFromCRSBtn, 0, 3);
    crs->addWidget(NewCoordRefSys, 1, 0);
    crs->addWidget(ToCRS, 1, 1);
    crs->addWidget(ToCRSBtn, 1, 2);
    crs->addWidget(SelectToCRSBtn, 1, 3);
    crs->addWidget(ClearToCRSButton, 1, 4);
    crs->addWidget(OutputOptionChoice, 2, 0, 1, 2);
    crs->addWidget(OutputFolderLabel, 3, 0);
    crs->addWidget(OutputFolder, 3, 1, 1, 2);
    crs->addWidget(NewFolderBtn, 3, 3);
    crs->addWidget(StoredCRS, 4, 0, 1, 5);
    crs->setColumnStretch(1, 1);
    // Room for the name of a CRS such as the one below, whole.
    for (QLineEdit *edit : {FromCRS, ToCRS})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("NAD83 / California zone 3 (ftUS) (projected)") +
                              edit->fontMetrics().averageCharWidth() * 2);
    layout->addLayout(crs, 1, 0, 1, 2);
    layout->addWidget(RichEdit, 2, 0, 1, 2);
    // A grid, not a form: a form drops the row of a hidden field, which would move the rows
    // below it.
    auto *format = new QGridLayout;
    format->addWidget(FormatLabel, 0, 0);
    format->addWidget(Format, 0, 1);
    format->addWidget(DelimiterLabel, 1, 0);
    format->addWidget(Delimiter, 1, 1);
    format->addWidget(new QLabel("Start record:", this), 2, 0);
    format->addWidget(StartRecord, 2, 1);
    format->setColumnStretch(1, 1);
    layout->addLayout(format, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar, 1);
    buttons->addWidget(FormatBtn);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons, 4, 0, 1, 3);
    // This size is only a start; the WinParmsMediator built below may place and size the window
    // differently.
    resize(884, 712);
    // Tab goes down the left column, then down the options, then to the buttons.
    OrderTabsByLayout(this);

    // ---- Events
    connect(AddFilesBtn, &QPushButton::clicked, this, [this] { AddFilesBtnClick(); });
    connect(InputFileType, &TRadioGroup::ItemClicked, this, [this](int i) { InputFileTypeClick(i); });
    connect(OutputFormatChoice, &TRadioGroup::ItemClicked, this, [this](int i) { OutputFormatChoiceClick(i); });
    connect(OutputOptionChoice, &TRadioGroup::ItemClicked, this, [this](int i) { OutputOptionChoiceClick(i); });
    // The one edit serves two stored texts: whatever is typed goes to the folder text or the
    // modifier text, whichever the current output option shows. OutputOptionChoiceClick then puts
    // each text back when the user switches between the options.
    connect(OutputFolder, &QLineEdit::textChanged, this, [this](const QString &text) {
        (OutputOptionChoice->ItemIndex() == 1 ? outputFolderText_ : modifierText_) = text.toStdString();
    });
    connect(NewFolderBtn, &QPushButton::clicked, this, [this] { NewFolderBtnClick(); });
    connect(OutputMask, &QCheckBox::clicked, this, [this] { UpdateVisibility(); });
    // The details buttons are enabled only while their CRS field holds a name, so a details form
    // is never opened without a CRS.
    EnableWhileFilled(FromCRSBtn, FromCRS);
    EnableWhileFilled(ToCRSBtn, ToCRS);
    connect(FromCRSBtn, &QPushButton::clicked, this, [this] { FromCRSBtnClick(); });
    connect(ToCRSBtn, &QPushButton::clicked, this, [this] { ToCRSBtnClick(); });
    connect(SelectFromCRSBtn, &QPushButton::clicked, this, [this] { SelectFromCRSBtnClick(); });
    connect(SelectToCRSBtn, &QPushButton::clicked, this, [this] { SelectToCRSBtnClick(); });
    connect(ClearToCRSButton, &QPushButton::clicked, this, [this] { ClearToCRSButtonClick(); });
    connect(FormatBtn, &QPushButton::clicked, this, [this] { FormatBtnClick(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { RunImport(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    // ---- Construction steps
    placement_ = std::make_unique<WinParmsMediator>(this, "ImportCoordinatesDialog");
    placement_->ApplyDefaultPlacement();
    // Conversion mode renames the captions and hides the controls about stored stations. Import
    // mode hides everything about output files, because an import writes into the station file.
    if (conversion_) {
        setWindowTitle("Coordinate File Conversion");
        FileCoordRefSys->setText("Input Coord Ref Sys:");
        NewCoordRefSys->setText("Output Coord Ref Sys:");
        OkBtn->setText("Convert");
        ClearToCRSButton->hide();
        StoredCRS->hide();
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{OutputFields, OutputFormatChoice, OutputOptionChoice,
                                                           OutputFolder, OutputFolderLabel, NewFolderBtn,
                                                           OutputMask})
            w->hide();
    }
    // A control that comes and goes with a choice keeps its place while hidden, so that nothing
    // the user is about to click moves: the degree format, the output fields and "Use input
    // format" (conversion), the format string and delimiter rows, Browse and the progress bar.
    std::vector<QWidget *> kept{FormatLabel, Format, DelimiterLabel, Delimiter, ProgressBar};
    if (conversion_)
        kept.insert(kept.end(), {OutputFields, OutputMask, NewFolderBtn});
    for (QWidget *w : kept) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    // Wide enough for the longest unit label, so that a change of the output CRS does not
    // widen the column either.
    OutputGrid->setMinimumWidth(OutputGrid->sizeHint().width() -
                                OutputGrid->fontMetrics().horizontalAdvance(OutputGrid->text()) +
                                OutputGrid->fontMetrics().horizontalAdvance(Q(NoGridLabel())));
    // Without saved options the controls keep their defaults, but UpdateVisibility still runs so
    // that the visible widgets match those defaults.
    if (options)
        SetControlsFromParms(*options);
    UpdateVisibility();
}

TImportCoordinatesDialog::~TImportCoordinatesDialog() = default;

// ---- Options ------------------------------------------------------------------------------------

void TImportCoordinatesDialog::SetControlsFromParms(const StationImportParms &p)
{
    // Setting an item index here does not run the click handlers, so the output format is not
    // forced to match the input type as InputFileTypeClick would do.
    InputFileType->SetItemIndex(p.input_file_type);
    Format->setText(Q(p.format_string));
    Delimiter->setText(Q(p.delimiter));
    StartRecord->setText(QString::number(p.start_record));
    // The codes are checked against the open database: a code it lacks becomes 0 with an empty
    // field.
    SetInputCRS(p.from_crs_code);
    SetOutputCRS(p.to_crs_code);
    SetOutputFields(outputFields_, p);
    OutputFormatChoice->SetItemIndex(p.output_format);
    OutputMask->setChecked(p.use_mask_for_output);
    OutputOptionChoice->SetItemIndex(p.output_option);
    // Both texts are stored before the call below copies the one for the current option into the
    // edit. The edit's textChanged handler then writes that same text back into its own store.
    outputFolderText_ = p.output_folder;
    modifierText_ = p.file_name_modifier;
    // Any option other than 1 is shown as the filename modifier.
    OutputOptionChoiceClick(p.output_option == 1 ? 1 : 0);
}

StationImportParms TImportCoordinatesDialog::GetParmsFromControls() const
{
    StationImportParms p;
    p.input_file_type = InputFileType->ItemIndex();
    p.format_string = Format->text().toStdString();
    // "^t" in the delimiter becomes a real tab, so "^t;" is kept as a tab followed by a semicolon.
    p.delimiter = Delimiter->text().replace("^t", "\t").toStdString();
    // A start record that does not read, or that is no record, is not remembered: the next run
    // starts at the first record. A run itself reads the field strictly (RunImport).
    if (!TryFieldToInt(StartRecord->text().toStdString(), p.start_record) || p.start_record < 1)
        p.start_record = 1;
    p.from_crs_code = inputCode_;
    p.to_crs_code = outputCode_;
    GetOutputFields(outputFields_, p);
    const int format = OutputFormatChoice->ItemIndex();
    // The five output formats index OutputDelimiters: space, comma, tab, and a space for P1/90 and
    // SPS. With no format chosen, output_delimiter keeps the value StationImportParms gives it.
    if (format >= 0 && format < 5)
        p.output_delimiter = OutputDelimiters[format];
    p.output_format = format;
    p.use_mask_for_output = OutputMask->isChecked();
    p.output_option = OutputOptionChoice->ItemIndex();
    // Only the text for the current option is taken from the edit; the other field stays as
    // StationImportParms gives it.
    if (p.output_option == 1)
        p.output_folder = OutputFolder->text().toStdString();
    else
        p.file_name_modifier = OutputFolder->text().toStdString();
    return p;
}

void TImportCoordinatesDialog::HandOver()
{
    // The dialog may have no observer, in which case the options simply go nowhere.
    if (observer_)
        observer_->ImportParmsChanged(GetParmsFromControls());
}

void TImportCoordinatesDialog::ShowCRSName(QLineEdit *edit, CoordRefSys *crs)
{
    // A name longer than the field shows its beginning; the whole name is in the tip.
    const QString name = crs ? Q(crs->GetDisplayText()) : QString();
    edit->setText(name);
    edit->setCursorPosition(0);
    edit->setToolTip(name);
}

void TImportCoordinatesDialog::SetInputCRS(int code)
{
    // Code 0 or no database gives no CRS without asking the DAO. A code the DAO does not know also
    // ends as 0, so inputCode_ is never a code that fails to load.
    CoordRefSys *crs = code != 0 && m_db ? m_db->CoordRefSysDAO->GetByCode(code) : nullptr;
    inputCode_ = crs ? code : 0;
    ShowCRSName(FromCRS, crs);
    // The stored-CRS label depends on both codes, so it is refreshed whenever either one changes.
    ShowStoredCRS();
}

void TImportCoordinatesDialog::SetOutputCRS(int code)
{
    CoordRefSys *crs = code != 0 && m_db ? m_db->CoordRefSysDAO->GetByCode(code) : nullptr;
    outputCode_ = crs ? code : 0;
    ShowCRSName(ToCRS, crs);
    ShowStoredCRS();
    // Only the output CRS decides the units shown beside the output fields.
    ShowOutputUnits(crs);
}

void TImportCoordinatesDialog::ShowOutputUnits(CoordRefSys *crs)
{
    // The units the engine writes in: the output grid's, metres where the CRS has no grid.
    if (!crs) {
        // With no output CRS both unit labels are cleared, not given a default.
        SetOutputFieldUnits(outputFields_, "", "");
        return;
    }
    const std::string unit = Domain::LengthUnitLabel(Domain::ConvertedGridUnit(crs));
    // A projected CRS shows its grid unit on the easting and northing; any other shows the no-grid
    // label, while the second label always takes the converted unit.
    SetOutputFieldUnits(outputFields_, crs->IsProjected() ? unit : NoGridUnit(), unit);
}

void TImportCoordinatesDialog::DatabaseSwitched()
{
    // Codes and names are saved first, because SetInputCRS and SetOutputCRS clear both when the
    // new database lacks the code; the saved name is the only way left to say which CRS was lost.
    const int input = inputCode_, output = outputCode_;
    const std::string inputName = FromCRS->text().toStdString();
    const std::string outputName = ToCRS->text().toStdString();
    SetInputCRS(input);
    SetOutputCRS(output);
    // A CRS that was never set (code 0) is not reported; only one that was set and is now gone is.
    if (input != 0 && inputCode_ == 0)
        NoteMissingAfterSwitch("Coordinate Reference System " + inputName + " (input)");
    if (output != 0 && outputCode_ == 0)
        NoteMissingAfterSwitch("Coordinate Reference System " + outputName + " (output)");
}

void TImportCoordinatesDialog::ShowStoredCRS()
{
    // The options are shared with File Conversion, so a new CRS may come from the last conversion:
    // say plainly where the stations go.
    const QString target = outputCode_ != 0 ? ToCRS->text() : FromCRS->text();
    // Three cases: no CRS at all; an output that differs from the input, so the stations are
    // converted; or the input CRS, or an output equal to it, so they are stored as read.
    if (target.isEmpty())
        StoredCRS->setText("Stations will be stored in: no CRS chosen");
    else if (outputCode_ != 0 && outputCode_ != inputCode_)
        StoredCRS->setText("Stations will be converted and stored in: " + target);
    else
        StoredCRS->setText("Stations will be stored in: " + target + " (as in the file)");
}

// ---- Visibility and choices -----------------------------------------------------------------------

void TImportCoordinatesDialog::UpdateVisibility()
{
    const int input = InputFileType->ItemIndex();
    const int output = OutputFormatChoice->ItemIndex();
    // Only fixed-width and delimited input uses a format string; P1/90 and SPS records have
    // layouts of their own. The delimiter is shown only for delimited input.
    const bool textInput = input == ifFixedWidth || input == ifDelimited;
    Format->setVisible(textInput);
    FormatLabel->setVisible(textInput);
    Delimiter->setVisible(input == ifDelimited);
    DelimiterLabel->setVisible(input == ifDelimited);
    // "Use input format" applies only to converting fixed-width input to space-separated output.
    // When it is checked, the output fields are hidden, because the input's layout is used instead
    // of them.
    const bool maskShown = conversion_ && input == ifFixedWidth && output == 0;
    OutputMask->setVisible(maskShown);
    // Output fields apply only to the three text output formats (0 to 2), and only in conversion
    // mode.
    OutputFields->setVisible(conversion_ && output >= 0 && output <= 2 && !(maskShown && OutputMask->isChecked()));
    UpdateDegreeControls(outputFields_);
}

void TImportCoordinatesDialog::InputFileTypeClick(int index)
{
    const int output = OutputFormatChoice->ItemIndex();
    // Each input type brings an output format it can be written in: fixed width goes to space
    // separated, delimited keeps comma or tab and otherwise takes comma, and P1/90 and SPS keep
    // their own format.
    switch (index) {
    case ifFixedWidth:
        if (output != 0)
            OutputFormatChoice->SetItemIndex(0);
        break;
    case ifDelimited:
        if (output != 1 && output != 2)
            OutputFormatChoice->SetItemIndex(1);
        break;
    case ifP190: OutputFormatChoice->SetItemIndex(3); break;
    case ifSPS: OutputFormatChoice->SetItemIndex(4); break;
    default: break;
    }
    // This is recorded so that OutputFormatChoiceClick can go back to it when the user picks a
    // format the input cannot give.
    previousOutputFormat_ = OutputFormatChoice->ItemIndex();
    UpdateVisibility();
}

void TImportCoordinatesDialog::OutputFormatChoiceClick(int index)
{
    const int input = InputFileType->ItemIndex();
    // P1/90 and SPS output need input of the same type. A refused choice brings back the last
    // accepted format instead of leaving the radio group on it.
    if (index == 3 && input != ifP190) {
        Gui::InformationBox("Cannot output P1/90 format from non-P1/90 input");
        OutputFormatChoice->SetItemIndex(previousOutputFormat_);
    } else if (index == 4 && input != ifSPS) {
        Gui::InformationBox("Cannot output SPS format from non-SPS input");
        OutputFormatChoice->SetItemIndex(previousOutputFormat_);
    }
    previousOutputFormat_ = OutputFormatChoice->ItemIndex();
    UpdateVisibility();
}

void TImportCoordinatesDialog::OutputOptionChoiceClick(int index)
{
    // Only option 1 is a folder; any other index uses the text as a filename modifier.
    const bool folder = index == 1;
    OutputFolderLabel->setText(folder ? "Output folder:" : "Filename modifier:");
    const std::string kept = folder ? outputFolderText_ : modifierText_;
    OutputFolder->setText(Q(kept));
    // Browse is only for a folder and only in conversion mode; in import mode the whole output row
    // stays hidden.
    NewFolderBtn->setVisible(conversion_ && folder);
}

void TImportCoordinatesDialog::NewFolderBtnClick()
{
    QFileDialog dialog(this);
    SetupFolderDialog(&dialog, "Select Folder", OutputFolder->text().toStdString());
    if (dialog.exec() == QDialog::Accepted) {
        const std::string folder = SelectedPath(&dialog);
        // A dialog accepted without a path leaves the edit as it was.
        if (!folder.empty())
            OutputFolder->setText(Q(folder));
    }
}

// ---- Files --------------------------------------------------------------------------------------------

void TImportCoordinatesDialog::AddFilesBtnClick()
{
    QFileDialog dialog(this, "Data File");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Extensions in either case: the names of field crews' files vary.
    // An SPS delivery comes as source, receiver and relation files: the SPS filter shows all three.
    const QStringList filters = {"Space/tab delimited (*.txt *.TXT)",
                                 "Comma delimited (*.csv *.CSV)",
                                 "UKOOA P1/9x (*.p1* *.P1*)",
                                 "SPS source, receiver and relation (*.S* *.s* *.R* *.r* *.X* *.x*)",
                                 "SPS source (*.S* *.s*)",
                                 "SPS receiver (*.R* *.r*)",
                                 "All files (*)"};
    dialog.setNameFilters(filters);
    // The files of the format chosen are the ones shown: a comma delimiter shows the .csv files.
    switch (InputFileType->ItemIndex()) {
    case ifDelimited:
        // A delimiter of a comma, once spaces around it are trimmed, selects the comma filter; any
        // other delimiter selects the space/tab filter.
        dialog.selectNameFilter(filters[TrimText(Delimiter->text().toStdString()) == "," ? 1 : 0]);
        break;
    case ifP190:
        dialog.selectNameFilter(filters[2]);
        break;
    case ifSPS:
        dialog.selectNameFilter(filters[3]);
        break;
    default:
        break;
    }
    // The dialog opens where the last added file was, or else in the work folder.
    SetupOpenDialog(&dialog, lastFile_, workFolder_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<std::string> paths;
    for (const QString &file : dialog.selectedFiles())
        paths.push_back(file.toStdString());
    AddFiles(paths);
}

void TImportCoordinatesDialog::AddFiles(const std::vector<std::string> &paths)
{
    // An empty list returns before lastFile_ changes, so the next open dialog still starts where
    // it did before.
    if (paths.empty())
        return;
    // A file that holds bytes no coordinate file holds (a picture picked by mistake) is not
    // taken: the run would only read noise from it. One message names every such file.
    std::vector<std::string> refused;
    std::string firstAdded;
    {
        WaitCursor wait;
        for (const std::string &path : paths) {
            std::string extension = GetFileExtension(path);
            // The extension is lowered before comparing, and both ".zip" and "zip" are matched, so
            // the check holds whether or not GetFileExtension keeps the dot. Zip files are skipped
            // without a message.
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (extension == ".zip" || extension == "zip")
                continue;
            // The reason for refusing a file is kept with its path, so the error message can say
            // why each file was refused.
            if (const std::string why = NonTextFileReason(path); !why.empty()) {
                refused.push_back(path + "\n    " + why);
                continue;
            }
            const QFileInfo info(Q(path));
            // Size and modified time are read once when the file is added; the list and the
            // sorting use these saved values even if the file changes later.
            files_.push_back(
                {path, static_cast<std::time_t>(info.lastModified().toSecsSinceEpoch()), info.size()});
            if (firstAdded.empty())
                firstAdded = path;
        }
        // lastFile_ takes the first picked path even when that file was refused or skipped, since
        // it only sets where the next open dialog starts.
        lastFile_ = paths.front();
        ShowFileRows();
        // Only the first file actually added is previewed; if every file was refused, the old
        // preview stays.
        if (!firstAdded.empty())
            Preview(firstAdded);
    }
    // The error box comes after the wait cursor's scope has closed, so the normal cursor is back
    // while the user reads it.
    if (!refused.empty()) {
        std::string message = refused.size() == 1 ? "This file is not a text file of coordinates and is not added:"
                                                  : "These files are not text files of coordinates and are not added:";
        for (const std::string &line : refused)
            message += "\n\n" + line;
        Gui::ErrorBox(message);
    }
}

std::vector<std::string> TImportCoordinatesDialog::GetFiles() const
{
    std::vector<std::string> paths;
    // Paths come in list order, so a sort by column also decides the order in which the run
    // processes the files.
    for (const FileRow &row : files_)
        paths.push_back(row.path);
    return paths;
}

void TImportCoordinatesDialog::ShowFileRows()
{
    // The tree is rebuilt from files_ each time, so row i is always files_[i]; RemoveClick relies
    // on this.
    FileList->clear();
    for (const FileRow &row : files_) {
        auto *item = new QTreeWidgetItem(FileList);
        item->setText(0, Q(row.path));
        // The time is shown in local time as day/month/year with a two-digit year.
        item->setText(1, QDateTime::fromSecsSinceEpoch(row.modified).toString("dd/MM/yy hh:mm:ss"));
        item->setText(2, QString::number(row.size));
    }
}

void TImportCoordinatesDialog::Preview(const std::string &path)
{
    // A file that cannot be opened gives an empty preview, with no message.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::string text;
    if (in) {
        // A UTF-8 character takes at most four bytes, so this many bytes always hold at least
        // PreviewLimit characters; the text is cut to that length after decoding.
        text.resize(PreviewLimit * 4);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Shown as a run reads it: no byte-order mark, each line UTF-8 or else Windows-1252.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t start = 0; start < text.size();) {
        // A missing newline makes find return npos, so the last line ends at the end of the text.
        // Each line is decoded on its own, so one Windows-1252 line does not change how the UTF-8
        // lines are read.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        decoded += TextToUtf8(text.substr(start, end - start));
        if (end < text.size())
            decoded += '\n';
        start = end + 1;
    }
    QString shown = QString::fromStdString(decoded);
    if (shown.size() > PreviewLimit)
        shown.truncate(PreviewLimit);
    RichEdit->setPlainText(shown);
}

void TImportCoordinatesDialog::FileListColumnClick(int column)
{
    if (column < 0 || column > 2)
        return;
    // The stored direction sets the order: with 1, sizes 10 and 20 give order -1 and 10 comes
    // first; the direction is then negated, so the next click on the same column sorts in reverse.
    const int direction = sortTags_[column];
    // A stable sort keeps the earlier order among equal keys, so sorting by date and then by size
    // keeps files of equal size in date order.
    std::stable_sort(files_.begin(), files_.end(), [column, direction](const FileRow &a, const FileRow &b) {
        int order = 0;
        if (column == 0)
            order = a.path.compare(b.path);
        else if (column == 1)
            order = a.modified < b.modified ? -1 : a.modified > b.modified ? 1 : 0;
        else
            order = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
        return order * direction < 0;
    });
    sortTags_[column] = -direction;
    ShowFileRows();
}

void TImportCoordinatesDialog::RemoveClick()
{
    std::vector<int> rows;
    for (const QModelIndex &index : FileList->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    // Rows are removed from the highest index down, so each erase leaves the indices still to be
    // erased pointing at the same files.
    std::sort(rows.begin(), rows.end());
    const int lastRemoved = rows.front();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        files_.erase(files_.begin() + *it);
    ShowFileRows();
    // The row that now sits at the lowest removed index becomes current, if the list is still that
    // long.
    if (lastRemoved < FileList->topLevelItemCount())
        FileList->setCurrentItem(FileList->topLevelItem(lastRemoved));
}

void TImportCoordinatesDialog::SelectAllClick() { FileList->selectAll(); }

// ---- CRSs ----------------------------------------------------------------------------------------------

void TImportCoordinatesDialog::FromCRSBtnClick()
{
    // Details can only be shown for a CRS that is set; the button's enabled state follows the
    // field, and the code is checked here as well.
    if (inputCode_ != 0)
        ShowDBFormAt(7, this, inputCode_, 0, 0, m_db);
}

void TImportCoordinatesDialog::ToCRSBtnClick()
{
    if (outputCode_ != 0)
        ShowDBFormAt(7, this, outputCode_, 0, 0, m_db);
}

void TImportCoordinatesDialog::SelectFromCRSBtnClick()
{
    // A zero result means no CRS was chosen, and the current CRS is kept.
    if (const int code = SelectCRS("Select FROM Coordinate Reference System", 5, m_db, true))
        SetInputCRS(code);
}

void TImportCoordinatesDialog::SelectToCRSBtnClick()
{
    if (const int code = SelectCRS("Select TO Coordinate Reference System", 5, m_db, true))
        SetOutputCRS(code);
}

// Code 0 clears the field and the units and points the stored-CRS label back to the input CRS.
void TImportCoordinatesDialog::ClearToCRSButtonClick() { SetOutputCRS(0); }

void TImportCoordinatesDialog::FormatBtnClick()
{
    // Each click opens a new viewer that is not modal, owned by the dialog.
    auto *view = new TLogView(this);
    view->setWindowTitle("Data file format description");
    view->AddLine(StationFormatDescription);
    view->SetReadOnly(true);
    view->MoveToTop();
    view->resize(900, 500);
    view->show();
}

// ---- The run ----------------------------------------------------------------------------------------------

void TImportCoordinatesDialog::RunImport()
{
    // The checks run in order, and each one that fails ends the run with a message before anything
    // is read.
    if (files_.empty()) {
        Gui::WarningBox("Please select some files to process.");
        return;
    }
    // Read before anything is handed over: a start record that is no number, or no record (0 or
    // below), is refused, not taken for the first.
    int startRecord = 0;
    // Unlike GetParmsFromControls, this read refuses bad text instead of falling back to 1; the
    // checked value then replaces the fallback in the parameters.
    if (!ReadIntField(StartRecord, "Start record", 1, std::numeric_limits<int>::max(), startRecord))
        return;
    if (conversion_ && !ReadDegreeDecimals(outputFields_))
        return;
    StationImportParms parms = GetParmsFromControls();
    parms.start_record = startRecord;
    // The options are handed over before the later checks, so the observer keeps them even when
    // the run stops on a missing CRS or a bad format string.
    HandOver();
    // Without a station file an import would read every record and keep none.
    if (!conversion_ && !stationFile_) {
        Gui::ErrorBox("No station file is open: the stations cannot be imported.");
        return;
    }

    CoordRefSys *input = inputCode_ != 0 && m_db ? m_db->CoordRefSysDAO->GetByCode(inputCode_) : nullptr;
    CoordRefSys *output = outputCode_ != 0 && m_db ? m_db->CoordRefSysDAO->GetByCode(outputCode_) : nullptr;
    // An import needs only an input CRS; with no output CRS it stores the stations as read. A
    // conversion needs both.
    if (!input) {
        Gui::InformationBox("Select Input Coordinate Reference System");
        return;
    }
    if (conversion_ && !output) {
        Gui::InformationBox("Select Output Coordinate Reference System");
        return;
    }

    const std::string &format = parms.format_string;
    // Paired fields must come together: a format with E but no N is refused. X, Y and Z must all
    // be present or all absent, so "XY" counts 2 and is refused.
    if (Has(format, 'E') != Has(format, 'N')) {
        Gui::ErrorBox("Format string contains incomplete Grid coordinate specifiers");
        return;
    }
    if (Has(format, 'D') != Has(format, 'd')) {
        Gui::ErrorBox("Format string contains incomplete Geographic coordinate specifiers");
        return;
    }
    const int xyz = Has(format, 'X') + Has(format, 'Y') + Has(format, 'Z');
    if (xyz != 0 && xyz != 3) {
        Gui::ErrorBox("Format string contains incomplete Geocentric coordinate specifiers");
        return;
    }
    const int type = parms.input_file_type;
    const bool textInput = type == ifFixedWidth || type == ifDelimited;
    // A projected input read without eastings is allowed after an OK, converting from the latitude
    // and longitude fields instead. A geographic input needs latitude or X and longitude or Y;
    // these text checks do not apply to P1/90 or SPS.
    if (input->IsProjected()) {
        if (textInput && !Has(format, 'E') &&
            Gui::WarningBox("Input Coordinate Reference System is Projected but format string does not specify "
                            "Easting (E)\n\nConverting from geographical coordinates",
                            MsgButtons::OkCancel) != MsgResult::Ok)
            return;
    } else {
        const std::string refused = "Input Coordinate Reference System is Geographic but format string does not "
                                    "specify ";
        if (textInput && !Has(format, 'D') && !Has(format, 'X')) {
            Gui::ErrorBox(refused + "Degrees Latitude (D) or geocentric X coordinate");
            return;
        }
        if (textInput && !Has(format, 'd') && !Has(format, 'Y')) {
            Gui::ErrorBox(refused + "Degrees Longitude (d) or geocentric Y coordinate");
            return;
        }
        if (type == ifP190 &&
            Gui::WarningBox("P1/90 R Records will not be converted because the Input Coordinate Reference System "
                            "is Geographic\nContinue?",
                            MsgButtons::YesNo) != MsgResult::Yes)
            return;
        // SPS records hold only grid coordinates, so a geographic input CRS cannot read them.
        if (type == ifSPS) {
            Gui::ErrorBox("Input Coordinate Reference System is Geographic but SPS format specifies Grid "
                          "coordinates only");
            return;
        }
    }

    StationImportProcessParms run;
    run.parms = parms;
    run.mode = conversion_ ? 1 : 0;
    run.input_crs = input;
    run.output_crs = output;
    // A projected CRS is compared through its base CRS; any other CRS stands for itself.
    run.input_base_crs = input->GetProjectedBaseCRS() ? input->GetProjectedBaseCRS() : input;
    if (output)
        run.output_base_crs = output->GetProjectedBaseCRS() ? output->GetProjectedBaseCRS() : output;
    // A transformation is sought only when the two base CRSs differ; the same base means only a
    // projection change, which needs none.
    if (run.input_base_crs && run.output_base_crs &&
        run.input_base_crs->GetCode() != run.output_base_crs->GetCode()) {
        int offered = 0;
        run.transformation =
            ChooseTransformation(m_db, run.input_base_crs, run.output_base_crs, &run.reversed, &offered);
        // Without an operation only CRSs on one datum can be converted (through geocentric
        // coordinates); across datums the run would label unconverted values with the output
        // CRS, so it stops here. A user who was offered operations and chose none has stopped
        // the run.
        if (!run.transformation &&
            (offered > 0 || run.input_base_crs->datumCode != run.output_base_crs->datumCode)) {
            const std::string text = NoTransformationText(run.input_base_crs, run.output_base_crs, offered) +
                                     "\n\nCoordinates will not be converted.";
            if (offered > 0)
                Gui::InformationBox(text); // the user's own choice
            else
                Gui::ErrorBox(text);
            return;
        }
    }
    run.input_files = GetFiles();

    std::vector<std::string> messages;
    std::vector<Domain::StationImportFileResult> results;
    // Reset before each run, so that only a box shown during this run keeps ReportConversion from
    // repeating the result.
    runErrorShown_ = false;
    {
        // The engine lives only in this block: its messages and results are copied out before it
        // is destroyed, and only then do the log viewer and the report open.
        Domain::StationImport engine(run, m_db, stationFile_, this, this);
        // When Prepare fails, the run is skipped but its messages are still collected, so whatever
        // Prepare reported reaches the log viewer.
        if (engine.Prepare()) {
            WaitCursor wait;
            ProgressBar->setFormat("%p%");
            ProgressBar->setValue(0);
            ProgressBar->show();
            RepaintWindows();
            // The station tables that take the stored stations say how far they are.
            WorkProgressScope filling([this](int permille) { ShowStage("Filling the station table", 90 + permille / 100); });
            engine.Run();
            ProgressBar->hide();
        }
        messages = engine.GetMessages();
        results = engine.GetResults();
    }
    if (!messages.empty()) {
        // The viewer has no parent and deletes itself when closed, so it can stay open after the
        // dialog closes; logView_ only keeps the latest one.
        logView_ = new TLogView(nullptr);
        logView_->setAttribute(Qt::WA_DeleteOnClose);
        logView_->setWindowTitle(Q(RunMessagesCaption(windowTitle().toStdString(), run.input_files)));
        logView_->AddLines(messages);
        logView_->show();
    }
    if (conversion_)
        ReportConversion(results);
    // The station table shows what an import stored; a run declined or failed before storing
    // anything opens nothing.
    const bool stored = std::any_of(results.begin(), results.end(),
                                    [](const Domain::StationImportFileResult &r) { return r.written; });
    // Only an import that wrote at least one file opens the table, and only when an opener has
    // been set.
    if (!conversion_ && stored && Opener()) {
        // A large table takes a while to fill: the bar goes on until it is shown.
        ProgressBar->show();
        ShowStage("Filling the station table", 90);
        WorkProgressScope filling([this](int permille) { ShowStage("Filling the station table", 90 + permille / 100); });
        Opener()(parentWidget(), stationFile_, m_db);
        ProgressBar->hide();
    }
}

void TImportCoordinatesDialog::ShowStage(const QString &what, int percent)
{
    const QString format = what + "  %p%";
    // A call with the same caption and percent does nothing, so frequent reports do not repaint
    // the bar every time.
    if (ProgressBar->format() == format && ProgressBar->value() == percent)
        return;
    ProgressBar->setFormat(format);
    ProgressBar->setValue(percent);
    // An immediate repaint, because the event loop does not run during the work that calls this.
    ProgressBar->repaint();
}

void TImportCoordinatesDialog::ReportConversion(const std::vector<Domain::StationImportFileResult> &results)
{
    // Per file what became of every record read, in the words of the run's own summary, so that
    // converted, refused and skipped add up to the records read.
    std::string text, last;
    for (const Domain::StationImportFileResult &r : results) {
        // A result's output path is kept only when that file was written, so last ends as the path
        // of the last file written.
        text += Domain::FileSummary(r, true) + "\n";
        if (r.written)
            last = r.output;
    }
    // With no file written there is nothing to offer to open; only the summary can be shown, and
    // none is shown when the text is empty.
    if (last.empty()) {
        // A run that stopped on an error has said why in its error box; the log viewer holds the
        // summary. A second box would only repeat the reason under "Information".
        if (!text.empty() && !runErrorShown_)
            Gui::InformationBox(text);
        return;
    }
    // Enter answers No: a file opens only when the user says so, having seen the question.
    if (Gui::InformationBox(text + "\nView file now?", MsgButtons::YesNoCancel | MsgButtons::DefaultSecond) !=
        MsgResult::Yes)
        return;
    // Like the log viewer, this viewer has no parent and deletes itself when closed.
    fileView_ = new TLogView(nullptr, true, last);
    fileView_->setAttribute(Qt::WA_DeleteOnClose);
    fileView_->setWindowTitle(Q(last));
    fileView_->OpenFile(last);
    fileView_->show();
}

void TImportCoordinatesDialog::ImportProgress(int percent)
{
    // An import stores its stations after reading them: the reading takes the bar's first 80 %.
    // The bar never moves back while it reads.
    const int value = conversion_ ? percent : percent * 80 / 100;
    // A lower or equal value is ignored only while the bar shows the reading caption; after
    // ShowStage has set another caption, the next report sets the bar again.
    if (ProgressBar->format() == "%p%" && ProgressBar->value() >= value)
        return;
    ProgressBar->setFormat("%p%");
    ProgressBar->setValue(value);
    ProgressBar->repaint();
}

void TImportCoordinatesDialog::ImportStoring(const std::string &stationFile)
{
    // 85 falls between reading, which ends at 80, and filling the table, which starts at 90.
    ShowStage(Q("Writing " + stationFile), 85);
}

// A box asked during a run is answered before the run goes on, and the windows it covered are
// told so and painted again at once: the run answers no events until it ends.
int TImportCoordinatesDialog::ErrorBox(const std::string &text, int buttons)
{
    // Set before the box appears, so ReportConversion knows an error has already been shown during
    // this run.
    runErrorShown_ = true;
    const int answer = Gui::ErrorBox(text, buttons);
    RepaintAfterBox();
    return answer;
}
int TImportCoordinatesDialog::WarningBox(const std::string &text, int buttons)
{
    const int answer = Gui::WarningBox(text, buttons);
    RepaintAfterBox();
    return answer;
}
int TImportCoordinatesDialog::InformationBox(const std::string &text, int buttons)
{
    const int answer = Gui::InformationBox(text, buttons);
    RepaintAfterBox();
    return answer;
}

// ---- Closing ------------------------------------------------------------------------------------------------

void TImportCoordinatesDialog::CancelBtnClick() { close(); }

void TImportCoordinatesDialog::closeEvent(QCloseEvent *event)
{
    // closing_ makes the handover happen only once, even when a close event arrives again.
    if (!closing_) {
        closing_ = true;
        HandOver();
    }
    // A close is always accepted; the options have been handed over by then.
    event->accept();
    Release();
}

} // namespace Gui
