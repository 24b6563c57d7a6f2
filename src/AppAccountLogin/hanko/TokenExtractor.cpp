#include "AppAccountLogin/hanko/TokenExtractor.h"

#include <QRegularExpression>

TokenExtractor::TokenExtractor(const Headers &httpResponse, bool xAuthEnabled)
    : m_httpResponse(httpResponse), m_xAuthEnabled(xAuthEnabled)
{
}

HankoResult<QString> TokenExtractor::extract() const
{
    // No options: case matters, and "." stops at the line break between joined cookie lines.
    static const QRegularExpression cookie{QString::fromLatin1(cookiePattern)};
    Q_ASSERT(cookie.isValid());

    QByteArray setCookie;
    bool hasSetCookie = false;
    for (const auto &[name, value] : m_httpResponse) {
        if (name.compare("X-Auth-Token", Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0) {
            // Qt hands repeated Set-Cookie fields over as one value, a line each; do the same.
            if (hasSetCookie)
                setCookie += '\n';
            setCookie += value;
            hasSetCookie = true;
        }
    }
    if (!hasSetCookie)
        return HankoError::noJwt();
    const QRegularExpressionMatch match = cookie.match(QString::fromLatin1(setCookie));
    if (!match.hasMatch())
        return HankoError::noJwt();
    return match.captured(1);
}
