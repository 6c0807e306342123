/*
 * Tests the web update check end to end against a real TLS server on loopback. TestUpdateServer
 * listens on localhost with a certificate pair from the test data, records each request line and
 * answers according to its mode. The fixture trusts the test CA and sets the fetch timeout before
 * each test, and restores both afterwards. Each test builds a manager or form against the server's
 * addresses and queues the answer for the next message box. It then runs a check and inspects the
 * form, the recorded message box and the server's request log. The server answers from the same
 * event loop the check waits in, so a waiting check must keep that loop running for any reply to
 * arrive.
 */
#include "Gui/Shell/WebUpdate.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include "Gui/Shell/LogTextCore.h"
#include <QTimer>

#include "Gui/MessageBoxes.h"
#include "Gui/Shell/LogViewFrame.h"
#include "Gui/Shell/UpdateFetch.h"
#include "Utils/DateTime.h"
#include "Utils/UiHooks.h"
#include "Utils/Versioninfoutils.h"
#include "ShellTest.h"
#include "support/TestSupport.h"

namespace {

// Reads a whole file from the test data's tls folder. The certificate name a test passes picks the
// matching .pem and .key pair, and ca.pem is the CA that SetUp adds as trusted.
QByteArray ReadData(const std::string &name)
{
    QFile f(QString::fromStdString((TestSupport::DataDir() / "tls" / name).string()));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// An HTTPS server on loopback that answers as a test asks: the reachability request with 200,
// the control file with `body` (or 404 with it), or nothing at all.
class TestUpdateServer : public QObject {
public:
    // Serve answers every request. NotFound answers 404 only for the control file (a path
    // containing ".inf") and 200 otherwise, so a reachability probe still succeeds. Silent records
    // the request line and never writes, so the client waits until its timeout or a cancel.
    enum Mode { Serve, NotFound, Silent };

    TestUpdateServer(const std::string &certificate, Mode mode, QByteArray body)
        : mode_(mode), body_(std::move(body))
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(ReadData(certificate + ".pem")));
        tls.setPrivateKey(QSslKey(ReadData(certificate + ".key"), QSsl::Rsa));
        // No certificate is asked of clients; only the server proves its identity.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        // Drains every queued connection each time the signal fires, since several may be pending
        // before the slot runs.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                Accept(static_cast<QSslSocket *>(socket));
        });
        // With no port given, Qt picks a free one; Address reads it back through serverPort.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    }

    // The URL always carries the bound port. The host argument only changes the name written into
    // it, and the server still listens on loopback only.
    QString Address(const char *host = "localhost") const
    {
        return QString("https://%1:%2").arg(host).arg(server_.serverPort());
    }
    App::UpdateAddresses Addresses(const char *host = "localhost") const
    {
        // Site and server addresses both point at this one server, so the reachability probe and
        // the control file fetch land in the same request log.
        return {Address(host).toStdString(), Address(host).toStdString()};
    }
    // Request lines in order of arrival, for example "GET /media/software/kelvarin/Kelvarin.inf
    // HTTP/1.1". Tests read it to tell whether a fetch reached the server at all.
    QStringList requests;

private:
    void Accept(QSslSocket *socket)
    {
        // The buffer is shared by copies of the lambda and lives as long as the connection. It
        // gathers bytes across readyRead signals until the headers are complete.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // A request counts as complete once the blank line after its headers has arrived;
            // until then partial reads just accumulate.
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
            requests << QString::fromLatin1(line);
            // Cleared so a following request on the same kept-alive connection is parsed from its
            // own start.
            buffer->clear();
            if (mode_ == Silent)
                return;
            const bool head = line.startsWith("HEAD ");
            const bool control = line.contains(".inf");
            // Example: in NotFound mode, "GET /media/software/kelvarin/Kelvarin.inf HTTP/1.1" gets
            // 404 with body_ still attached, while a HEAD for the site gets 200 with body "ok".
            const int status = control && mode_ == NotFound ? 404 : 200;
            const QByteArray body = control ? body_ : QByteArray("ok");
            // Content-Length always gives the body's size, even for HEAD, where the body itself is
            // left off as HTTP permits. For example, "ok" yields Content-Length: 2.
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) +
                               (status == 200 ? " OK" : " Not Found") +
                               "\r\nContent-Type: text/plain\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n";
            if (!head)
                reply += body;
            socket->write(reply);
        });
        // The socket deletes itself on disconnect, and its connections, together with the captured
        // buffer, go with it.
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer server_;
    Mode mode_;
    QByteArray body_;
};

