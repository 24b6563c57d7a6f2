#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// base64url without padding: standard base64, "+" as "-", "/" as "_", no "=".
QString base64URLEncoded(const QByteArray &bytes);
// The reverse, padding restored; nothing when the text is not base64 after the swap. Standard
// "+" and "/" are taken as well, since only "-" and "_" are swapped.
std::optional<QByteArray> base64URLDecoded(const QString &text);
