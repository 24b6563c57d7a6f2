/*
 * Answers each complete request, or makes it fail on purpose as the fault switches say. answer()
 * counts the request, chooses between a drop, a 500 and route(), then records and logs the outcome
 * and works out how long the reply is held. route() tries the registered handlers first, then
 * pictures, the debug routes and the Hanko routes. The debug routes change the same switches that
 * answer() reads, so a change holds from the next request on, and they list what record() kept.
 */
#include "LocalHttpServer.h"

#include "HankoRoutes.h"
#include "Multipart.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace {

bool isDebugPath(const QString& path)
{
    return path.startsWith(QLatin1String("/__debug/"));
}

} // namespace

// The pointers are stored and used on each request, so what they point to must stay valid while
// requests are answered. With an empty debugSecret the debug routes refuse everyone.
LocalHttpServer::LocalHttpServer(ServiceState* state, ServiceApi* api, const ServiceOptions* options,
                                 FaultSwitches* faults, QByteArray debugSecret)
    : m_state(state), m_api(api), m_options(options), m_faults(faults), m_debugSecret(std::move(debugSecret))
{
}

HttpTransport::Answer LocalHttpServer::answer(const HttpExchange& exchange)
{
    QElapsedTimer timer;
    timer.start();
    ++m_requestCount;

    HttpReply reply;
    // Only API paths can be made to fail, so the debug routes stay reachable even with a drop rate
    // of 1. An empty faultPaths means every API path.
    const bool faultable = m_api->isApiPath(exchange.path)
        && (m_faults->faultPaths.isEmpty() || m_faults->faultPaths.contains(exchange.path));
    // Counts from 0 for each path on its own, so requests to other paths in between do not shift a
    // path's seeded pattern.
    const quint64 nth = faultable ? m_pathCounts[exchange.path]++ : 0;
    const bool seeded = m_faults->faultSeed != 0;
    // Errors are drawn only from requests that were not dropped. Without a seed and with both
    // rates at 0.5, four requests give: routed, dropped, 500, dropped. A request that is dropped
    // or gets the 500 does not reach route(), so it has no effect on the service's state.
    if (faultable && (seeded ? seededShare(m_faults->dropRate, exchange.path, nth, 0)
                             : takeShare(m_faults->dropRate, &m_dropAccumulator)))
        reply.drop = true;
    else if (faultable && (seeded ? seededShare(m_faults->errorRate, exchange.path, nth, 1)
                                  : takeShare(m_faults->errorRate, &m_errorAccumulator)))
        reply = HttpReply::failure(500, QStringLiteral("Internal Server Error"));
    else
        reply = route(exchange);

    // A dropped request is recorded with status 0, as reply.status would still hold its default of
    // 200.
    record(exchange, reply.drop ? 0 : reply.status);
    if (!m_options->quiet) {
        qInfo("%s %s -> %s (%lld ms)", exchange.method.constData(), qUtf8Printable(exchange.path),
              reply.drop ? "dropped" : QByteArray::number(reply.status).constData(), timer.elapsed());
    }
    // Debug requests are not held, so a long latency can be switched off again without waiting for
    // it.
    const int hold = isDebugPath(exchange.path) ? 0 : m_faults->latencyMs + reply.extraDelayMs;
    return {std::move(reply), hold};
}

qint64 LocalHttpServer::bodyLimit(const QString& path) const
{
    // The transport needs this before it reads a body, so it depends on the path alone. Paths
    // outside the API share the general limit from the options.
    return m_api->isApiPath(path) ? m_api->bodyLimit(path) : m_options->maxBodyBytes;
}

// Spreads the hits evenly instead of drawing lots: each call adds the rate, and a hit takes 1 off
// again. At 0.25 every fourth call hits. The 1e-9 makes up for rounding: 0.1 added ten times comes
// to just under 1, and the tenth call would otherwise miss.
bool LocalHttpServer::takeShare(double rate, double* accumulator)
{
    if (rate <= 0)
        return false;
    *accumulator += rate;
    if (*accumulator + 1e-9 < 1.0)
        return false;
    *accumulator -= 1.0;
    return true;
}