// Announces version 99.01 with a release page, plus What's new entries for 99.01 and for the
// running version. The first test expects only the 99.01 entry to be shown.
const QByteArray NewerControlFile = "[Update]\r\nVersion=99.01\r\n"
                                    "ReleasePage=https://www.zelq.example/kelvarin/99.01\r\n"
                                    "[WhatsNew]\r\nVersion: 99.01\r\nFaster imports.\r\n"
                                    "Version: " + QByteArray::fromStdString(GetProgramVersion()) +
                                    "\r\nFirst release.\r\n";

// How long a request waits for the server: a server that answers gets the time a busy machine may
// take for the handshake and the reply (the server runs in the test's own event loop); one that
// is meant to stay silent is given up on soon.
constexpr int AnsweringServerTimeout = 60000;
// Kept short so the cases that wait on a silent server do not slow the run.
constexpr int SilentServerTimeout = 1500;

class WebUpdateTest : public ::testing::Test {
protected:
    // Ensures an application object exists before any widget is made. It trusts the test CA so the
    // "localhost" certificate verifies, and clears any answer left queued for a message box.
    void SetUp() override
    {
        GuiTest::EnsureApplication();
        Gui::UpdateFetcher::SetExtraTrustedCertificatesForTests({QSslCertificate(ReadData("ca.pem"))});
        Gui::UpdateFetcher::SetTimeout(AnsweringServerTimeout);
        Gui::ClearNextMessageBoxAnswer();
    }
    // Undoes SetUp's trust and timeout so later tests do not inherit them.
    void TearDown() override
    {
        Gui::UpdateFetcher::SetExtraTrustedCertificatesForTests({});
        Gui::UpdateFetcher::SetTimeout(0);
        Gui::ClearNextMessageBoxAnswer();
    }
};

TEST_F(WebUpdateTest, ANewerVersionAsksAndShowsWhatsNew)
{
    TestUpdateServer server("localhost", TestUpdateServer::Serve, NewerControlFile);
    EXPECT_TRUE(IsUpdateServerReachable(server.Address().toStdString()));

    App::WebUpdateManager manager("Kelvarin", nullptr, server.Addresses());
    TWebUpdateForm *form = manager.Form();
    EXPECT_EQ(form->windowTitle(), "ZELQ Web Update");
    EXPECT_EQ(form->ControlFileAddress(),
              server.Address().toStdString() + "/media/software/kelvarin/Kelvarin.inf");
    // Set only if the window really came up; if it never does, the EXPECT below fails.
    bool shown = false;
    // The window is modal while it checks too: the step waits for the check to end.
    ShellTest::WhenModal([form](QWidget *w) { return w == form && !form->IsBusy(); },
                                [&shown, form](QWidget *w) {
        shown = w == form;
        EXPECT_EQ(form->NewVersionStatus->text(), "A new version is available:");
        EXPECT_EQ(form->NewVersion->text(), "99.01");
        EXPECT_TRUE(form->PerformUpdateButton->isEnabled());
        EXPECT_EQ(form->WhatsNew->Log->toPlainText(), "Version: 99.01\nFaster imports.");
        QTest::mouseClick(form->CloseButton, Qt::LeftButton);
    });
    // Queued before the check so its question box returns Yes without a user; Yes is what leads to
    // the window being shown.
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Yes);
    manager.CheckOnRequest();
    EXPECT_EQ(Gui::LastMessageBox().text, "There is a new version available, would you like to see what's new?");
    EXPECT_TRUE(shown);
    // The control file path is built from the product name given to the manager.
    EXPECT_TRUE(server.requests.contains("GET /media/software/kelvarin/Kelvarin.inf HTTP/1.1"));

    // "Update" opens the https release page; nothing is downloaded.
    std::string opened;
    // Captures the path instead of launching anything; true is returned as the opener's result.
    Utils::SetShellOpenHook([&opened](const std::string &path) {
        opened = path;
        return true;
    });
    QTest::mouseClick(form->PerformUpdateButton, Qt::LeftButton);
    // Restored so the normal opener is used again.
    Utils::SetShellOpenHook(nullptr);
    EXPECT_EQ(opened, "https://www.zelq.example/kelvarin/99.01");
}

