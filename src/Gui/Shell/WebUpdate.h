// The update check: whether the maker's server answers, the update window and the manager that
// owns it for one check. A check only tells of a newer version, shows what is new in it and
// opens its https release page in the browser; nothing is downloaded to disk, installed or run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "App/WebUpdateRules.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TLogViewFrame;

namespace Gui {
class ProgressBarMediator;
class UpdateFetcher;
} // namespace Gui

namespace App {

// The two addresses of the check: the site below which the control file lies and the server
// that the reachability request goes to ("UpdateSiteAddress", "UpdateServerAddress").
struct UpdateAddresses {
    std::string SiteAddress;
    std::string ServerAddress;
    static UpdateAddresses FromSettings();
};

} // namespace App

// Whether the update server answers a HEAD request with 200 or 302 (over verified HTTPS).
bool IsUpdateServerReachable();
bool IsUpdateServerReachable(const std::string &serverAddress, std::string *error = nullptr);

class TWebUpdateForm : public QDialog {
    Q_OBJECT
public:
    TWebUpdateForm(QWidget *owner, const std::string &programName,
                   const App::UpdateAddresses &addresses = App::UpdateAddresses::FromSettings());
    ~TWebUpdateForm() override;

    // Asks the server: reachable, then the control file; true when it announces a newer version
    // (its what's-new lines are then shown).
    bool IsNewVersionAvailable();
    void UpdateVersionDisplay();
    void ShowWhatsNew(const std::vector<std::string> &lines);
    bool IsBusy() const { return busy_; }

    // How the last check ended.
    bool ServerReached() const { return reached_; }
    // The last check was ended by Cancel or by closing the window.
    bool Cancelled() const { return cancelled_; }
    // The server answered but its control file could not be had or read (LastError says why).
    bool ControlFileFailed() const { return controlFileFailed_; }
    const std::string &LastError() const { return lastError_; }
    const std::string &ControlFileAddress() const { return controlFileAddress_; }
    const std::string &ServerAddress() const { return addresses_.ServerAddress; }
    const App::UpdateControlFile &ControlFile() const { return controlFile_; }

    QWidget *MainPanel = nullptr;
    QWidget *StatusPanel = nullptr;
    QLabel *Logo = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *CurrentVersionLabel = nullptr;
    QLabel *CurrentVersion = nullptr;
    QLabel *NewVersionStatus = nullptr;
    QLabel *NewVersion = nullptr;
    QPushButton *PerformUpdateButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QLabel *WhatsNewLabel = nullptr;
    QWidget *WhatsNewPanel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    TLogViewFrame *WhatsNew = nullptr;

public slots:
    void PerformUpdateButtonClick();
    void CancelButtonClick();
    void CloseButtonClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    App::UpdateAddresses addresses_;
    std::string controlFileAddress_;
    Gui::UpdateFetcher *fetcher_;
    std::unique_ptr<Gui::ProgressBarMediator> progress_;
    App::UpdateControlFile controlFile_;
    bool newVersionAvailable_ = false;
    bool busy_ = false;
    bool reached_ = false;
    bool cancelled_ = false;
    bool controlFileFailed_ = false;
    std::string lastError_;
};

namespace App {

// Owns the update window for one check.
class WebUpdateManager {
public:
    explicit WebUpdateManager(const std::string &programName, QWidget *owner = nullptr,
                              const UpdateAddresses &addresses = UpdateAddresses::FromSettings());
    // Frees the window; a request still in flight is aborted.
    ~WebUpdateManager();
    WebUpdateManager(const WebUpdateManager &) = delete;
    WebUpdateManager &operator=(const WebUpdateManager &) = delete;

    // The start-up check: runs when due (see StartAutomaticCheck); the state tells the caller
    // whether to store its last-check time.
    void CheckAutomatically(UpdateCheckState &state);
    // Help > Check For Updates: always checks and always answers.
    void CheckOnRequest();
    void Check(bool tellWhenNothingIsNew);

    TWebUpdateForm *Form() const { return form_.get(); }

private:
    std::unique_ptr<TWebUpdateForm> form_;
};

} // namespace App

namespace App {
class Settings;
}

// The start-up check of the main window: reads "UpdateCheckFrequency" and "LastUpdateCheck",
// checks when due (telling only of a newer version) and stores "LastUpdateCheck" when a check ran
// or none was stored yet.
void RunStartupUpdateCheck(QWidget *owner, const App::Settings &settings,
                           const App::UpdateAddresses &addresses = App::UpdateAddresses::FromSettings());