bool LocalHttpServer::seededShare(double rate, const QString& path, quint64 nth, int which) const
{
    if (rate <= 0)
        return false;
    // The seed, path, count and kind of fault fully decide the result, so a run can be repeated
    // with the same seed. The last field (0 for drops, 1 for errors) gives the two faults
    // different draws for the same request.
    const QByteArray key = QByteArray::number(m_faults->faultSeed) + ' ' + path.toUtf8() + ' '
        + QByteArray::number(nth) + ' ' + QByteArray::number(which);
    // FNV-1a: the same on every machine, unlike qHash, which may use the processor's AES unit.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : key)
        hash = (hash ^ quint8(byte)) * 1099511628211ULL;
    hash ^= hash >> 29; // the low bits of FNV mix poorly; fold the high ones in
    // The low 32 bits become a fraction from 0 up to but not including 1, so a rate of 1 hits
    // every time and 0.25 hits when they are below 1073741824.
    return double(hash & 0xffffffffULL) / 4294967296.0 < rate;
}

HttpReply LocalHttpServer::route(const HttpExchange& exchange)
{
    // The first handler that returns a reply wins, so these routes can take over any path below,
    // and their order counts.
    for (const Routes& routes : m_routes) {
        if (std::optional<HttpReply> reply = routes(exchange))
            return *reply;
    }
    // A path with ".." goes to imageFile wherever it points, to get its 400 there instead of a 404
    // further down.
    if (exchange.path.startsWith(QLatin1String("/images/")) || exchange.path.contains(QLatin1String("..")))
        return imageFile(exchange);
    // This must come before the debug routes below, which do no checking of their own.
    if (isDebugPath(exchange.path)) {
        if (std::optional<HttpReply> refusal = refuseDebugAccess(exchange))
            return *refusal;
    }
    if (exchange.path == QLatin1String("/__debug/requests") && exchange.method == "GET") {
        // "?since=N": only the entries from sequence number N on; "&path=P": only those to P.
        const qint64 since = exchange.query.queryItemValue(QStringLiteral("since")).toLongLong();
        const QString path = exchange.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
        QJsonArray list;
        for (const QJsonObject& entry : m_recent) {
            if (entry.value("seq").toInteger() >= since && (path.isEmpty() || entry.value("path").toString() == path))
                list.append(entry);
        }
        // "total" counts all requests, debug ones included, while "next" is the number the next
        // recorded entry will get: passing it as "since" later returns only what is new.
        return HttpReply::success(QJsonObject{
            {"total", qint64(m_requestCount)}, {"next", m_recordedCount}, {"requests", list}});
    }
    if (exchange.path == QLatin1String("/__debug/faults"))
        return debugFaults(exchange);
    if (exchange.path == QLatin1String("/__debug/health") && exchange.method == "GET")
        return HttpReply::success(QJsonObject{{"images", m_state->images().count()}});
    if (std::optional<HttpReply> reply = HankoRoutes::shared().handle(exchange))
        return *reply;
    return HttpReply::failure(404, QStringLiteral("no such path: %1").arg(exchange.path.left(200)));
}

std::optional<HttpReply> LocalHttpServer::refuseDebugAccess(const HttpExchange& exchange) const
{
    // A browser puts Origin on every cross-site request it sends, forms included: no web page
    // open on this machine may flip the switches or read what came in.
    for (const auto& header : exchange.headers) {
        if (header.first.compare("Origin", Qt::CaseInsensitive) == 0)
            return HttpReply::failure(403, QStringLiteral("debug routes are not for web pages"));
    }
    const QByteArray secret = exchange.header("X-Debug-Secret");
    // Every byte is compared whatever the first difference, so timing tells nothing.
    unsigned char difference = secret.size() == m_debugSecret.size() ? 0 : 1;
    for (qsizetype i = 0; i < secret.size() && i < m_debugSecret.size(); ++i)
        difference |= static_cast<unsigned char>(secret[i] ^ m_debugSecret[i]);
    if (m_debugSecret.isEmpty() || difference != 0)
        return HttpReply::failure(403, QStringLiteral("debug routes want the X-Debug-Secret the service printed"));
    return std::nullopt;
}

