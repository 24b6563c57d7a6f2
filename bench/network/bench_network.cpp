// The service client against bare Qt and libcurl on the same local service, in one run:
// 1,000 sequential small GETs through NetworkAPIInteractor against a bare QNetworkAccessManager
// loop (and against the same loop that also parses each reply with QJsonDocument, the least a
// JSON client does), and a 20 MB multipart upload through the client against libcurl in this
// process (and against a bare QNetworkAccessManager posting the same form, Qt's own floor, both on
// the connection its warm-up left open and on a connection of its own as the client sends every
// call that changes something). Repetitions of all cases run interleaved in random order, each case
// after an untimed warm-up; wall time and the whole process's CPU time (the network thread
// included) are reported, with the medians and their ratios at the end.
//
// libcurl runs in this process, so no process start is timed on its side; like the command-line
// tool it opens a fresh connection for each upload and streams the body from memory without a copy.

#include "BenchSupport.h"
#include "LocalServiceProcess.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "signin/MainUser.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroNetworkReply>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

namespace {

constexpr int kGets = 1000;
constexpr qint64 kUploadBytes = 20LL * 1000 * 1000;
constexpr int kGetRepetitions = 7;
constexpr int kUploadRepetitions = 9;

std::unique_ptr<LocalServiceProcess> g_service; // the GETs' service, up for the whole run
QByteArray g_uploadBytes;

QString getOrigin()
{
    return g_service->originText();
}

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

// True once per case: the first repetition of each case begins with an untimed warm-up.
bool firstTime(const char *name)
{
    static std::set<std::string> seen;
    return seen.insert(name).second;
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

QCoro::Task<int> bareGets(QNetworkAccessManager *manager, int count, bool parse)
{
    QNetworkRequest request(QUrl(getOrigin() + QStringLiteral("/extraSettings")));
    request.setRawHeader("Authorization", QByteArray("Bearer ") + LocalServiceProcess::devToken);
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkReply *reply = manager->get(request);
        co_await reply;
        const QByteArray body = reply->readAll();
        if (parse)
            ok += reply->error() == QNetworkReply::NoError && QJsonDocument::fromJson(body).object().value(QLatin1String("data")).isObject();
        else
            ok += reply->error() == QNetworkReply::NoError && !body.isEmpty();
        reply->deleteLater();
    }
    co_return ok;
}

void getsThroughClient(benchmark::State &state)
{
    NetworkAPIInteractor::shared().setBaseURL(getOrigin());
    if (firstTime("client"))
        QCoro::waitFor(interactorGets(kGets));
    for (auto _ : state) {
        if (QCoro::waitFor(interactorGets(kGets)) != kGets)
            state.SkipWithError("a request failed");
    }
}

void getsBare(benchmark::State &state, bool parse)
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager; // one per process, as the client's
    if (firstTime(parse ? "bare json" : "bare"))
        QCoro::waitFor(bareGets(manager, kGets, parse));
    for (auto _ : state) {
        if (QCoro::waitFor(bareGets(manager, kGets, parse)) != kGets)
            state.SkipWithError("a request failed");
    }
}

// Each upload stays in the service's store, so every repetition gets a service of its own. The
// store goes to memory where the system has it: written to disk, each 20 MB upload costs the service
// three synced files (about 60 MB, 150 to 300 ms on a shared disk), which would drown the clients'
// own differences in the disk's noise.
std::unique_ptr<LocalServiceProcess> uploadService()
{
    auto service = std::make_unique<LocalServiceProcess>(
        QStringList{QStringLiteral("--quiet"), QStringLiteral("--max-upload-bytes"), QString::number(kUploadBytes + (1 << 20))});
    if (const QFileInfo memory(QStringLiteral("/dev/shm")); memory.isDir() && memory.isWritable()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), memory.filePath());
        service->process().setProcessEnvironment(environment);
    }
    return service->start() ? std::move(service) : nullptr;
}

bool clientUpload()
{
    auto call = NetworkAPIInteractor::shared().uploadAvatar(QStringLiteral("u_dev"), g_uploadBytes, {});
    const auto envelope = QCoro::waitFor(call);
    return envelope && envelope->data;
}

