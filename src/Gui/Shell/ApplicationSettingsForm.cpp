/*
 * Shows and edits one App::ApplicationSettings record in an options dialog.
 * TApplicationSettingsForm builds the window with its OK and Cancel buttons and places a
 * TApplicationSettingsFrame in its panel. The frame builds the rows, loads them from its private
 * copy of the record, and hides the rows that the record's Show flags turn off. OK asks the frame
 * to Validate, and the dialog closes only when that passes. The caller then checks IsAccepted and
 * reads GetApplicationSettings, which lays the field values over the stored copy.
 */
#include "Gui/Shell/ApplicationSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"

namespace Gui {
namespace {

// Each text's index, 0 to 4, is the tag it gets in the combo and so the value stored in
// UpdateCheckFrequency.
const char *const FrequencyTexts[] = {"Always", "Daily", "Weekly", "Monthly", "Never"};

// One horizontal row for the group box, with 2 pixels above and below and no side margins; the
// caller adds its widgets through layout().
QWidget *RowPanel(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 2, 0, 2);
    return w;
}

// The field name handed to ReadIntField for its messages; the label shows the same words.
const char *const ThresholdField = "Warning threshold (%)";

} // namespace

// With a parentPanel the frame becomes its child and fills it inside 20-pixel margins; without one
// it is a child of ownerForm, and the caller must place it.
TApplicationSettingsFrame::TApplicationSettingsFrame(QWidget *ownerForm,
                                                     const App::ApplicationSettings &settings,
                                                     QWidget *parentPanel)
    : QWidget(parentPanel ? parentPanel : ownerForm), settings_(settings)
{
    setObjectName("ApplicationSettingsFrame");
    if (parentPanel) {
        auto *fill = new QVBoxLayout(parentPanel);
        fill->setContentsMargins(20, 20, 20, 20);
        fill->addWidget(this);
    }
    ApplicationSettingsGroupBox = new QGroupBox(tr("Application Options"), this);
    ApplicationSettingsGroupBox->setObjectName("ApplicationSettingsGroupBox");
    auto *flow = new QVBoxLayout(ApplicationSettingsGroupBox); // rows stack; hidden rows leave no gap
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ApplicationSettingsGroupBox);

    UpdatesPanel = RowPanel(ApplicationSettingsGroupBox, "UpdatesPanel");
    UpdateCheckFrequencySelection = new QComboBox(UpdatesPanel);
    UpdateCheckFrequencySelection->setObjectName("UpdateCheckFrequencySelection");
    UpdatesPanel->layout()->addWidget(new QLabel(tr("Check for Updates:"), UpdatesPanel));
    UpdatesPanel->layout()->addWidget(UpdateCheckFrequencySelection);

    DatabasesPanel = RowPanel(ApplicationSettingsGroupBox, "DatabasesPanel");
    DatabasesPath = new QLineEdit(DatabasesPanel);
    DatabasesPath->setObjectName("DatabasesPath");
    BrowseDatabasesFolder = new QPushButton("...", DatabasesPanel);
    BrowseDatabasesFolder->setObjectName("BrowseDatabasesFolder");
    BrowseDatabasesFolder->setFixedWidth(30);
    DatabasesPanel->layout()->addWidget(new QLabel(tr("Databases Folder:"), DatabasesPanel));
    DatabasesPanel->layout()->addWidget(DatabasesPath);
    DatabasesPanel->layout()->addWidget(BrowseDatabasesFolder);

    AppDataPanel = RowPanel(ApplicationSettingsGroupBox, "AppDataPanel");
    UseAppDataPath = new QCheckBox(tr("Use AppData path for settings files"), AppDataPanel);
    UseAppDataPath->setObjectName("UseAppDataPath");
    AppDataPanel->layout()->addWidget(UseAppDataPath);

    LaunchOnStartupPanel = RowPanel(ApplicationSettingsGroupBox, "LaunchOnStartupPanel");
    RunApplicationAtWindowsStartup = new QCheckBox(tr("Run at Windows startup"), LaunchOnStartupPanel);
    RunApplicationAtWindowsStartup->setObjectName("RunApplicationAtWindowsStartup");
    LaunchOnStartupPanel->layout()->addWidget(RunApplicationAtWindowsStartup);

    DiskUsagePanel = RowPanel(ApplicationSettingsGroupBox, "DiskUsagePanel");
    DiskSpaceWarningActive = new QCheckBox(tr("Monitor hard disk usage"), DiskUsagePanel);
    DiskSpaceWarningActive->setObjectName("DiskSpaceWarningActive");
    DiskSpaceWarningThresholdLabel = new QLabel(tr("Warning threshold (%)"), DiskUsagePanel);
    DiskSpaceWarningThreshold = new QLineEdit(DiskUsagePanel);
    DiskSpaceWarningThreshold->setObjectName("DiskSpaceWarningThreshold");
    DiskUsagePanel->layout()->addWidget(DiskSpaceWarningActive);
    DiskUsagePanel->layout()->addWidget(DiskSpaceWarningThresholdLabel);
    DiskUsagePanel->layout()->addWidget(DiskSpaceWarningThreshold);

    for (QWidget *row : {UpdatesPanel, DatabasesPanel, AppDataPanel, LaunchOnStartupPanel, DiskUsagePanel})
        flow->addWidget(row);
    // The stretch below the rows keeps them at the top of the group box whatever its height.
    flow->addStretch(1);

    // 2. The frequencies, each with its value as the tag; an unknown value leaves "Always".
    frequencies_ = std::make_unique<SingleColumnComboMediator>(UpdateCheckFrequencySelection);
    frequencies_->BeginUpdate();
    // Item i carries tag i, so a stored UpdateCheckFrequency of 2 selects "Weekly".
    for (int value = 0; value < 5; ++value)
        frequencies_->AddItem(FrequencyTexts[value], value);
    frequencies_->SetItemIndex(0);
    frequencies_->EndUpdate();
    frequencies_->SelectByTag(settings_.UpdateCheckFrequency, 0);

    // 3. and 4.
    DatabasesPanel->setVisible(settings_.ShowDatabasesPanel);
    // The updates row has no such flag and always shows. Hidden rows are still filled below, and
    // DatabasesPath in particular is read back by GetApplicationSettings whether its row shows or
    // not.
    AppDataPanel->setVisible(settings_.ShowAppDataPanel);
    LaunchOnStartupPanel->setVisible(settings_.ShowLaunchOnStartupPanel);
    DiskUsagePanel->setVisible(settings_.ShowDiskUsagePanel);
    DatabasesPath->setText(QString::fromStdString(settings_.DatabasesPath));
    UseAppDataPath->setChecked(settings_.UseAppDataPath);
    RunApplicationAtWindowsStartup->setChecked(settings_.RunApplicationAtWindowsStartup);
    DiskSpaceWarningActive->setChecked(settings_.DiskSpaceWarningActive);
    DiskSpaceWarningThreshold->setText(QString::number(settings_.DiskSpaceWarningThreshold));
    // 5.
    DiskSpaceWarningActiveClick();

    // The handlers are connected only after the fields are loaded. setChecked emits no clicked
    // signal, which is why the threshold's visibility was set by the direct call just above.
    connect(BrowseDatabasesFolder, &QPushButton::clicked, this,
            &TApplicationSettingsFrame::BrowseDatabasesFolderClick);
    connect(DiskSpaceWarningActive, &QCheckBox::clicked, this,
            &TApplicationSettingsFrame::DiskSpaceWarningActiveClick);
}

