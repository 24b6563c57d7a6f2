#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The service serves every stored picture in several sizes whose addresses differ only in the last
// path segment ("thumbnail", "medium", "public"). These rewrite an address to another size; a path
// without a variant segment gets one appended. Absent when the address is not a valid one.
std::optional<QUrl> imageVariant(const QUrl &url, const QString &variant);
std::optional<QUrl> thumbnailVariant(const QUrl &url);
std::optional<QUrl> mediumVariant(const QUrl &url);
std::optional<QUrl> publicVariant(const QUrl &url);
