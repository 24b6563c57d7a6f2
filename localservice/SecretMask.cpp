#include "SecretMask.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr QLatin1StringView hidden("***");

QString maskCookieValues(QString pairs)
{
    static const QRegularExpression value(QStringLiteral(R"(=[^;,]*)"));
    return pairs.replace(value, QStringLiteral("=") + hidden);
}

void maskingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line = maskSecrets(qFormatLogMessage(type, context, message)).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

QString maskSecrets(const QString& line)
{
    using Pattern = QRegularExpression;
    // Each keeps its first group and hides the rest of its match.
    static const Pattern wholeValues[] = {
        Pattern(QStringLiteral(R"((\bBearer\s+)\S+)"), Pattern::CaseInsensitiveOption),
        Pattern(QStringLiteral(R"((\b(?:Authorization|X-Debug-Secret)\s*[:=]\s*).+)"), Pattern::CaseInsensitiveOption),
        Pattern(QStringLiteral(R"(([?&;\s](?:token|hanko|access_token)=)[^&;\s]+)"), Pattern::CaseInsensitiveOption),
        Pattern(QStringLiteral(R"((\b)tvx\.[0-9a-f]{8,})")),
    };
    static const Pattern cookies(QStringLiteral(R"(\b(?:Set-)?Cookie\s*[:=]\s*(.*))"), Pattern::CaseInsensitiveOption);

    QString out = line;
    for (const Pattern& pattern : wholeValues)
        out.replace(pattern, QStringLiteral("\\1") + hidden);
    const QRegularExpressionMatch cookie = cookies.match(out);
    if (cookie.hasMatch())
        out.replace(cookie.capturedStart(1), cookie.capturedLength(1), maskCookieValues(cookie.captured(1)));
    return out;
}

void installMaskingMessageHandler()
{
    qInstallMessageHandler(maskingHandler);
}
