#pragma once

#include "ServiceTestSupport.h"

#include <QRegularExpression>
#include <QStringList>

// The dev user of the local service, stored as a sign-in leaves it.
inline MainUserPtr devUser()
{
    VelnoriaUser record;
    record.UserID = QStringLiteral("u_dev");
    record.Email = QStringLiteral("dev@tovix.test");
    HankoCreateUserResponse hanko;
    hanko.userID = QStringLiteral("u_dev");
    hanko.email = QStringLiteral("dev@tovix.test");
    return MainUser::create(record, hanko);
}

// The titles of the toasts shown in the app's toast containers (the "HUD:" lines of the log); the
// service core's, which go through the toast hook, LogCapture::toasts() holds apart.
inline QStringList windowToasts()
{
    static const QRegularExpression title(QStringLiteral(R"re(^HUD:.*title: "(.*)", subTitle: )re"));
    QStringList out;
    for (const QString &line : LogCapture::lines()) {
        if (const auto m = title.match(line); m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

// The log from the moment it is made (LogCapture installed once for the process).
class ShellLogCapture
{
public:
    ShellLogCapture()
    {
        static const bool installed = (LogCapture::install(), true);
        Q_UNUSED(installed);
        LogCapture::clear();
    }
    static void clear() { LogCapture::clear(); }
    static QStringList lines() { return LogCapture::lines(); }
    static int count(const QString &line) { return int(lines().count(line)); }
    static QStringList toasts() { return windowToasts(); }
};
