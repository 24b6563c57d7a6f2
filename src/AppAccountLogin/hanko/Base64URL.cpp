/*
 * Converts between bytes and base64url text with Qt's base64 routines, the decoder first bringing
 * its input back to the standard alphabet and padding.
 */
#include "AppAccountLogin/hanko/Base64URL.h"

QString base64URLEncoded(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> base64URLDecoded(const QString &text)
{
    QByteArray standard = text.toUtf8();
    standard.replace('-', '+').replace('_', '/');
    // Fills the last group of four: "TWE" gets one "=", "TQ" gets two, and "TWFu" stays as it is.
    if (const qsizetype remainder = standard.size() % 4)
        standard.append(4 - remainder, '=');
    // Decoded as standard base64: the url alphabet would refuse "+" and "/".
    QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        standard, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}