HttpReply LocalHttpServer::imageFile(const HttpExchange& exchange)
{
    const QStringList segments = exchange.path.split('/');
    // "/images/ID/medium" splits into "", "images", "ID" and "medium", hence four segments with
    // the id at 2 and the variant at 3. The variant's name is checked by ImageStore::file.
    if (exchange.path.contains(QLatin1String("..")) || exchange.path.contains('\\')
        || exchange.path.contains(QChar(0)) || segments.size() != 4 || !ImageStore::isValidId(segments[2])) {
        return HttpReply::content(400, "bad path\n", "text/plain; charset=utf-8");
    }
    if (exchange.method != "GET")
        return HttpReply::content(405, "images are read with GET\n", "text/plain; charset=utf-8").withHeader("Allow", "GET");
    const std::optional<ImageStore::File> file = m_state->images().file(segments[2], segments[3]);
    if (!file)
        return HttpReply::content(404, "no such image\n", "text/plain; charset=utf-8");
    HttpReply reply = HttpReply::content(200, file->bytes, file->mimeType);
    // content() has already set no-store, and withHeader only appends, so the old header must go
    // first. Long caching fits because each stored picture gets a new id and its files are not
    // rewritten.
    reply.headers.removeIf([](const auto& header) { return header.first == "Cache-Control"; });
    reply.withHeader("Cache-Control", "public, max-age=86400, immutable");
    return reply;
}

QJsonObject LocalHttpServer::faultsJson() const
{
    return {{"latencyMs", m_faults->latencyMs},
            {"errorRate", m_faults->errorRate},
            {"dropRate", m_faults->dropRate},
            {"faultPaths", QJsonArray::fromStringList(m_faults->faultPaths)},
            {"faultSeed", qint64(m_faults->faultSeed)},
            {"expireTokens", m_faults->expireTokens},
            {"expiredStatus", m_faults->expiredStatus},
            {"uploadBytesPerSecond", m_faults->uploadBytesPerSecond},
            {"taskDelayMs", m_faults->taskDelayMs},
            {"emojiDelayMs", m_faults->emojiDelayMs}};
}

HttpReply LocalHttpServer::debugFaults(const HttpExchange& exchange)
{
    if (exchange.method == "GET")
        return HttpReply::success(faultsJson());
    if (exchange.method != "POST")
        return HttpReply::failure(405, QStringLiteral("GET or POST")).withHeader("Allow", "GET, POST");
    if (exchange.body.size() > m_options->maxBodyBytes)
        return HttpReply::failure(413, QStringLiteral("the body is too large"));
    const QJsonDocument document = QJsonDocument::fromJson(exchange.body);
    if (!document.isObject())
        return HttpReply::failure(400, QStringLiteral("the body must be a JSON object"));
    // Changes are collected in a copy and taken over only when every key was accepted, so one bad
    // value leaves all switches as they were.
    FaultSwitches next = *m_faults;
    bool restartPattern = false; // a seed given (again) starts its pattern over
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        auto number = [&](double min, double max, double* out) {
            if (!value.isDouble() || value.toDouble() < min || value.toDouble() > max)
                return false;
            *out = value.toDouble();
            return true;
        };
        double n = 0;
        // ok tells two failures apart. A known key with a bad value sets it to false, falls
        // through the remaining branches and is reported after them; a key that matches no branch
        // leaves it true and is reported as unknown. An expiredStatus of 300 is within the range
        // but neither 200 nor 401, so it ends as a bad value.
        bool ok = true;
        if (key == QLatin1String("latencyMs") && (ok = number(0, 60000, &n)))
            next.latencyMs = int(n);
        else if (key == QLatin1String("errorRate") && (ok = number(0, 1, &n)))
            next.errorRate = n;
        else if (key == QLatin1String("dropRate") && (ok = number(0, 1, &n)))
            next.dropRate = n;
        else if (key == QLatin1String("uploadBytesPerSecond") && (ok = number(0, 1e12, &n)))
            next.uploadBytesPerSecond = qint64(n);
        else if (key == QLatin1String("taskDelayMs") && (ok = number(0, 600000, &n)))
            next.taskDelayMs = int(n);
        else if (key == QLatin1String("emojiDelayMs") && (ok = number(0, 600000, &n)))
            next.emojiDelayMs = int(n);
        else if (key == QLatin1String("expiredStatus") && (ok = number(200, 401, &n) && (n == 200 || n == 401)))
            next.expiredStatus = int(n);
        else if (key == QLatin1String("faultSeed") && (ok = number(0, 4294967295.0, &n))) {
            next.faultSeed = quint32(n);
            restartPattern = true;
        }
        else if (key == QLatin1String("expireTokens") && (ok = value.isBool()))
            next.expireTokens = value.toBool();
        else if (key == QLatin1String("faultPaths") && (ok = value.isArray())) {
            next.faultPaths.clear();
            for (const QJsonValue& path : value.toArray())
                next.faultPaths.append(path.toString());
        } else if (ok) {
            return HttpReply::failure(400, QStringLiteral("unknown switch \"%1\"").arg(key.left(64)));
        }
        if (!ok)
            return HttpReply::failure(400, QStringLiteral("bad value for \"%1\"").arg(key));
    }
    *m_faults = next;
    // Any accepted POST starts the unseeded shares over, even one that changed no rate: at 0.25
    // the next hit is then the fourth request.
    m_errorAccumulator = m_dropAccumulator = 0;
    if (restartPattern)
        m_pathCounts.clear(); // else the seeded pattern runs on through other switches' changes
    return HttpReply::success(faultsJson());
}

