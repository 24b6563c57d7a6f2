#pragma once

#include "ServiceTestSupport.h"
#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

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

// The process's own folders inside `home` (config, cache, data, and the runtime folder owner-only,
// as the desktop makes it), for a suite that runs the app as a user would.
inline bool usePrivateFolders(const QTemporaryDir &home)
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(name);
        if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        qputenv(name, path.toUtf8());
    }
    return true;
}

// The four looks a screenshot suite writes, as rows "light-zh", "dark-zh", "light-en", "dark-en".
inline void addLookRows()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("english");
    QTest::newRow("light-zh") << false << false;
    QTest::newRow("dark-zh") << true << false;
    QTest::newRow("light-en") << false << true;
    QTest::newRow("dark-en") << true << true;
}

// Puts the app in the current row's look; gives the row's name, for the picture's file name.
inline QString applyLook()
{
    QFETCH(bool, dark);
    QFETCH(bool, english);
    LanguageSettings::shared().setSelectedLanguage(english ? Languages::en : Languages::zhHans);
    ColorSchemeSettings::shared().setSelectedAppearance(dark ? ColorSchemeAppearance::dark : ColorSchemeAppearance::light);
    return QString::fromLatin1(QTest::currentDataTag());
}
