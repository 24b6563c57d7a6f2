// The service client against bare Qt and curl on the same local service, in one run:
// 1,000 sequential small GETs through NetworkAPIInteractor against a bare QNetworkAccessManager
// loop, and a 20 MB multipart upload through the client against `curl -F` to the same endpoint.
// Prints both figures and their ratios.

#include "LocalServiceProcess.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "signin/MainUser.h"
#include "signin/TokenStore.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroNetworkReply>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kGets = 1000;
constexpr qint64 kUploadBytes = 20LL * 1000 * 1000;

LocalServiceProcess *g_service = nullptr;
QString g_uploadFile;
QByteArray g_uploadBytes;

QString origin()
{
    return g_service->originText();
}

// Each upload stays in the service's store (up to 1 GiB, three variants of the full body each), so
// the upload runs are few.
// A small valid PNG padded to the size with bytes after its end chunk, which readers ignore: the
// service's work stays small, so the figures are the clients' own.
QByteArray paddedPNG(qint64 size)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    bytes.append(QByteArray(size - bytes.size(), '\x5a'));
    return bytes;
}

// Quiet, so the figures hold the client's work rather than the terminal's.
void discardPlainLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

QCoro::Task<int> interactorGets(int count)
{
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        auto call = NetworkAPIInteractor::shared().extraSettings();
        const std::optional<VelnoriaExtraSetting> settings = co_await call;
        ok += settings.has_value();
    }
    co_return ok;
}

QCoro::Task<int> bareGets(QNetworkAccessManager *manager, int count)
{
    QNetworkRequest request(QUrl(origin() + QStringLiteral("/extraSettings")));
    request.setRawHeader("Authorization", QByteArray("Bearer ") + LocalServiceProcess::devToken);
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkReply *reply = manager->get(request);
        co_await reply;
        ok += reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
        reply->deleteLater();
    }
    co_return ok;
}

void smallGetsInteractor(benchmark::State &state)
{
    for (auto _ : state) {
        const int ok = QCoro::waitFor(interactorGets(kGets));
        if (ok != kGets)
            state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * kGets);
}

void smallGetsBareQNAM(benchmark::State &state)
{
    QNetworkAccessManager manager;
    for (auto _ : state) {
        const int ok = QCoro::waitFor(bareGets(&manager, kGets));
        if (ok != kGets)
            state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * kGets);
}

bool clientUpload()
{
    const auto envelope = QCoro::waitFor(NetworkAPIInteractor::shared().uploadAvatar(QStringLiteral("u_dev"), g_uploadBytes, {}));
    return envelope && envelope->data;
}

void uploadClient(benchmark::State &state)
{
    clientUpload(); // untimed: the connection and buffers are warm for each side alike
    for (auto _ : state) {
        if (!clientUpload())
            state.SkipWithError("the upload failed");
    }
    state.SetBytesProcessed(state.iterations() * g_uploadBytes.size());
}

void uploadCurl(benchmark::State &state)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    const QStringList arguments{
        QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"), QStringLiteral("%{http_code}"),
        QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + QString::fromLatin1(LocalServiceProcess::devToken),
        // No "Expect: 100-continue" round (curl would wait a second for it), as Qt does not send one.
        QStringLiteral("-H"), QStringLiteral("Expect:"),
        QStringLiteral("-F"), QStringLiteral("file=@%1;type=image/png;filename=u_dev.png").arg(g_uploadFile),
        origin() + QStringLiteral("/uploadAvtar?uid=u_dev")};
    const auto upload = [&] {
        QProcess process;
        process.start(curl, arguments);
        process.waitForFinished(120000);
        return process.exitCode() == 0 && process.readAllStandardOutput() == "200";
    };
    upload(); // untimed, as for the client
    for (auto _ : state) {
        if (!upload())
            state.SkipWithError("curl's upload failed");
    }
    state.SetBytesProcessed(state.iterations() * g_uploadBytes.size());
}

BENCHMARK(smallGetsInteractor)->Name("gets1000/interactor")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(smallGetsBareQNAM)->Name("gets1000/bare_qnam")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(uploadClient)->Name("upload20MB/client")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(uploadCurl)->Name("upload20MB/curl")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Console output as usual, plus the real time of each run for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; // milliseconds
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); // never the user's own settings or keyring
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qInstallMessageHandler(discardPlainLines);

    LocalServiceProcess service({QStringLiteral("--quiet"), QStringLiteral("--max-upload-bytes"),
                                 QString::number(kUploadBytes + (1 << 20))});
    if (!service.start()) {
        std::fprintf(stderr, "cannot start tovix-local-service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    g_service = &service;
    NetworkAPIInteractor::shared().setBaseURL(service.originText());
    MainUser::setToken(QString::fromLatin1(LocalServiceProcess::devToken));

    QTemporaryDir files;
    g_uploadFile = files.filePath(QStringLiteral("upload.png"));
    g_uploadBytes = paddedPNG(kUploadBytes);
    QFile out(g_uploadFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(g_uploadBytes) != g_uploadBytes.size())
        return 1;
    out.close();
    std::printf("service %s; %d sequential GET /extraSettings per batch; upload body %lld bytes\n",
                qPrintable(service.originText()), kGets, static_cast<long long>(g_uploadBytes.size()));

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto time = [&](const char *name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    const double ours = time("gets1000/interactor"), bare = time("gets1000/bare_qnam");
    if (ours > 0 && bare > 0) {
        std::printf("1,000 GETs: interactor %.1f ms, bare QNAM %.1f ms, ratio interactor/bare = %.2f (target <= 1.30)\n",
                    ours, bare, ours / bare);
    }
    const double client = time("upload20MB/client"), curl = time("upload20MB/curl");
    if (client > 0 && curl > 0) {
        const double mb = double(g_uploadBytes.size()) / 1e6;
        std::printf("20 MB upload: client %.1f MB/s (%.1f ms), curl %.1f MB/s (%.1f ms), "
                    "throughput client/curl = %.2f (target >= 0.80)\n",
                    mb / (client / 1000), client, mb / (curl / 1000), curl, curl / client);
    }
    benchmark::Shutdown();
    g_service = nullptr;
    service.stop();
    return 0;
}