void LocalHttpServer::record(const HttpExchange& exchange, int status)
{
    // Debug requests are left out, so polling the list neither fills it nor uses up sequence
    // numbers.
    if (isDebugPath(exchange.path))
        return;
    QJsonArray headerNames;
    QJsonArray cookieNames;
    for (const auto& [name, value] : exchange.headers) {
        headerNames.append(QString::fromLatin1(name));
        if (name.compare("Cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray& pair : value.split(';')) {
                // Only the part before the first "=" is kept: "a=1; b=2" is recorded as "a" and
                // "b".
                const QByteArray cookie = pair.trimmed().split('=').value(0);
                if (!cookie.isEmpty())
                    cookieNames.append(QString::fromUtf8(cookie));
            }
        }
    }
    // Which token came is told by its state only; token and cookie values are never kept.
    QString auth = QStringLiteral("missing");
    const QByteArray authorization = exchange.header("Authorization");
    if (authorization.startsWith("Bearer ")) {
        QString userId;
        // This runs after the request was handled, so the state recorded is the token's state at
        // that point, not on arrival.
        switch (m_state->checkToken(QString::fromUtf8(authorization.mid(7)), &userId)) {
        case ServiceState::TokenStatus::Valid: auth = QStringLiteral("valid"); break;
        case ServiceState::TokenStatus::Expired: auth = QStringLiteral("expired"); break;
        case ServiceState::TokenStatus::Unknown: auth = QStringLiteral("unknown"); break;
        case ServiceState::TokenStatus::Missing: auth = QStringLiteral("empty"); break;
        }
    }
    QJsonObject queryItems;
    for (const auto& [name, value] : exchange.query.queryItems(QUrl::FullyDecoded)) {
        // Of a repeated name the first value is kept here; "query" still holds the whole string.
        if (!queryItems.contains(name))
            queryItems.insert(name, value);
    }
    QJsonObject entry{{"seq", m_recordedCount++},
                      {"method", QString::fromLatin1(exchange.method)},
                      {"path", exchange.path},
                      {"query", exchange.query.query(QUrl::FullyEncoded)},
                      {"queryItems", queryItems},
                      {"headers", headerNames},
                      {"cookies", cookieNames},
                      {"auth", auth},
                      {"contentType", QString::fromLatin1(exchange.header("Content-Type"))},
                      {"bodyBytes", exchange.body.size()},
                      {"status", status}};
    // Login bodies are left out whatever their size, and others above 4096 bytes are recorded by
    // their length only.
    if (exchange.body.size() <= 4096 && exchange.path != QLatin1String("/login")) {
        const QJsonDocument body = QJsonDocument::fromJson(exchange.body);
        if (body.isObject())
            entry.insert("json", body.object());
    }
    if (const std::optional<QByteArray> boundary = multipartBoundary(exchange.header("Content-Type"))) {
        QString error;
        QJsonArray parts;
        // For multipart bodies the names, types and sizes of the parts are kept, not their data,
        // so uploads do not pile up in memory.
        for (const MultipartPart& part : parseMultipart(exchange.body, *boundary, &error)) {
            parts.append(QJsonObject{{"name", part.name}, {"filename", part.filename},
                                     {"contentType", QString::fromLatin1(part.contentType)},
                                     {"bytes", part.data.size()}});
        }
        entry.insert("parts", parts);
    }
    m_recent.append(entry);
    // The oldest entries go first. Sequence numbers are not reused, so a gap between "since" and
    // the first entry listed can mean that entries were pushed out.
    while (m_recent.size() > maxRecorded)
        m_recent.removeFirst();
}