TEST_F(WebUpdateTest, TheSameVersionOnRequestSaysSo)
{
    // Uses bare \n line endings where NewerControlFile uses \r\n, so both forms must be accepted.
    const QByteArray same = "[Update]\nVersion=" + QByteArray::fromStdString(GetProgramVersion()) + "\n";
    TestUpdateServer server("localhost", TestUpdateServer::Serve, same);
    App::WebUpdateManager manager("Kelvarin", nullptr, server.Addresses());
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    manager.CheckOnRequest();
    EXPECT_EQ(Gui::LastMessageBox().text, "There are no updates available at the moment.");
    EXPECT_EQ(manager.Form()->NewVersionStatus->text(), "No new version is available");
    EXPECT_FALSE(manager.Form()->PerformUpdateButton->isEnabled());

    // Automatically nothing is shown when there is nothing new.
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    // After an automatic check that finds nothing new, the test expects StoreLastCheck to be true
    // so the time gets saved.
    App::UpdateCheckState state{App::UpdateAlways, 0, true, false};
    manager.CheckAutomatically(state);
    EXPECT_TRUE(state.StoreLastCheck);
    Gui::ClearNextMessageBoxAnswer();
}

TEST_F(WebUpdateTest, UntrustedWrongHostHttpNotFoundAndSilentServersGiveNoUpdate)
{
    struct Case {
        const char *name;
        const char *certificate;
        TestUpdateServer::Mode mode;
        bool http;
        const char *host;
    };
    // Each case must end with no new version, an empty control file and a recorded error.
    // "wronghost" is a certificate whose name does not match the address.
    const Case cases[] = {
        {"untrusted certificate", "untrusted", TestUpdateServer::Serve, false, "localhost"},
        {"wrong host name", "wronghost", TestUpdateServer::Serve, false, "localhost"},
        {"http address", "localhost", TestUpdateServer::Serve, true, "localhost"},
        {"404", "localhost", TestUpdateServer::NotFound, false, "localhost"},
        {"silent server", "localhost", TestUpdateServer::Silent, false, "localhost"},
    };
    for (const Case &c : cases) {
        const bool silent = c.mode == TestUpdateServer::Silent;
        // Set per case, because a silent server would otherwise hold the loop for the full
        // answering timeout.
        Gui::UpdateFetcher::SetTimeout(silent ? SilentServerTimeout : AnsweringServerTimeout);
        TestUpdateServer server(c.certificate, c.mode, NewerControlFile);
        App::UpdateAddresses addresses = server.Addresses(c.host);
        if (c.http)
            addresses = {"http" + addresses.SiteAddress.substr(5), "http" + addresses.ServerAddress.substr(5)};
        App::WebUpdateManager manager("Kelvarin", nullptr, addresses);
        EXPECT_FALSE(manager.Form()->IsNewVersionAvailable()) << c.name;
        EXPECT_TRUE(manager.Form()->ControlFile().Version.empty()) << c.name; // no reply read
        EXPECT_TRUE(manager.Form()->WhatsNew->Log->toPlainText().isEmpty()) << c.name;
        EXPECT_FALSE(manager.Form()->LastError().empty()) << c.name;
        // The log is checked only for plain http, where the address must be refused before
        // anything is sent.
        if (c.http) {
            EXPECT_TRUE(server.requests.isEmpty()) << c.name;
        }
    }
}

TEST_F(WebUpdateTest, AnUnreachableServerIsReportedOnRequest)
{
    TestUpdateServer server("localhost", TestUpdateServer::Silent, QByteArray());
    Gui::UpdateFetcher::SetTimeout(SilentServerTimeout);
    App::WebUpdateManager manager("Kelvarin", nullptr, server.Addresses());
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    manager.CheckOnRequest();
    // rfind with position 0 is a starts-with test; the message may continue after the address with
    // detail.
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to reach the update server:\n\n" +
                                                   server.Address().toStdString(), 0),
              0u)
        << Gui::LastMessageBox().text;
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
}

TEST_F(WebUpdateTest, ClosingTheWindowAbortsTheFetchAndAnOldCancelDoesNotStopTheNextCheck)
{
    TestUpdateServer silent("localhost", TestUpdateServer::Silent, QByteArray());
    // Per the calls below, IsNewVersionAvailable waits for the check, and the timer fires inside
    // that wait.
    TWebUpdateForm form(nullptr, "Kelvarin", silent.Addresses());
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(200, &form, [&form] {
        EXPECT_TRUE(form.IsBusy());
        EXPECT_TRUE(form.CancelButton->isEnabled());
        form.close();
    });
    EXPECT_FALSE(form.IsNewVersionAvailable());
    EXPECT_LT(clock.elapsed(), AnsweringServerTimeout / 2); // ended by the close, not by the timeout
    EXPECT_FALSE(form.IsBusy());
    EXPECT_TRUE(form.Cancelled());

    // A check closed by the user is not reported as an unreachable server.
    App::WebUpdateManager closing("Kelvarin", nullptr, silent.Addresses());
    QTimer::singleShot(200, closing.Form(), [&closing] { closing.Form()->close(); });
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    // Records a known box first: if the cancelled check showed any box, the last text would no
    // longer be "marker".
    InformationBox("marker");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    closing.CheckOnRequest();
    EXPECT_EQ(Gui::LastMessageBox().text, "marker");
    Gui::ClearNextMessageBoxAnswer();

    // Cancel while idle, then a check against a server that answers: it runs to its end.
    TestUpdateServer server("localhost", TestUpdateServer::Serve, NewerControlFile);
    TWebUpdateForm second(nullptr, "Kelvarin", server.Addresses());
    // A click on a disabled button is ignored. The direct call below cancels while idle, and the
    // check that follows must still finish.
    QTest::mouseClick(second.CancelButton, Qt::LeftButton); // disabled and idle: nothing
    second.CancelButtonClick();
    EXPECT_TRUE(second.IsNewVersionAvailable());
    EXPECT_FALSE(second.Cancelled());

    // Cancel during the check ends that check only.
    QTimer::singleShot(200, &form, [&form] { form.CancelButtonClick(); });
    EXPECT_FALSE(form.IsNewVersionAvailable());
    EXPECT_TRUE(second.IsNewVersionAvailable());
}

