/*
 * Holds the application's launch-time values in one guarded structure that lives for the whole
 * process. Each public getter and setter is generated by a macro and goes through get() or put(),
 * which name the slot by a pointer to member. A getter hands out a copy, so a caller never holds a
 * reference into the shared structure.
 */
#include "signin/AppEnviroment.h"

#include "AppBasic/Guarded.h"

namespace {

struct Slots {
    QString AppName, AppEnName, MainAppBundleID, AppleID, AppGroup, AnalyticsAppSecret;
    QString AppUsagePolicy, AppPrivacyPolicy, AppHowToUse, AppQRCode, APIOrigin;
    QStringList AvaliableSchemes;
    // These four start filled, so the persisted entries have names even if no setter runs.
    QString DefaultsCurrentUserKey = QStringLiteral("currentMainVelnoriaUser");
    QString DefaultsCurrentUserToken = QStringLiteral("currentVelnoriaUserToken");
    QString DefaultsExtraSetting = QStringLiteral("currentExtraSetting");
    QString DefaultsAppIsFirstInstalledKey = QStringLiteral("AppIsFirstInstalled");
};

Guarded<Slots> &slotStore()
{
    static auto *s = new Guarded<Slots>; // read from network threads until the process ends
    return *s;
}

// The lambda returns by value, so the copy is made inside with() and a later put() cannot change
// what the caller received.
template <class T>
T get(T Slots::*slot)
{
    return slotStore().with([slot](const Slots &s) { return s.*slot; });
}

template <class T>
void put(T Slots::*slot, const T &value)
{
    slotStore().with([&](Slots &s) { s.*slot = value; });
}

} // namespace

// `Name` has to match both the Slots member and the declarations in the class: (QString, AppName)
// gives AppName() and setAppName(), both on Slots::AppName.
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
