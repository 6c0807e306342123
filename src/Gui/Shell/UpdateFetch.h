// The update check's requests: HTTPS only, the server's certificate and host name verified by
// the system's trusted authorities, every reply size-limited and timed out. The check only
// reads: nothing is written to disk.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;

namespace Gui {

struct FetchResult {
    bool ok = false;      // a complete reply with status 2xx/3xx arrived (GET: 200 only)
    int status = 0;       // the HTTP status code, 0 when none arrived
    QByteArray body;      // the reply (GET only); empty unless ok
    QString error;        // why it failed
    bool cancelled = false;
};

class UpdateFetcher : public QObject {
    Q_OBJECT
public:
    explicit UpdateFetcher(QObject *parent = nullptr);
    // Aborts a request in flight.
    ~UpdateFetcher() override;

    // One HEAD request; redirects are not followed, so a 302 is seen as such.
    FetchResult Head(const QString &address);
    // One GET of at most `maxBytes` bytes; redirects only to https addresses.
    FetchResult Get(const QString &address, qint64 maxBytes);

    // Ends the request in flight (only that one: a later request starts afresh).
    void Abort();
    bool Busy() const { return !reply_.isNull(); }
    // Whether the last request was ended by Abort.
    bool WasAborted() const { return aborted_; }

    // Milliseconds a request may take without progress before it is given up (default 15,000).
    static void SetTimeout(int milliseconds);
    static int Timeout();

    // Test seam: certificate authorities trusted besides the system's. Only tests call it.
    static void SetExtraTrustedCertificatesForTests(const QList<QSslCertificate> &certificates);

signals:
    void Progress(qint64 received, qint64 total);

private:
    FetchResult Run(const QString &address, bool head, qint64 maxBytes);

    QNetworkAccessManager *manager_;
    QPointer<QNetworkReply> reply_;
    bool aborted_ = false;
};

} // namespace Gui
