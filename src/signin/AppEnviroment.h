#pragma once

#include "AppBasic/AppSettings.h"

#include <QString>
#include <QStringList>

// Launch-time slots of the application. Every text slot starts empty (the key-name slots start with
// their key names); the entry writes the launch values once, before the first window, through
// writeLaunchValues(). Reads may come from any thread.
class AppEnviroment
{
public:
    AppEnviroment() = delete;

    static QString AppName();
    static void setAppName(const QString &value);
    static QString AppEnName();
    static void setAppEnName(const QString &value);
    static QStringList AvaliableSchemes();
    static void setAvaliableSchemes(const QStringList &value);
    static QString MainAppBundleID();
    static void setMainAppBundleID(const QString &value);
    static QString AppleID();
    static void setAppleID(const QString &value);
    static QString AppGroup();
    static void setAppGroup(const QString &value);
    static QString AnalyticsAppSecret();
    static void setAnalyticsAppSecret(const QString &value);
    static QString AppUsagePolicy();
    static void setAppUsagePolicy(const QString &value);
    static QString AppPrivacyPolicy();
    static void setAppPrivacyPolicy(const QString &value);
    static QString AppHowToUse();
    static void setAppHowToUse(const QString &value);
    static QString AppQRCode();
    static void setAppQRCode(const QString &value);

    // The service's base address (the request executor's base URL).
    static QString APIOrigin();
    static void setAPIOrigin(const QString &value);

    // Names of the persisted entries.
    static QString DefaultsCurrentUserKey();
    static void setDefaultsCurrentUserKey(const QString &value);
    static QString DefaultsCurrentUserToken();
    static void setDefaultsCurrentUserToken(const QString &value);
    static QString DefaultsExtraSetting();
    static void setDefaultsExtraSetting(const QString &value);
    static QString DefaultsAppIsFirstInstalledKey();
    static void setDefaultsAppIsFirstInstalledKey(const QString &value);

    // The suite that holds the signed-in user, the service-wide settings and the first-run state.
    static AppSettings::Suite sharedDefaults();
};
