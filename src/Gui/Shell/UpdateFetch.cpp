/*
 * Makes one HTTPS request at a time and waits for it by running a local event loop until the reply
 * finishes. Head and Get both go through Run. Run checks the address, sets up the request with
 * peer verification, a transfer timeout and no cache, chooses a redirect rule by kind of request,
 * and collects a body capped at a byte limit. Abort is called from inside that loop and marks the
 * request as cancelled, which Run reports once the loop returns. The timeout and the extra
 * certificate authorities are static, so every fetcher shares them.
 */
#include "Gui/Shell/UpdateFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include "App/WebUpdateRules.h"

namespace Gui {
namespace {
// Shared by all fetchers and read when a request is built, so a change applies only to later
// requests.
int timeoutMs = 15000;
QList<QSslCertificate> &ExtraCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}
} // namespace

UpdateFetcher::UpdateFetcher(QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this))
{
}

UpdateFetcher::~UpdateFetcher()
{
    Abort();
}

void UpdateFetcher::SetTimeout(int milliseconds)
{
    // Zero or a negative value restores the 15,000 ms default.
    timeoutMs = milliseconds > 0 ? milliseconds : 15000;
}

int UpdateFetcher::Timeout()
{
    return timeoutMs;
}

void UpdateFetcher::SetExtraTrustedCertificatesForTests(const QList<QSslCertificate> &certificates)
{
    ExtraCertificates() = certificates;
}

FetchResult UpdateFetcher::Head(const QString &address)
{
    return Run(address, true, 0);
}

FetchResult UpdateFetcher::Get(const QString &address, qint64 maxBytes)
{
    return Run(address, false, maxBytes);
}

void UpdateFetcher::Abort()
{
    // Does nothing when no request is running. `aborted_` is set before the abort, so Run reads it
    // as a cancel however the reply then ends.
    if (reply_) {
        aborted_ = true;
        reply_->abort();
    }
}

FetchResult UpdateFetcher::Run(const QString &address, bool head, qint64 maxBytes)
{
    FetchResult result;
    // Reset only when no request is running, so a call turned away as a second request leaves
    // WasAborted describing the running one.
    if (!reply_)
        aborted_ = false;
    if (!App::IsHttpsAddress(address.toStdString())) {
        result.error = "only https addresses are used: " + address;
        return result;
    }
    if (reply_) {
        result.error = "another request is running";
        return result;
    }
    const QUrl url(address, QUrl::StrictMode);
    // The parsed URL is checked again: strict parsing must succeed and yield the https scheme and
    // a host.
    if (!url.isValid() || url.scheme().toLower() != "https" || url.host().isEmpty()) {
        result.error = "not a valid https address: " + address;
        return result;
    }

    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The extra authorities are added to the default configuration's authorities, not used in
    // place of them.
    if (!ExtraCertificates().isEmpty())
        tls.addCaCertificates(ExtraCertificates());
    request.setSslConfiguration(tls);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (head) {
        // HEAD keeps a redirect as its own status, which ServerAnswers accepts as 302. GET follows
        // at most 3 redirects and no less safe ones.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(3);
    }
    request.setHeader(QNetworkRequest::UserAgentHeader, "Kelvarin update check");

    QNetworkReply *reply = head ? manager_->head(request) : manager_->get(request);
    reply_ = reply;
    bool tooLong = false;
    QByteArray body;
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!head) {
        connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // A declared length over the limit aborts before any body arrives. Example: maxBytes
            // 1000 and Content-Length 5000 is refused at once.
            if (length.isValid() && length.toLongLong() > maxBytes) {
                tooLong = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::readyRead, reply, [&] {
            // Reads at most one byte past the limit, so an oversized reply is caught without
            // buffering more. Example: with 990 of 1000 bytes held, up to 11 are read; 1001 bytes
            // trip the cap.
            body += reply->read(maxBytes + 1 - body.size());
            if (body.size() > maxBytes) {
                tooLong = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::downloadProgress, this, &UpdateFetcher::Progress);
    }
    const QPointer<UpdateFetcher> self(this);
    // User input goes on: the update window, modal while it checks, takes its Cancel and close.
    if (!reply->isFinished())
        loop.exec();
    if (!self) { // the fetcher (and with it the reply) went while waiting
        result.cancelled = true;
        result.error = "the request was cancelled";
        return result;
    }

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order of these checks decides the message. A cancel comes first, then the size cap, then
    // a network error. A HEAD with status 200–399 still counts as answered when an error is
    // reported.
    if (aborted_) {
        result.cancelled = true;
        result.error = "the request was cancelled";
    } else if (tooLong) {
        result.error = "the reply is longer than the " + QString::number(maxBytes) + " bytes allowed";
    } else if (reply->error() != QNetworkReply::NoError &&
               !(head && result.status >= 200 && result.status < 400)) {
        result.error = reply->errorString();
    } else if (!head && result.status != 200) {
        result.error = "the server answered " + QString::number(result.status);
    } else {
        result.ok = true;
        if (!head) {
            // Drains what is still buffered after finished, with the same one-byte-past cap.
            body += reply->read(maxBytes + 1 - body.size());
            if (body.size() > maxBytes) {
                result.ok = false;
                result.error = "the reply is longer than the " + QString::number(maxBytes) + " bytes allowed";
            } else {
                result.body = body;
            }
        }
    }
    // Cleared first so Busy turns false and the next request may start. The disconnect drops the
    // lambdas that hold references to this call's locals before the reply is deleted later.
    reply_.clear();
    reply->disconnect();
    reply->deleteLater();
    return result;
}

} // namespace Gui
