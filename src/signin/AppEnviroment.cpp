#include "signin/AppEnviroment.h"

#include <QMutex>

namespace {

struct Slots {
    QMutex mutex;
    QString AppName, AppEnName, MainAppBundleID, AppleID, AppGroup, AnalyticsAppSecret;
    QString AppUsagePolicy, AppPrivacyPolicy, AppHowToUse, AppQRCode, APIOrigin;
    QStringList AvaliableSchemes;
    QString DefaultsCurrentUserKey = QStringLiteral("currentMainVelnoriaUser");
    QString DefaultsCurrentUserToken = QStringLiteral("currentVelnoriaUserToken");
    QString DefaultsExtraSetting = QStringLiteral("currentExtraSetting");
    QString DefaultsAppIsFirstInstalledKey = QStringLiteral("AppIsFirstInstalled");
};

Slots &slotStore()
{
    static Slots *s = new Slots; // read from network threads until the process ends
    return *s;
}

template <class T>
T get(T Slots::*slot)
{
    QMutexLocker lock(&slotStore().mutex);
    return slotStore().*slot;
}

template <class T>
void put(T Slots::*slot, const T &value)
{
    QMutexLocker lock(&slotStore().mutex);
    slotStore().*slot = value;
}

} // namespace

#define TOVIX_ENV_SLOT(Type, Name)                                                   \
    Type AppEnviroment::Name() { return get(&Slots::Name); }                         \
    void AppEnviroment::set##Name(const Type &value) { put(&Slots::Name, value); }

TOVIX_ENV_SLOT(QString, AppName)
TOVIX_ENV_SLOT(QString, AppEnName)
TOVIX_ENV_SLOT(QStringList, AvaliableSchemes)
TOVIX_ENV_SLOT(QString, MainAppBundleID)
TOVIX_ENV_SLOT(QString, AppleID)
TOVIX_ENV_SLOT(QString, AppGroup)
TOVIX_ENV_SLOT(QString, AnalyticsAppSecret)
TOVIX_ENV_SLOT(QString, AppUsagePolicy)
TOVIX_ENV_SLOT(QString, AppPrivacyPolicy)
TOVIX_ENV_SLOT(QString, AppHowToUse)
TOVIX_ENV_SLOT(QString, AppQRCode)
TOVIX_ENV_SLOT(QString, APIOrigin)
TOVIX_ENV_SLOT(QString, DefaultsCurrentUserKey)
TOVIX_ENV_SLOT(QString, DefaultsCurrentUserToken)
TOVIX_ENV_SLOT(QString, DefaultsExtraSetting)
TOVIX_ENV_SLOT(QString, DefaultsAppIsFirstInstalledKey)

#undef TOVIX_ENV_SLOT

AppSettings::Suite AppEnviroment::sharedDefaults()
{
    // The app-group suite always exists here (one JSON file of AppSettings), so there is no
    // fallback to the standard suite to take.
    return appGroupSuite();
}
