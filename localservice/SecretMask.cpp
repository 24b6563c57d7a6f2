/*
 * Masks secrets in log lines. maskSecrets() first runs the patterns that hide a whole value, then
 * treats a cookie header pair by pair. The message handler sends the fully formatted line through
 * it, so text added by the message pattern is masked as well.
 */
#include "SecretMask.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr QLatin1StringView hidden("***");

struct Patterns {
    // The last pattern's group is empty: it is there so that one replacement text fits the whole
    // list.
    std::vector<QRegularExpression> wholeValues; // each keeps its first group, hides the rest
    QRegularExpression cookies;                  // the pairs after "Cookie:" or "Set-Cookie:"
    QRegularExpression cookieValue;
};

// Made once and never destroyed: messages still come while the program's statics go away.
const Patterns& patterns()
{
    using Pattern = QRegularExpression;
    static const Patterns* const made = new Patterns{
        {Pattern(QStringLiteral(R"((\bBearer\s+)\S+)"), Pattern::CaseInsensitiveOption),
         Pattern(QStringLiteral(R"((\b(?:Authorization|X-Debug-Secret)\s*[:=]\s*).+)"), Pattern::CaseInsensitiveOption),
         Pattern(QStringLiteral(R"(([?&;\s](?:token|hanko|access_token)=)[^&;\s]+)"), Pattern::CaseInsensitiveOption),
         Pattern(QStringLiteral(R"((\b)tvx\.[0-9a-f]{8,})"))},
        Pattern(QStringLiteral(R"(\b(?:Set-)?Cookie\s*[:=]\s*(.*))"), Pattern::CaseInsensitiveOption),
        Pattern(QStringLiteral(R"(=[^;,]*)"))};
    return *made;
}

void maskingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line = maskSecrets(qFormatLogMessage(type, context, message)).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    // Flushed before a fatal message aborts the process, since abort() need not write out buffered
    // text.
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

QString maskSecrets(const QString& line)
{
    const Patterns& all = patterns();
    QString out = line;
    // Order matters little to the result: "Authorization: Bearer abc" becomes "Authorization:
    // Bearer ***" and then "Authorization: ***".
    for (const QRegularExpression& pattern : all.wholeValues)
        out.replace(pattern, QStringLiteral("\\1") + hidden);
    // Matched against out, not line, because the replacements above may have shifted the
    // positions. "Cookie: a=1; b=2" becomes "Cookie: a=***; b=***".
    const QRegularExpressionMatch cookie = all.cookies.match(out);
    if (cookie.hasMatch()) {
        QString pairs = cookie.captured(1);
        out.replace(cookie.capturedStart(1), cookie.capturedLength(1),
                    pairs.replace(all.cookieValue, QStringLiteral("=") + hidden));
    }
    return out;
}

void installMaskingMessageHandler()
{
    qInstallMessageHandler(maskingHandler);
}
