#include "AppBasic/LogRedaction.h"

#include <QRegularExpression>

#include <cstdio>

namespace {

const QString kMask = QStringLiteral("<redacted>");

QString maskCookiePairs(const QString &pairs)
{
    // "a=1; b=2" -> "a=<redacted>; b=<redacted>"; names stay so a line is still useful.
    static const QRegularExpression pair(QStringLiteral(R"(([^=;,\s]+)\s*=\s*[^;,]*)"));
    QString out = pairs;
    out.replace(pair, QStringLiteral("\\1=") + kMask);
    return out;
}

} // namespace

QString redactSecrets(const QString &line)
{
    using RE = QRegularExpression;
    static const RE bearer(QStringLiteral(R"((\bBearer)\s+[^\s"',;]+)"), RE::CaseInsensitiveOption);
    static const RE authorization(QStringLiteral(R"((\bAuthorization["']?\s*[:=]\s*["']?)(?!Bearer\b)[^\s"',;]+)"),
                                  RE::CaseInsensitiveOption);
    static const RE cookieHeader(QStringLiteral(R"((\b(?:Set-)?Cookie["']?\s*[:=]\s*["']?)([^"'\r\n]*))"),
                                 RE::CaseInsensitiveOption);
    static const RE tokenItem(QStringLiteral(R"(([?&;\s"'{,](?:token|access_token|hanko)["']?\s*[=:]\s*["']?)[^&\s"',;}]+)"),
                              RE::CaseInsensitiveOption);

    QString out = line;
    out.replace(bearer, QStringLiteral("\\1 ") + kMask);
    out.replace(authorization, QStringLiteral("\\1") + kMask);

    QString result;
    qsizetype last = 0;
    auto it = cookieHeader.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        result += out.mid(last, m.capturedStart(2) - last);
        result += maskCookiePairs(m.captured(2));
        last = m.capturedEnd(2);
    }
    result += out.mid(last);

    result.replace(tokenItem, QStringLiteral("\\1") + kMask);
    return result;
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
}