void uploadThroughClient(benchmark::State &state)
{
    const auto service = uploadService();
    if (!service) {
        state.SkipWithError("the upload service did not start");
        return;
    }
    NetworkAPIInteractor::shared().setBaseURL(service->originText());
    clientUpload(); // untimed: connection and buffers warm, as for libcurl
    for (auto _ : state) {
        if (!clientUpload())
            state.SkipWithError("the upload failed");
    }
    state.SetBytesProcessed(state.iterations() * g_uploadBytes.size());
}

// Qt's least: the same form, built once outside the timing, posted by a bare manager; either on the
// connection the warm-up left open, or, as the client sends a call that changes something, on a
// connection of its own that closes after the answer.
void uploadThroughBareQNAM(benchmark::State &state, bool fresh)
{
    const auto service = uploadService();
    if (!service) {
        state.SkipWithError("the upload service did not start");
        return;
    }
    const QByteArray boundary = "BareFormBoundary7d1f3a";
    const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"u_dev.png\"\r\n"
                            "Content-Type: image/png\r\n\r\n" + g_uploadBytes + "\r\n--" + boundary + "--\r\n";
    QNetworkRequest request(QUrl(service->originText() + QStringLiteral("/uploadAvtar?uid=u_dev")));
    request.setRawHeader("Authorization", QByteArray("Bearer ") + LocalServiceProcess::devToken);
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    if (fresh) {
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
        request.setRawHeader("Connection", "close");
    }
    QNetworkAccessManager manager;
    const auto post = [&] {
        QNetworkReply *reply = manager.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError && reply->readAll().contains("\"success\":true");
        reply->deleteLater();
        return ok;
    };
    post(); // untimed, as for the others
    for (auto _ : state) {
        if (!post())
            state.SkipWithError("the upload failed");
    }
    state.SetBytesProcessed(state.iterations() * g_uploadBytes.size());
}

// libcurl's side of the upload: the same form, read from the same memory.
class CurlUpload
{
public:
    explicit CurlUpload(const QString &origin) : m_url((origin + QStringLiteral("/uploadAvtar?uid=u_dev")).toStdString()) {}

    bool run()
    {
        CURL *curl = curl_easy_init();
        if (!curl)
            return false;
        m_offset = 0;
        m_reply.clear();
        curl_mime *form = curl_mime_init(curl);
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, "file");
        curl_mime_filename(part, "u_dev.png");
        curl_mime_type(part, "image/png");
        curl_mime_data_cb(part, curl_off_t(g_uploadBytes.size()), &CurlUpload::read, nullptr, nullptr, this);
        const std::string authorization = std::string("Authorization: Bearer ") + LocalServiceProcess::devToken;
        curl_slist *headers = curl_slist_append(nullptr, authorization.c_str());
        headers = curl_slist_append(headers, "Expect:"); // no 100-continue round, as Qt sends none
        curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlUpload::write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        long status = 0;
        const bool sent = curl_easy_perform(curl) == CURLE_OK;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        curl_mime_free(form);
        curl_slist_free_all(headers);
        return sent && status == 200 && m_reply.find("\"success\":true") != std::string::npos;
    }

private:
    static size_t read(char *buffer, size_t size, size_t count, void *self)
    {
        auto *upload = static_cast<CurlUpload *>(self);
        const size_t left = size_t(g_uploadBytes.size()) - upload->m_offset;
        const size_t n = std::min(left, size * count);
        std::memcpy(buffer, g_uploadBytes.constData() + upload->m_offset, n);
        upload->m_offset += n;
        return n;
    }

    static size_t write(char *data, size_t size, size_t count, void *self)
    {
        static_cast<CurlUpload *>(self)->m_reply.append(data, size * count);
        return size * count;
    }

    std::string m_url;
    size_t m_offset = 0;
    std::string m_reply;
};

void uploadThroughLibcurl(benchmark::State &state)
{
    const auto service = uploadService();
    if (!service) {
        state.SkipWithError("the upload service did not start");
        return;
    }
    CurlUpload upload(service->originText());
    upload.run(); // untimed, as for the client
    for (auto _ : state) {
        if (!upload.run())
            state.SkipWithError("libcurl's upload failed");
    }
    state.SetBytesProcessed(state.iterations() * g_uploadBytes.size());
}

