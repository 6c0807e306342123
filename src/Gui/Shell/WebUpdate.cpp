/*
 * Implements the update window and the manager that drives it. IsNewVersionAvailable asks the
 * server with a HEAD, then fetches and parses the control file, and records outcome flags. Check
 * reads those flags to choose what to tell the user. Cancel, close, reject and the destructor all
 * abort the fetcher's request. RunStartupUpdateCheck loads the last-check state from settings,
 * lets StartAutomaticCheck decide whether to check, and stores the time back only when the state
 * asks for it.
 */
#include "Gui/Shell/WebUpdate.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "App/Settings.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/LogViewFrame.h"
#include "Gui/Shell/ProgressBarMediator.h"
#include "Gui/Shell/UpdateFetch.h"
#include "Utils/DateTime.h"
#include "Utils/Systemutils.h"
#include "Utils/Versioninfoutils.h"

namespace {
QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}
} // namespace

App::UpdateAddresses App::UpdateAddresses::FromSettings()
{
    const App::Settings settings;
    // The addresses are read from settings on each call; nothing is cached.
    return {settings.GetUpdateSiteAddress(), settings.GetUpdateServerAddress()};
}

namespace {

bool ServerAnswers(Gui::UpdateFetcher &fetcher, const std::string &serverAddress, std::string *error)
{
    const Gui::FetchResult r = fetcher.Head(Q(serverAddress));
    // Only 200 or 302 counts as reachable. A 301 passes the fetcher's HEAD check but fails here,
    // and with no fetch error the message becomes "the server answered 301".
    const bool reachable = r.ok && (r.status == 200 || r.status == 302);
    // `error` may be null when the caller only wants the yes or no.
    if (!reachable && error)
        *error = r.error.isEmpty() ? "the server answered " + std::to_string(r.status)
                                   : r.error.toStdString();
    return reachable;
}

} // namespace

bool IsUpdateServerReachable(const std::string &serverAddress, std::string *error)
{
    // Uses its own fetcher, so the update window's Cancel cannot end this request.
    Gui::UpdateFetcher fetcher;
    return ServerAnswers(fetcher, serverAddress, error);
}

bool IsUpdateServerReachable()
{
    return IsUpdateServerReachable(App::UpdateAddresses::FromSettings().ServerAddress);
}

// ---- TWebUpdateForm -------------------------------------------------------------------------------

