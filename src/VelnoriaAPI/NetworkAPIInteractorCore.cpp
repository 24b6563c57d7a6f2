/*
 * Runs service requests as coroutines on the main thread and turns the outcome into either a reply
 * or a report to the user. requestText and uploadText both go through perform, which builds the
 * endpoint, sends it, waits for the reply, lets RequestProvider finish it and then judges the
 * result. Callers get an empty optional both after a reported failure and when their owner died
 * during the wait, so an empty result needs no further message from them.
 */
#include "VelnoriaAPI/NetworkAPIInteractor.h"

#include "AppBasic/Dispatch.h"
#include "NetworkKit/NetworkReplyOperators.h"
#include "NetworkKit/RequestProvider.h"
#include "VelnoriaAPI/ServiceReports.h"
#include "VelnoriaAPI/VelnoriaLog.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

namespace {

// A fraction as the log shows it: "0.0", "0.25", "1.0".
QString fractionText(double fraction)
{
    // Up to 15 significant digits without trailing zeros: 0.25 gives "0.25", while 1.0 gives "1"
    // and needs the ".0" added below. Text with an exponent, such as "1e-05", is left as it is.
    QString text = QString::number(fraction, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// The instance is never deleted, so `this` stays valid for coroutines that are still suspended
// when the application shuts down.
NetworkAPIInteractor &NetworkAPIInteractor::shared()
{
    static NetworkAPIInteractor *instance = new NetworkAPIInteractor; // lives as long as the process
    return *instance;
}

NetworkAPIInteractor::NetworkAPIInteractor() = default;

void NetworkAPIInteractor::setBaseURL(const QString &text)
{
    setServiceBaseURL(text);
}

QCoro::Task<std::optional<QString>> NetworkAPIInteractor::requestText(Network api, QObject *owner)
{
    auto call = perform(std::move(api), Mode::Generic, {}, owner);
    const std::optional<Reply> reply = co_await call;
    if (!reply)
        co_return std::nullopt;
    co_return reply->text;
}

QCoro::Task<std::optional<QString>> NetworkAPIInteractor::uploadText(Network api, UploadProgress progress, QObject *owner)
{
    auto call = perform(std::move(api), Mode::Upload, std::move(progress), owner);
    const std::optional<Reply> reply = co_await call;
    if (!reply)
        co_return std::nullopt;
    co_return reply->text;
}

// A null owner means the request is tied to no object and runs to its end. The endpoint lives in
// the coroutine frame because finish() needs it again after the wait.
QCoro::Task<std::optional<NetworkAPIInteractor::Reply>> NetworkAPIInteractor::perform(Network api, Mode mode,
                                                                                      UploadProgress progress,
                                                                                      QObject *owner)
{
    Q_ASSERT(isMainThread());
    // Remembered separately because a null guard alone cannot tell "never had an owner" from "the
    // owner has been destroyed".
    const bool owned = owner != nullptr;
    const QPointer<QObject> guard(owner);

    const std::unique_ptr<NetworkAPI> endpoint = api.api();
    endpoint->showLoading();
    QNetworkReply *reply = RequestProvider::shared().send(*endpoint);
    if (mode == Mode::Upload) {
        // The reply is also the context object, so the connection ends with it and the captured
        // pointer cannot outlive it.
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [reply, progress](qint64 sent, qint64 total) {
            if (reply->isFinished())
                return; // the reply event itself is no progress
            // Qt passes a total of -1 when the size is unknown, and that or 0 yields 0.0; 50 of
            // 200 bytes yields 0.25.
            const double fraction = total >= 1 ? double(sent) / double(total) : 0.0;
            qCDebug(lcVelnoriaAPI).noquote() << "上传进度:" + fractionText(fraction);
            if (progress)
                progress(fraction);
        });
    }
    if (owned) {
        // The request dies with its owner; queued, so nothing resumes inside the owner's destructor.
        QObject::connect(owner, &QObject::destroyed, reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
    }

    co_await reply;

    const NetworkResult result = RequestProvider::shared().finish(*reply, *endpoint);
    // Deferred, since the coroutine may have been resumed from the reply's own finished signal,
    // where deleting it directly is not allowed.
    reply->deleteLater();
    if (owned && !guard)
        co_return std::nullopt; // nobody left to tell

    const ServiceOutcome outcome = judgeResult(result, mode == Mode::Upload ? ReplyMode::Upload : ReplyMode::Generic);
    switch (outcome.kind) {
    case ServiceOutcome::Kind::Success:
        if (mode == Mode::Generic)
            qCDebug(lcVelnoriaAPI).noquote() << "这里打印：" + outcome.bodyText;
        co_return Reply{outcome.bodyText, outcome.json};
    case ServiceOutcome::Kind::ServiceFailure:
        if (mode == Mode::Generic) {
            // The inner call must come first: it dismisses the overlays and may replace the
            // message with the expired text, which is then what gets reported.
            ServiceReports::reportOperationBaseError(ServiceReports::handleRequestError(outcome.error));
        } else {
            // This order matters, because handleUploadError dismisses all toasts and would remove
            // the one reportBaseError shows.
            ServiceReports::handleUploadError(outcome.error);
            ServiceReports::reportBaseError(outcome.error);
        }
        co_return std::nullopt;
    case ServiceOutcome::Kind::OtherFailure:
        if (mode == Mode::Generic)
            ServiceReports::reportOperationError(outcome.description);
        else
            ServiceReports::reportError(outcome.description);
        co_return std::nullopt;
    }
    co_return std::nullopt;
}
