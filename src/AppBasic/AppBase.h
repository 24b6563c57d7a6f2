#pragma once

#include <QString>

#include <optional>

// Facts about the running application, fixed at build time.
struct AppInfo {
    std::optional<QString> shortVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> bundleIdentifier;
};

class AppBase
{
public:
    static const AppInfo &info();

    // "Version 1.2 (34)".
    static QString versionText();
    static std::optional<QString> shortVersion() { return info().shortVersion; }
    static std::optional<QString> buildNumber() { return info().buildNumber; }
    static std::optional<QString> bundleIdentifier() { return info().bundleIdentifier; }

    // Whether the running short version is newer than `version` (dotted decimal parts).
    static bool isNewerThan(const QString &version);

    // Rich text for the About box: the version line, a credit line and, when switched on, the
    // developer-mode and debug-environment lines.
    static QString aboutPanelCredits();

    // The same rules on given values.
    static QString versionText(const AppInfo &info);
    static bool isNewer(const std::optional<QString> &running, const QString &version);
    static QString aboutPanelCredits(const QString &versionText, bool developerMode, bool debugEnvironment);
};
