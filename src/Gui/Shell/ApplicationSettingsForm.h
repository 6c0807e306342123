// The options dialog: how often to look for a newer version, the databases folder and, where
// the caller asks for them, three further options. The dialog only edits the record; the
// caller reads and writes the settings.
#pragma once

#include <memory>

#include <QDialog>
#include <QWidget>

#include "App/ApplicationConstants.h"
#include "Gui/Shell/ListMediators.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Gui {

// Builds and checks the option rows. It keeps its own copy of the record given, and the Show flags
// in that copy decide which rows appear and which are checked or read back.
class TApplicationSettingsFrame : public QWidget {
    Q_OBJECT
public:
    TApplicationSettingsFrame(QWidget *ownerForm, const App::ApplicationSettings &settings,
                              QWidget *parentPanel);

    // Shows its own error or question boxes and returns false to keep the dialog open.
    bool Validate();
    App::ApplicationSettings GetApplicationSettings() const;

    QGroupBox *ApplicationSettingsGroupBox = nullptr;
    QWidget *UpdatesPanel = nullptr;
    QComboBox *UpdateCheckFrequencySelection = nullptr;
    QWidget *DatabasesPanel = nullptr;
    QLineEdit *DatabasesPath = nullptr;
    QPushButton *BrowseDatabasesFolder = nullptr;
    QWidget *AppDataPanel = nullptr;
    QCheckBox *UseAppDataPath = nullptr;
    QWidget *LaunchOnStartupPanel = nullptr;
    QCheckBox *RunApplicationAtWindowsStartup = nullptr;
    QWidget *DiskUsagePanel = nullptr;
    QCheckBox *DiskSpaceWarningActive = nullptr;
    QLabel *DiskSpaceWarningThresholdLabel = nullptr;
    QLineEdit *DiskSpaceWarningThreshold = nullptr;

public slots:
    void BrowseDatabasesFolderClick();
    void DiskSpaceWarningActiveClick();

private:
    // The record as given, never written by the frame; GetApplicationSettings starts from it.
    App::ApplicationSettings settings_;
    // Fills UpdateCheckFrequencySelection and maps its items to frequency tags.
    std::unique_ptr<SingleColumnComboMediator> frequencies_;
};

// Hosts the frame with OK and Cancel; OK closes it only when the frame validates.
class TApplicationSettingsForm : public QDialog {
    Q_OBJECT
public:
    TApplicationSettingsForm(QWidget *owner, const App::ApplicationSettings &settings);

    bool IsAccepted() const { return Accepted; }
    App::ApplicationSettings GetApplicationSettings() const;

    QWidget *ApplicationSettingsPanel = nullptr;
    QWidget *ButtonsPanel = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    TApplicationSettingsFrame *Frame = nullptr;

public slots:
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void reject() override;

private:
    // True only after OK was pressed and no rejection followed.
    bool Accepted = false;
};

} // namespace Gui
