#pragma once

#include <QString>

#include <functional>
#include <optional>

enum class EnvironmentType { release, debug };

QString environmentTypeText(EnvironmentType type);
std::optional<EnvironmentType> environmentTypeFromText(const QString &text);

// The service environment and developer mode, persisted in the standard settings suite under
// "EnviromentKey" and "DeveloperModeKey". A change takes effect at the next launch: every write
// syncs the settings and ends the run 0.12 s later.
class NetworkEnviroment
{
public:
    static NetworkEnviroment &shared();

    static QString environmentKey() { return QStringLiteral("EnviromentKey"); }
    static QString developerModeKey() { return QStringLiteral("DeveloperModeKey"); }

    EnvironmentType environment() const;
    void setEnvironment(EnvironmentType type);

    bool isDeveloperMode() const;
    void setDeveloperMode(bool on);

    // How the run ends (default: leave every event loop with status 0); tests record it instead.
    using Exit = std::function<void(int status)>;
    static void setExitForTesting(Exit exit);

private:
    NetworkEnviroment() = default;
    void scheduleExit();
};