TEST_F(WebUpdateTest, TheCheckOnRequestShowsItsWindowWhoseCancelEndsIt)
{
    TestUpdateServer silent("localhost", TestUpdateServer::Silent, QByteArray());
    App::WebUpdateManager manager("Kelvarin", nullptr, silent.Addresses());
    TWebUpdateForm *form = manager.Form();
    bool seen = false;
    // Runs inside CheckOnRequest's wait, 200 ms in, while the silent server holds the request
    // open.
    QTimer::singleShot(200, form, [&] {
        // While the server is asked: the window is up, modal, says what it does, and Cancel is
        // live.
        seen = form->isVisible() && QApplication::activeModalWidget() == form &&
               form->IsBusy() && form->StatusBar->currentMessage() == "Checking for a new version ...";
        ASSERT_TRUE(form->CancelButton->isEnabled());
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    // Empties earlier records so the final check sees only boxes raised by this check.
    Gui::TakeMessageBoxRecords();
    QElapsedTimer clock;
    clock.start();
    manager.CheckOnRequest();
    EXPECT_LT(clock.elapsed(), AnsweringServerTimeout / 2); // ended by Cancel, not by the timeout
    EXPECT_TRUE(seen);
    EXPECT_TRUE(form->Cancelled());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty()); // a cancelled check is no failure
}

TEST_F(WebUpdateTest, AControlFileLargerThanTheLimitIsNotRead)
{
    // Appending MaxControlFileSize bytes puts the reply over the limit however short the real
    // content is; the error is expected to mention "longer".
    QByteArray huge = NewerControlFile + QByteArray(App::MaxControlFileSize, 'x');
    TestUpdateServer server("localhost", TestUpdateServer::Serve, huge);
    TWebUpdateForm form(nullptr, "Kelvarin", server.Addresses());
    EXPECT_FALSE(form.IsNewVersionAvailable());
    EXPECT_NE(form.LastError().find("longer"), std::string::npos) << form.LastError();
}

} // namespace

#include "App/Settings.h"

namespace {

TEST_F(WebUpdateTest, StartupCheckStoresTheLastCheckOnlyWhenOneRanOrNoneWasStored)
{
    TestUpdateServer server("localhost", TestUpdateServer::Serve,
                            "[Update]\nVersion=" + QByteArray::fromStdString(GetProgramVersion()) + "\n");
    TestSupport::TempDir dir;
    // A fresh settings file in a temporary folder, so no earlier check time exists.
    const App::Settings settings((dir / "k.ini").string());

    // First start, monthly: no check, but the time is stored from now on.
    RunStartupUpdateCheck(nullptr, settings, server.Addresses());
    EXPECT_TRUE(server.requests.isEmpty());
    ASSERT_TRUE(settings.HasLastUpdateCheck());
    const DateTime first = settings.GetLastUpdateCheck();

    // Ten days later nothing runs and the stored time stays.
    settings.SetLastUpdateCheck(first - 10);
    RunStartupUpdateCheck(nullptr, settings, server.Addresses());
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_DOUBLE_EQ(settings.GetLastUpdateCheck(), first - 10);

    // Thirty-one days: the check runs (silently, nothing new) and the time is stored.
    settings.SetLastUpdateCheck(first - 31);
    RunStartupUpdateCheck(nullptr, settings, server.Addresses());
    EXPECT_FALSE(server.requests.isEmpty());
    // Greater than first - 1 shows the time was refreshed to now, not left at first - 31.
    EXPECT_GT(settings.GetLastUpdateCheck(), first - 1);
}

} // namespace
