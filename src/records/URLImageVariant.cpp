/*
 * Rewrites a picture address to another size by replacing or appending the last path segment,
 * leaving the query and the other parts alone.
 */
#include "records/URLImageVariant.h"

#include <QRegularExpression>

std::optional<QUrl> imageVariant(const QUrl &url, const QString &variant)
{
    if (!url.isValid())
        return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    if (path.endsWith(u'/'))
        path.chop(1); // one slash only
    // The leading slash makes this match whole segments: "/a/medium/" loses its slash and becomes
    // "/a/thumbnail", while "/a/mymedium" gets "/thumbnail" appended.
    if (path.endsWith(u"/thumbnail") || path.endsWith(u"/medium") || path.endsWith(u"/public")) {
        static const QRegularExpression last(QStringLiteral("/(?:(?:thumbnail|medium|public))?$"));
        const QRegularExpressionMatch m = last.match(path);
        path.replace(m.capturedStart(), m.capturedLength(), variant);
    } else {
        path += variant;
    }
    QUrl result(url);
    // The path was read decoded, so it is set in decoded mode; otherwise a literal "%" could be
    // taken as an escape.
    result.setPath(path, QUrl::DecodedMode);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QUrl> thumbnailVariant(const QUrl &url) { return imageVariant(url, QStringLiteral("/thumbnail")); }
std::optional<QUrl> mediumVariant(const QUrl &url) { return imageVariant(url, QStringLiteral("/medium")); }
std::optional<QUrl> publicVariant(const QUrl &url) { return imageVariant(url, QStringLiteral("/public")); }