void sideBySide(benchmark::internal::Benchmark *b, int repetitions)
{
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(repetitions)->UseRealTime()->MeasureProcessCPUTime();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); // never the user's own settings or keyring
    QApplication app(argc, argv);
    std::vector<char *> args = bench::arguments(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    qInstallMessageHandler(discardPlainLines);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    g_service = std::make_unique<LocalServiceProcess>(QStringList{QStringLiteral("--quiet")});
    if (!g_service->start()) {
        std::fprintf(stderr, "cannot start tovix-local-service: %s\n", qPrintable(g_service->errorString()));
        return 1;
    }
    MainUser::setToken(QString::fromLatin1(LocalServiceProcess::devToken));
    g_uploadBytes = paddedPNG(kUploadBytes);
    std::printf("%d sequential GET /extraSettings per batch; upload body %lld bytes; %s\n", kGets,
                static_cast<long long>(g_uploadBytes.size()), curl_version());

    sideBySide(benchmark::RegisterBenchmark("gets1000/client", getsThroughClient), kGetRepetitions);
    sideBySide(benchmark::RegisterBenchmark("gets1000/bare_qnam", getsBare, false), kGetRepetitions);
    sideBySide(benchmark::RegisterBenchmark("gets1000/bare_qnam_json", getsBare, true), kGetRepetitions);
    sideBySide(benchmark::RegisterBenchmark("upload20MB/client", uploadThroughClient), kUploadRepetitions);
    sideBySide(benchmark::RegisterBenchmark("upload20MB/bare_qnam", uploadThroughBareQNAM, false), kUploadRepetitions);
    sideBySide(benchmark::RegisterBenchmark("upload20MB/bare_qnam_fresh", uploadThroughBareQNAM, true), kUploadRepetitions);
    sideBySide(benchmark::RegisterBenchmark("upload20MB/libcurl", uploadThroughLibcurl), kUploadRepetitions);

    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto *ours = reporter.median("gets1000/client");
    const auto *bare = reporter.median("gets1000/bare_qnam");
    const auto *json = reporter.median("gets1000/bare_qnam_json");
    if (ours && bare) {
        bench::figure("1,000 GETs, CPU (client / bare QNAM)", bench::format("%.0f ms", ours->cpuMs),
                      bench::format("%.0f ms", bare->cpuMs), ours->cpuMs / bare->cpuMs, "<= 1.30");
        bench::figure("1,000 GETs, wall (client / bare QNAM)", bench::format("%.0f ms", ours->realMs),
                      bench::format("%.0f ms", bare->realMs), ours->realMs / bare->realMs, "<= 1.30");
    }
    if (ours && json)
        bench::figure("1,000 GETs, CPU (client / QNAM + QJsonDocument)", bench::format("%.0f ms", ours->cpuMs),
                      bench::format("%.0f ms", json->cpuMs), ours->cpuMs / json->cpuMs, "(context)");
    const auto *client = reporter.median("upload20MB/client");
    const auto *curl = reporter.median("upload20MB/libcurl");
    const auto *bareUpload = reporter.median("upload20MB/bare_qnam");
    const auto *freshUpload = reporter.median("upload20MB/bare_qnam_fresh");
    const auto throughput = [](const bench::MedianReporter::Median *m) {
        return bench::format("%.1f MB/s", double(g_uploadBytes.size()) / 1e6 / (m->realMs / 1000));
    };
    const auto upload = [&](const char *measure, const bench::MedianReporter::Median *ours,
                            const bench::MedianReporter::Median *reference, const char *goal) {
        if (ours && reference)
            bench::figure(measure, throughput(ours), throughput(reference), reference->realMs / ours->realMs, goal);
    };
    upload("20 MB upload, throughput (client / libcurl)", client, curl, ">= 0.80");
    if (client && curl)
        bench::figure("20 MB upload, CPU (client / libcurl)", bench::format("%.0f ms", client->cpuMs),
                      bench::format("%.0f ms", curl->cpuMs), client->cpuMs / curl->cpuMs, "(context)");
    upload("20 MB upload, throughput (bare QNAM / libcurl)", bareUpload, curl, "(Qt's floor)");
    upload("20 MB upload, throughput (bare QNAM, a connection per upload / libcurl)", freshUpload, curl, "(context)");
    upload("20 MB upload, throughput (client / bare QNAM, a connection per upload)", client, freshUpload, "(context)");
    if (client && freshUpload)
        bench::figure("20 MB upload, CPU (client / bare QNAM, a connection per upload)", bench::format("%.0f ms", client->cpuMs),
                      bench::format("%.0f ms", freshUpload->cpuMs), client->cpuMs / freshUpload->cpuMs, "(context)");
    benchmark::Shutdown();
    curl_global_cleanup();
    g_service.reset();
    return 0;
}