// The threshold and its label show only when the disk-usage row is shown and its box is checked;
// the constructor sets the row's own visibility.
void TApplicationSettingsFrame::DiskSpaceWarningActiveClick()
{
    const bool shown = settings_.ShowDiskUsagePanel && DiskSpaceWarningActive->isChecked();
    DiskSpaceWarningThreshold->setVisible(shown);
    DiskSpaceWarningThresholdLabel->setVisible(shown);
}

// The folder dialog opens at the current text; a cancelled dialog or an empty selection leaves the
// field as it was.
void TApplicationSettingsFrame::BrowseDatabasesFolderClick()
{
    QFileDialog dialog(this);
    SetupFolderDialog(&dialog, "Select Databases Folder", DatabasesPath->text().toStdString());
    if (dialog.exec() == QDialog::Accepted && !SelectedPath(&dialog).empty())
        DatabasesPath->setText(QString::fromStdString(SelectedPath(&dialog)));
}

// Checks the databases folder first, then the threshold, and stops at the first failure after
// showing its message; true lets OK close the dialog. Rows hidden by the record are not checked.
bool TApplicationSettingsFrame::Validate()
{
    if (settings_.ShowDatabasesPanel) {
        // A path that is blank after trimming, or one that names no existing directory, is refused
        // before anything is written or opened.
        const std::string path = TrimText(DatabasesPath->text().toStdString());
        if (path.empty() || !QFileInfo(QString::fromStdString(path)).isDir()) {
            ErrorBox("Unable to find database directory:\n\n" + path);
            return false;
        }
        // The user database is made and written below the folder: one that cannot be written
        // would leave the next start without it.
        std::string reason;
        if (!Domain::EPSG::CheckDatabasesFolder(path, reason)) {
            ErrorBox("Unable to write to database directory:\n\n" + path + "\n\n" + reason);
            return false;
        }
        // A new folder is said with what it holds, before it is taken: the databases are opened
        // at start-up only.
        if (GetResolvedPath(path) != GetResolvedPath(TrimText(settings_.DatabasesPath))) {
            bool hasReference = false;
            const std::string holds = Domain::EPSG::DescribeDatabasesFolder(path, hasReference);
            // A reference database that is there but does not open (damaged, unreadable) would
            // end the next start: such a folder is refused, and the one stored before stays.
            std::string referencePath, openError;
            if (hasReference &&
                !Domain::EPSG::OpenReferenceDatabase(path, referencePath, openError)) {
                ErrorBox("Unable to open the reference database of the databases folder:\n\n" +
                         path + "\n\n" + openError);
                DatabasesPath->setFocus();
                return false;
            }
            const std::string text = "The databases folder takes effect at the next start of the program:\n\n" +
                                     path + "\n\n" + holds + "\n\nTake this folder?";
            // The same question comes as information when the folder holds a reference database
            // and as a warning when it does not; only OK takes the folder.
            const int answer = hasReference ? InformationBox(text, MsgButtons::OkCancel)
                                            : WarningBox(text, MsgButtons::OkCancel);
            if (answer != MsgResult::Ok) {
                DatabasesPath->setFocus();
                return false;
            }
        }
    }
    if (settings_.ShowDiskUsagePanel && DiskSpaceWarningActive->isChecked()) {
        // A threshold of 100 or more, however large, is refused as too large in the window's own
        // words; any other text that is no whole number from 0 to 99 names the field and range.
        int threshold = 0;
        // For example, "150" reads as 150 and is refused here with the special message. "-5" reads
        // and passes this test, then ReadIntField below refuses it for its 0 to 99 range; text
        // that is no number also falls through to ReadIntField.
        const FieldReading reading = ReadFieldInt(DiskSpaceWarningThreshold->text().toStdString(), threshold);
        if (reading == FieldReading::TooLarge || (reading == FieldReading::Read && threshold >= 100))
            return RefuseFieldWithMessage(DiskSpaceWarningThreshold,
                                          "Please enter a disk warning threshold less than 100%");
        if (!ReadIntField(DiskSpaceWarningThreshold, ThresholdField, 0, 99, threshold))
            return false;
    }
    return true;
}