TWebUpdateForm::TWebUpdateForm(QWidget *owner, const std::string &programName,
                               const App::UpdateAddresses &addresses)
    : QDialog(owner), addresses_(addresses), fetcher_(new Gui::UpdateFetcher(this))
{
    setObjectName("WebUpdateForm");
    setWindowTitle("ZELQ Web Update");
    resize(899, 569);
    PlaceFormOverMainForm(this, 0, 0);

    MainPanel = new QWidget(this);
    MainPanel->setObjectName("MainPanel");
    StatusPanel = new QWidget(MainPanel);
    StatusPanel->setObjectName("StatusPanel");
    StatusPanel->setFixedHeight(217);
    Logo = new QLabel(StatusPanel);
    Logo->setObjectName("Logo");
    Logo->setFixedSize(300, 50);
    Logo->setAlignment(Qt::AlignCenter);
    Logo->setText("<b>ZELQ</b>");
    ProductName = new QLabel(StatusPanel);
    ProductName->setObjectName("ProductName");
    CurrentVersionLabel = new QLabel(tr("Current Version:"), StatusPanel);
    CurrentVersionLabel->setObjectName("CurrentVersionLabel");
    CurrentVersion = new QLabel(StatusPanel);
    CurrentVersion->setObjectName("CurrentVersion");
    NewVersionStatus = new QLabel(StatusPanel);
    NewVersionStatus->setObjectName("NewVersionStatus");
    NewVersion = new QLabel(StatusPanel);
    NewVersion->setObjectName("NewVersion");
    PerformUpdateButton = new QPushButton(tr("Update"), StatusPanel);
    PerformUpdateButton->setObjectName("PerformUpdateButton");
    PerformUpdateButton->setToolTip(tr("Opens the release page in the browser"));
    CancelButton = new QPushButton(tr("Cancel"), StatusPanel);
    CancelButton->setObjectName("CancelButton");
    CloseButton = new QPushButton(tr("Close"), StatusPanel);
    CloseButton->setObjectName("CloseButton");
    WhatsNewLabel = new QLabel(tr("What's New:"), StatusPanel);
    WhatsNewLabel->setObjectName("WhatsNewLabel");
    auto *grid = new QGridLayout(StatusPanel);
    grid->addWidget(Logo, 0, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(ProductName, 1, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(CurrentVersionLabel, 2, 0);
    grid->addWidget(CurrentVersion, 2, 1);
    grid->addWidget(NewVersionStatus, 3, 0);
    grid->addWidget(NewVersion, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PerformUpdateButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(CloseButton);
    grid->addLayout(buttons, 2, 2, 2, 1);
    grid->addWidget(WhatsNewLabel, 4, 0);

    WhatsNewPanel = new QWidget(MainPanel);
    WhatsNewPanel->setObjectName("WhatsNewPanel");
    auto *wl = new QVBoxLayout(WhatsNewPanel);
    wl->setContentsMargins(54, 0, 54, 20);
    auto *ml = new QVBoxLayout(MainPanel);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(StatusPanel);
    ml->addWidget(WhatsNewPanel, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(MainPanel, 1);
    main->addWidget(ProgressBar);
    main->addWidget(StatusBar);

    // The control file address is worked out once, from the site address and the program name.
    controlFileAddress_ = App::UpdateControlFileAddress(addresses_.SiteAddress, programName);
    ProductName->setText(Q(programName));
    CurrentVersion->setText(Q(GetProgramVersion()));
    // Cancel stays disabled except while IsNewVersionAvailable runs a check.
    CancelButton->setEnabled(false);

    WhatsNew = new TLogViewFrame(this, WhatsNewPanel, std::string(), std::string());
    WhatsNew->SetWordWrap(true);

    connect(PerformUpdateButton, &QPushButton::clicked, this, &TWebUpdateForm::PerformUpdateButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TWebUpdateForm::CancelButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TWebUpdateForm::CloseButtonClick);
    progress_ = std::make_unique<Gui::ProgressBarMediator>(ProgressBar);
    connect(fetcher_, &Gui::UpdateFetcher::Progress, this, [this](qint64 received, qint64 total) {
        // Progress moves only when the total is known. Example: 512 of 2048 bytes sets 25 percent.
        if (total > 0)
            progress_->SetPosition(static_cast<int>(received * 100 / total));
    });

    // Until a check succeeds, the window shows that no new version is available and keeps Update
    // disabled.
    UpdateVersionDisplay();
}

TWebUpdateForm::~TWebUpdateForm()
{
    // Ends a request still waiting in the local loop, so it does not return into a window being
    // destroyed.
    fetcher_->Abort();
}

bool TWebUpdateForm::IsNewVersionAvailable()
{
    // Every outcome is reset, so ServerReached, ControlFileFailed, Cancelled and LastError
    // describe only this check.
    newVersionAvailable_ = false;
    reached_ = false;
    cancelled_ = false;
    controlFileFailed_ = false;
    lastError_.clear();
    controlFile_ = App::UpdateControlFile();
    busy_ = true;
    CancelButton->setEnabled(true);
    progress_->Reset();
    StatusBar->showMessage(tr("Checking for a new version ..."));
    // The window is shown while the server is asked, modal so nothing else runs meanwhile, and
    // its Cancel (or its close) ends the request at once.
    const bool shownForCheck = !isVisible();
    // An already visible window is left as it is. Only a window shown here is hidden again
    // afterwards.
    if (shownForCheck) {
        setWindowModality(Qt::ApplicationModal);
        show();
    }

    std::string error;
    // The control file is fetched only once the server has answered. When ServerReached is false,
    // the HEAD failed and LastError holds its reason.
    if (ServerAnswers(*fetcher_, addresses_.ServerAddress, &error)) {
        reached_ = true;
        const Gui::FetchResult r = fetcher_->Get(Q(controlFileAddress_), App::MaxControlFileSize);
        App::UpdateControlFile file;
        if (!r.ok) {
            controlFileFailed_ = true;
            lastError_ = r.error.toStdString();
        } else if (!App::ParseUpdateControlFile(r.body.toStdString(), file, error)) {
            controlFileFailed_ = true;
            lastError_ = error;
        } else {
            controlFile_ = file;
            newVersionAvailable_ = App::IsNewerVersion(file.Version, GetProgramVersion());
        }
    } else {
        lastError_ = error;
    }

    // Read after both requests, so an abort of either one marks the check as cancelled.
    cancelled_ = fetcher_->WasAborted();
    busy_ = false;
    CancelButton->setEnabled(false);
    progress_->Complete();
    StatusBar->clearMessage();
    if (shownForCheck)
        hide();
    UpdateVersionDisplay();
    // The "What's New" lines are loaded only for a newer version; otherwise the panel keeps its
    // earlier contents.
    if (newVersionAvailable_)
        ShowWhatsNew(controlFile_.WhatsNew);
    return newVersionAvailable_;
}

void TWebUpdateForm::UpdateVersionDisplay()
{
    if (newVersionAvailable_) {
        NewVersionStatus->setText(tr("A new version is available:"));
        NewVersion->setText(Q(FormatVersionText(controlFile_.Version)));
        // Update is enabled only when the control file names a release page that
        // App::IsHttpsAddress accepts.
        PerformUpdateButton->setEnabled(App::IsHttpsAddress(controlFile_.ReleasePage));
    } else {
        NewVersionStatus->setText(tr("No new version is available"));
        NewVersion->clear();
        PerformUpdateButton->setEnabled(false);
    }
}

void TWebUpdateForm::ShowWhatsNew(const std::vector<std::string> &lines)
{
    WhatsNew->Clear();
    for (const std::string &line : App::WhatsNewLinesToShow(lines, GetProgramVersion()))
        WhatsNew->AddLine(line);
    WhatsNew->MoveToTop();
}

void TWebUpdateForm::PerformUpdateButtonClick()
{
    // The release page is read from the control file: only an https page is ever opened.
    if (newVersionAvailable_ && App::IsHttpsAddress(controlFile_.ReleasePage))
        ShellOpen(controlFile_.ReleasePage, "");
}

void TWebUpdateForm::CancelButtonClick()
{
    // Cancel does nothing between checks.
    if (busy_)
        fetcher_->Abort(); // only the request in flight: a later check starts afresh
}

void TWebUpdateForm::CloseButtonClick()
{
    close();
}

void TWebUpdateForm::closeEvent(QCloseEvent *event)
{
    // Closing and rejecting, including Escape, both end a request in flight before the dialog
    // handles the event.
    fetcher_->Abort();
    QDialog::closeEvent(event);
}

void TWebUpdateForm::reject()
{
    fetcher_->Abort();
    QDialog::reject();
}

// ---- App::WebUpdateManager ------------------------------------------------------------------------

namespace App {

WebUpdateManager::WebUpdateManager(const std::string &programName, QWidget *owner,
                                   const UpdateAddresses &addresses)
    : form_(std::make_unique<TWebUpdateForm>(owner, programName, addresses))
{
}

WebUpdateManager::~WebUpdateManager() = default; // the window aborts what is in flight

void WebUpdateManager::CheckAutomatically(UpdateCheckState &state)
{
    // StartAutomaticCheck decides from the stored state and the current time. It may also set
    // StoreLastCheck for the caller to save.
    if (StartAutomaticCheck(state, NowDateTime()))
        Check(false);
}

void WebUpdateManager::CheckOnRequest()
{
    Check(true);
}

// Automatic checks speak only about a new version. A check made on request also explains a failure
// or says that nothing is new.
void WebUpdateManager::Check(bool tellWhenNothingIsNew)
{
    if (form_->IsNewVersionAvailable()) {
        // Yes opens the window modally, with the version and "What's New" already filled in by the
        // check.
        if (InformationBox("There is a new version available, would you like to see what's new?",
                           Gui::MsgButtons::YesNo) == Gui::MsgResult::Yes)
            form_->exec();
        return;
    }
    // A cancelled check stays silent, even when the user asked for it.
    if (!tellWhenNothingIsNew || form_->Cancelled())
        return;
    // The messages follow the order in which the check fails: the server first, then the control
    // file.
    if (!form_->ServerReached()) {
        WarningBox("Unable to reach the update server:\n\n" + form_->ServerAddress() + "\n\n" +
                   form_->LastError());
    } else if (form_->ControlFileFailed()) {
        WarningBox("Unable to read the update information:\n\n" + form_->ControlFileAddress() +
                   "\n\n" + form_->LastError());
    } else {
        InformationBox("There are no updates available at the moment.");
    }
}

} // namespace App

void RunStartupUpdateCheck(QWidget *owner, const App::Settings &settings,
                           const App::UpdateAddresses &addresses)
{
    App::UpdateCheckState state;
    state.Frequency = settings.GetUpdateCheckFrequency();
    state.LastCheckStored = settings.HasLastUpdateCheck();
    state.LastCheck = settings.GetLastUpdateCheck();
    {
        // The manager and its window are destroyed at the closing brace, before the last-check
        // time is stored.
        App::WebUpdateManager manager(GetProgramName(), owner, addresses);
        manager.CheckAutomatically(state);
    }
    // The time is written back only when StartAutomaticCheck asked for it.
    if (state.StoreLastCheck)
        settings.SetLastUpdateCheck(state.LastCheck);
}
