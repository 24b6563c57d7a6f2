#include "AppBasic/LogRedaction.h"

#include <QRegularExpression>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QString kMask = QStringLiteral("<redacted>");

using RE = QRegularExpression;

QString maskAll(const QString &)
{
    return kMask;
}

// "a=1; b=2" -> "a=<redacted>; b=<redacted>"; names stay so a line is still useful.
QString maskCookiePairs(const QString &pairs)
{
    static const RE pair(QStringLiteral(R"(([^=;,\s]+)\s*=\s*[^;,]*)"));
    QString out = pairs;
    out.replace(pair, QStringLiteral("\\1=") + kMask);
    return out;
}

// Every text value of a map printed as JSON (also escaped inside a quoted string) or by QDebug
// (QMap, QHash, QVariantMap); keys and other values stay.
QString maskMapValues(const QString &text)
{
    static const RE jsonPair(QStringLiteral(R"((\\?"[^"\\]*\\?"\s*:\s*\\?")[^"\\]*)"));
    static const RE debugPair(QStringLiteral(R"((\(\s*"[^"\\]*"\s*,\s*(?:QVariant\(\s*\w+\s*,\s*)?")[^"\\]*)"));
    QString out = text;
    out.replace(jsonPair, QStringLiteral("\\1") + kMask);
    out.replace(debugPair, QStringLiteral("\\1") + kMask);
    return out;
}

// One kind of secret: the last capture group of each match is replaced by mask(captured text).
struct RedactionRule
{
    RE pattern;
    QString (*mask)(const QString &);
};

RedactionRule rule(const char *pattern, QString (*mask)(const QString &) = maskAll)
{
    return {RE(QString::fromLatin1(pattern), RE::CaseInsensitiveOption | RE::MultilineOption), mask};
}

const std::vector<RedactionRule> &redactionTable()
{
    // Never destroyed: the warm-up thread may still be compiling it when a short run ends.
    static const auto *table = new std::vector<RedactionRule>{
        // "Bearer <token>", anywhere.
        rule(R"(\bBearer\s+([^\s"',;]+))"),
        // "Authorization: <value>" that is not a bearer token (masked above).
        rule(R"(\bAuthorization["']?\s*[:=]\s*["']?(?!Bearer\b)((?:(?:Basic|Digest|Negotiate|NTLM|Token)\s+)?[^\s"',;]+))"),
        // "X-Auth-Token: …", "X-Session-Id=…", "Proxy-Authorization: …": a hyphenated header
        // name that speaks of a token, authentication, a session, a key, a secret or a password.
        rule(R"(\b(?=[a-z0-9-]*(?:token|auth|session|key|secret|passw))[a-z0-9]+(?:-[a-z0-9]+)+["']?\s*[:=]\s*["']?(?!Bearer\b)((?:(?:Basic|Digest|Negotiate|NTLM|Token)\s+)?[^\s"',;]+))"),
        // "Cookie: a=1; b=2", "Set-Cookie: a=1; Path=/".
        rule(R"(\b(?:Set-)?Cookie["']?\s*[:=]\s*["']?([^"'\r\n]*))", maskCookiePairs),
        // qDebug() << QNetworkCookie: QNetworkCookie("name=value; secure; …").
        rule(R"(\bQNetworkCookie\(\s*"[^="]*=([^;"]*))"),
        // A map after the word "cookie" on the line: {"a":"1"}, QMap(("a", "1")), QJsonObject(…).
        rule(R"(cookie[^\r\n{]*?((?:\{|\b(?:QMap|QHash|QJsonObject)\()[^\r\n]*))", maskMapValues),
        // token=…, "access_token": "…", hanko=… (also at the start of a line), ("hanko", "…"),
        // and percent-encoded token%3D… inside another address: there an item also starts after
        // an encoded '?', '&', ';' or space (once or twice encoded) and ends at an encoded '&'.
        rule(R"((?:^|[^a-z0-9_%]|%(?:25)?(?:3F|26|3B|20))(?:[a-z_]*token|hanko)(?:["']?\s*[=:]|["']\s*,)\s*["']?([^&\s"',;})]+))"),
        rule(R"((?:^|[^a-z0-9_%]|%(?:25)?(?:3F|26|3B|20))(?:[a-z_]*token|hanko)%(?:25)?3D((?:[^%&\s"',;]|%(?!(?:25)?26)[0-9a-f]{2})+))"),
    };
    return *table;
}

} // namespace

QString redactSecrets(const QString &line)
{
    QString out = line;
    for (const RedactionRule &r : redactionTable()) {
        QString result;
        qsizetype last = 0;
        auto it = r.pattern.globalMatch(out);
        if (!it.hasNext())
            continue;
        while (it.hasNext()) {
            const auto m = it.next();
            const int group = m.lastCapturedIndex();
            result += QStringView(out).mid(last, m.capturedStart(group) - last);
            result += r.mask(m.captured(group));
            last = m.capturedEnd(group);
        }
        result += QStringView(out).mid(last);
        out = std::move(result);
    }
    return out;
}

namespace {

void redactingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString line = redactSecrets(qFormatLogMessage(type, context, message));
    // Plain lines go to standard output; warnings and worse to standard error.
    FILE *stream = (type == QtDebugMsg || type == QtInfoMsg) ? stdout : stderr;
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
    std::fflush(stream);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void installRedactingMessageHandler()
{
    qInstallMessageHandler(redactingHandler);
    // Each pattern is compiled at its first match, which the first line a start logs would wait
    // for: compile them beside the start instead (a line logged meanwhile waits for the rest).
    std::thread([] { redactSecrets(QString()); }).detach();
}