App::ApplicationSettings TApplicationSettingsFrame::GetApplicationSettings() const
{
    // Starting from the stored copy keeps every value whose row is hidden, and every field the
    // form does not show, as it was.
    App::ApplicationSettings s = settings_;
    s.DatabasesPath = TrimText(DatabasesPath->text().toStdString());
    // The selected item's tag, 0 to 4, as added in the constructor.
    s.UpdateCheckFrequency = frequencies_->GetSelectedTag();
    if (settings_.ShowAppDataPanel)
        s.UseAppDataPath = UseAppDataPath->isChecked();
    if (settings_.ShowLaunchOnStartupPanel)
        s.RunApplicationAtWindowsStartup = RunApplicationAtWindowsStartup->isChecked();
    if (settings_.ShowDiskUsagePanel) {
        s.DiskSpaceWarningActive = DiskSpaceWarningActive->isChecked();
        // An unchecked row is not validated: a text that is no number keeps the value it had.
        int threshold = 0;
        if (TryFieldToInt(DiskSpaceWarningThreshold->text().toStdString(), threshold))
            s.DiskSpaceWarningThreshold = threshold;
    }
    return s;
}

// ---- TApplicationSettingsForm ---------------------------------------------------------------------

TApplicationSettingsForm::TApplicationSettingsForm(QWidget *owner, const App::ApplicationSettings &settings)
    : QDialog(owner)
{
    setObjectName("ApplicationSettingsForm");
    setWindowTitle(tr("Options"));
    // Every child inherits this 11-pixel Tahoma font unless it sets its own.
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    resize(684, 327);
    ApplicationSettingsPanel = new QWidget(this);
    ApplicationSettingsPanel->setObjectName("ApplicationSettingsPanel");
    ButtonsPanel = new QWidget(this);
    ButtonsPanel->setObjectName("ButtonsPanel");
    OKBtn = new QPushButton(tr("OK"), ButtonsPanel);
    OKBtn->setObjectName("OKBtn");
    // As the default button, OK is pressed by Enter in the dialog.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), ButtonsPanel);
    CancelBtn->setObjectName("CancelBtn");
    auto *b = new QHBoxLayout(ButtonsPanel);
    b->addStretch(1);
    b->addWidget(OKBtn);
    b->addWidget(CancelBtn);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    // The settings panel takes all spare height, keeping the buttons along the bottom edge.
    main->addWidget(ApplicationSettingsPanel, 1);
    main->addWidget(ButtonsPanel);
    // Made last, once ApplicationSettingsPanel exists: the frame installs that panel's layout and
    // fills it.
    Frame = new TApplicationSettingsFrame(this, settings, ApplicationSettingsPanel);
    connect(OKBtn, &QPushButton::clicked, this, &TApplicationSettingsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TApplicationSettingsForm::CancelBtnClick);
}

void TApplicationSettingsForm::OKBtnClick()
{
    // Accepted is set before validating. If Validate fails, the dialog stays open, and any later
    // way out through reject sets it back to false.
    Accepted = true;
    if (Frame->Validate())
        accept();
}

void TApplicationSettingsForm::CancelBtnClick()
{
    reject();
}

// Both Cancel and Escape end here, so IsAccepted reports false for these rejections.
void TApplicationSettingsForm::reject()
{
    Accepted = false;
    QDialog::reject();
}

// Can be read after the dialog closes; it reflects the fields whether or not the dialog was
// accepted.
App::ApplicationSettings TApplicationSettingsForm::GetApplicationSettings() const
{
    return Frame->GetApplicationSettings();
}

} // namespace Gui
