/*
 * Keeps the environment and developer-mode switches in the settings store, and maps environments
 * and preview devices to and from their texts. Reads build a short-lived accessor each time, so no
 * copy is cached here. Both setters store the value first and then schedule the same ending of the
 * process. The device functions share one table, apart from the default list, which is written out
 * separately.
 */
#include "AppBasic/EnviromentDevMode.h"

#include "AppBasic/AppSettings.h"
#include "AppBasic/AppUserDefault.h"
#include "AppBasic/Dispatch.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Settings are written lazily, so they are saved before the process goes.
void endProcessSoon()
{
    // The block is queued, so the setter returns to its caller before anything ends. The sync has
    // to come before exit, or the value just set could be lost.
    delay(0.12, [] {
        AppSettings::shared().sync();
        QCoreApplication::exit(0);
    });
}

} // namespace

QString rawValue(EnvironmentType type)
{
    return type == EnvironmentType::debug ? QStringLiteral("debug") : QStringLiteral("release");
}

std::optional<EnvironmentType> environmentTypeFromRawValue(const QString &text)
{
    if (text == QLatin1String("release"))
        return EnvironmentType::release;
    if (text == QLatin1String("debug"))
        return EnvironmentType::debug;
    return std::nullopt;
}

EnviromentDevMode &EnviromentDevMode::shared()
{
    static auto *instance = new EnviromentDevMode; // lives until the process ends
    return *instance;
}

EnvironmentType EnviromentDevMode::environment() const
{
    // The optional type tells a missing entry from a stored one. Both a missing entry and an
    // unknown text, such as "Release" with a capital, end up as the default.
    const AppUserDefault<std::optional<QString>> stored(QString::fromLatin1(environmentKey), std::nullopt);
    if (const auto text = stored.value())
        return environmentTypeFromRawValue(*text).value_or(defaultEnvironment);
    return defaultEnvironment;
}

// The stored value is not compared first, so setting the environment already in force ends the
// process too.
void EnviromentDevMode::setEnvironment(EnvironmentType environment)
{
    AppUserDefault<QString>(QString::fromLatin1(environmentKey), {}).setValue(rawValue(environment));
    endProcessSoon();
}

bool EnviromentDevMode::developerMode() const
{
    return AppUserDefault<bool>(QString::fromLatin1(developerModeKey), false).value();
}

void EnviromentDevMode::setDeveloperMode(bool on)
{
    AppUserDefault<bool>(QString::fromLatin1(developerModeKey), false).setValue(on);
    endProcessSoon();
}

namespace {
struct DeviceName {
    PreviewDevice device;
    const char *name;
};
// The order here is the order of allPreviewDevices. The text is matched whole and by case, and
// need not follow the enumerator: PreviewDevice::iPhone12 is "iPhone 14" in both directions.
constexpr DeviceName kDevices[] = {
    {PreviewDevice::iPhoneSE, "iPhone SE (3rd generation)"},
    {PreviewDevice::iPhone8, "iPhone 8"},
    {PreviewDevice::iPhone12, "iPhone 14"},
    {PreviewDevice::iPhone14ProMax, "iPhone 14 Pro Max"},
    {PreviewDevice::iPadAir, "iPad Air (5th generation)"},
};
} // namespace

QString rawValue(PreviewDevice device)
{
    for (const auto &d : kDevices)
        if (d.device == device)
            return QString::fromLatin1(d.name);
    return {};
}

std::optional<PreviewDevice> previewDeviceFromRawValue(const QString &text)
{
    for (const auto &d : kDevices)
        if (text == QLatin1String(d.name))
            return d.device;
    return std::nullopt;
}

QList<PreviewDevice> allPreviewDevices()
{
    QList<PreviewDevice> all;
    for (const auto &d : kDevices)
        all << d.device;
    return all;
}

QList<PreviewDevice> defaultPreviewDevices()
{
    return {PreviewDevice::iPhoneSE, PreviewDevice::iPhone12, PreviewDevice::iPhone14ProMax, PreviewDevice::iPadAir};
}
