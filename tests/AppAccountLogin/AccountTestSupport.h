#pragma once

#include "ServiceTestSupport.h"

#include <QStringList>
#include <QUrl>

// The lines of the account module's categories ("tovix.account", "tovix.account.user"), and every
// line of the process, from the moment a capture is made (LogCapture installed once for the
// process).
class AccountLogCapture
{
public:
    AccountLogCapture()
    {
        static const bool installed = (LogCapture::install(), true);
        Q_UNUSED(installed);
        LogCapture::clear();
    }
    static QStringList lines() { return LogCapture::linesOfCategory(u"tovix.account"); }
    static QStringList everything() { return LogCapture::lines(); }
};

// The text of a user record as a sign-in link carries it.
inline QString userItem(const char *json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
}
