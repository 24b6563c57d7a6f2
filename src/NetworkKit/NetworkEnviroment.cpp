/*
 * Reads and writes two persisted switches, the service environment and developer mode, and ends
 * the run after either is written. Nothing is cached here: each getter asks AppSettings again and
 * falls back to release or off when the value is missing or of the wrong type. Both setters end in
 * scheduleExit(), which calls a replaceable hook or quits the application.
 */
#include "NetworkKit/NetworkEnviroment.h"

#include "AppBasic/AppSettings.h"
#include "AppBasic/Dispatch.h"

#include <QCoreApplication>
#include <QMutex>

namespace {

constexpr EnvironmentType kDefaultEnvironment = EnvironmentType::release;

QMutex &exitMutex()
{
    static QMutex m;
    return m;
}

// Read and replaced only while exitMutex() is held.
NetworkEnviroment::Exit &exitHook()
{
    static NetworkEnviroment::Exit hook;
    return hook;
}

} // namespace

QString environmentTypeText(EnvironmentType type)
{
    return type == EnvironmentType::debug ? QStringLiteral("debug") : QStringLiteral("release");
}

// The exact inverse of environmentTypeText(); matching is case-sensitive, so "Debug" gives nothing
// and the getter falls back to its default.
std::optional<EnvironmentType> environmentTypeFromText(const QString &text)
{
    if (text == QLatin1String("release"))
        return EnvironmentType::release;
    if (text == QLatin1String("debug"))
        return EnvironmentType::debug;
    return std::nullopt;
}

NetworkEnviroment &NetworkEnviroment::shared()
{
    static NetworkEnviroment instance;
    return instance;
}

EnvironmentType NetworkEnviroment::environment() const
{
    const QVariant v = AppSettings::shared().value(standardSuite(), environmentKey());
    if (v.typeId() != QMetaType::QString)
        return kDefaultEnvironment;
    return environmentTypeFromText(v.toString()).value_or(kDefaultEnvironment);
}

void NetworkEnviroment::setEnvironment(EnvironmentType type)
{
    AppSettings::shared().setValue(standardSuite(), environmentKey(), environmentTypeText(type));
    scheduleExit();
}

bool NetworkEnviroment::isDeveloperMode() const
{
    const QVariant v = AppSettings::shared().value(standardSuite(), developerModeKey());
    // Only a real boolean counts: a stored text "true" reads as off.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

void NetworkEnviroment::setDeveloperMode(bool on)
{
    AppSettings::shared().setValue(standardSuite(), developerModeKey(), on);
    scheduleExit();
}

void NetworkEnviroment::setExitForTesting(Exit exit)
{
    QMutexLocker lock(&exitMutex());
    // Setting an empty Exit brings back the default way of quitting.
    exitHook() = std::move(exit);
}

void NetworkEnviroment::scheduleExit()
{
    delay(0.12, [] {
        // Everything written so far must be on disk before the run ends.
        AppSettings::shared().sync();
        Exit hook;
        {
            QMutexLocker lock(&exitMutex());
            // Copied out under the lock and called after its release, so a hook may itself call
            // setExitForTesting() without deadlocking. It is looked up when the delay ends, not
            // when the exit was scheduled.
            hook = exitHook();
        }
        if (hook)
            hook(0);
        else
            QCoreApplication::exit(0);
    });
}
