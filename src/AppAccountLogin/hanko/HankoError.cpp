/*
 * Builds the errors that carry details and renders any error as one line. Each factory fills only
 * its own kind's members and leaves the rest at their defaults, so check the kind before reading
 * them.
 */
#include "AppAccountLogin/hanko/HankoError.h"

HankoError HankoError::httpError(qint64 code, QString message)
{
    HankoError error(Kind::httpError);
    error.m_code = code;
    error.m_message = std::move(message);
    return error;
}

HankoError HankoError::session(QNetworkReply::NetworkError networkError, QString description)
{
    HankoError error(Kind::session);
    error.m_networkError = networkError;
    error.m_message = std::move(description);
    return error;
}

HankoError HankoError::decoding(superjson::DecodingError decodingError)
{
    HankoError error(Kind::decoding);
    error.m_decodingError = std::move(decodingError);
    return error;
}

QString HankoError::description() const
{
    switch (m_kind) {
    case Kind::httpError:
        return QStringLiteral("httpError(%1, %2)").arg(m_code.value_or(0)).arg(m_message.value_or(QString()));
    case Kind::invalidResponse:
        return QStringLiteral("invalidResponse");
    case Kind::invalidResponseType:
        return QStringLiteral("invalidResponseType");
    case Kind::noJwt:
        return QStringLiteral("noJwt");
    case Kind::session:
        // The enum goes out as its number: a refused connection starts "session(1, ".
        return QStringLiteral("session(%1, %2)").arg(int(m_networkError)).arg(m_message.value_or(QString()));
    case Kind::decoding:
        // The dereference relies on decoding() being the only maker of this kind, and it always
        // sets the error.
        return QStringLiteral("decoding(%1)").arg(QString::fromStdString(m_decodingError->what()));
    case Kind::insecureBaseURL:
        return QStringLiteral("insecureBaseURL");
    }
    return {};
}
