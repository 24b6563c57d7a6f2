#include "AppBasic/WebAddress.h"

#include <QUrl>

bool isWebAddress(const QUrl &url)
{
    // QUrl keeps schemes in lower case.
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}
