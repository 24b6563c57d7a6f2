/*
 * Works out the three service origins and fills the AppEnviroment and Config slots from them. Each
 * origin comes from an environment variable if that holds a usable web address, otherwise from the
 * build. The page addresses are then made by appending paths to an origin, which relies on
 * launchOrigin() having removed trailing slashes.
 */
#include "signin/LaunchValues.h"

#include "AppBasic/AppSettings.h"
#include "AppBasic/WebAddress.h"
#include "signin/AppEnviroment.h"
#include "signin/Config.h"

#include <QDebug>
#include <QUrl>

#ifndef TOVIX_API_ORIGIN
#error "TOVIX_API_ORIGIN must be defined by the build"
#endif

namespace {

// Strict mode makes QUrl reject malformed text instead of repairing it, so a mistyped override is
// not silently altered into another address.
bool isWebOrigin(const QString &text)
{
    return isWebAddress(QUrl(text, QUrl::StrictMode));
}

// Removes every trailing slash, not just one, from its own copy of the text.
QString withoutTrailingSlash(QString text)
{
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace

QString launchOrigin(const char *name, const QString &builtIn)
{
    const QString override = qEnvironmentVariable(name).trimmed();
    // An unset variable and one holding only spaces both take the built-in origin without a
    // warning; only a non-empty value that fails the check is logged.
    if (!override.isEmpty()) {
        if (isWebOrigin(override))
            return withoutTrailingSlash(override);
        qWarning().noquote() << "Launch:" << name << "is not an http(s) address; using the built-in origin";
    }
    return withoutTrailingSlash(builtIn);
}

void writeLaunchValues()
{
    const QString api = launchOrigin("TOVIX_API_ORIGIN", QStringLiteral(TOVIX_API_ORIGIN));
    const QString login = launchOrigin("TOVIX_LOGIN_ORIGIN", QStringLiteral(TOVIX_LOGIN_ORIGIN));
    const QString help = launchOrigin("TOVIX_HELP_ORIGIN", QStringLiteral(TOVIX_HELP_ORIGIN));

    AppEnviroment::setAppName(QStringLiteral("图秀"));
    AppEnviroment::setAppEnName(QStringLiteral("Tovix"));
    AppEnviroment::setAppleID({}); // the app has no store listing
    AppEnviroment::setMainAppBundleID(QStringLiteral("app.tovix.Tovix"));
    // Reads the slot set on the line before, so the order matters; the result is
    // "group.app.tovix.Tovix".
    AppEnviroment::setAppGroup(QStringLiteral("group.") + AppEnviroment::MainAppBundleID());
    AppEnviroment::setAvaliableSchemes({QStringLiteral("drovane"), QStringLiteral("tovix")});
    AppEnviroment::setAPIOrigin(api);
    // host() drops the scheme and any port, leaving the bare name that a cookie domain needs.
    Config::setCookieHost(QUrl(login).host());
    Config::setLoginURL(login);
    Config::setProfileURL(login + QStringLiteral("/profile"));
    AppEnviroment::setAppPrivacyPolicy(help + QStringLiteral("/pages/Tovix-Privacy-Policy"));
    AppEnviroment::setAppUsagePolicy(help + QStringLiteral("/pages/Tovix-usage"));
    AppEnviroment::setAppHowToUse(help + QStringLiteral("/tovix/how-to-use.html"));
    AppEnviroment::setAppQRCode(help + QStringLiteral("/tovix/tovix_qr_code.JPG"));
    // Never compiled in: a user or packager may set it in the standard suite.
    AppEnviroment::setAnalyticsAppSecret(
        AppSettings::shared().value(standardSuite(), QStringLiteral("AnalyticsAppSecret")).toString());
}
