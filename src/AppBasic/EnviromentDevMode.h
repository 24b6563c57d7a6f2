#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

enum class EnvironmentType { release, debug };

QString rawValue(EnvironmentType type);
// Exact, case-sensitive: "release" or "debug".
std::optional<EnvironmentType> environmentTypeFromRawValue(const QString &text);

// Encoded as its raw-value text; any other text is a decoding error.
template <class Json>
void to_json(Json &j, EnvironmentType type)
{
    j = rawValue(type).toStdString();
}
template <class Json>
void from_json(const Json &j, EnvironmentType &type)
{
    const auto parsed = j.is_string() ? environmentTypeFromRawValue(QString::fromStdString(j.template get<std::string>()))
                                      : std::nullopt;
    if (!parsed)
        throw std::invalid_argument("not an environment type");
    type = *parsed;
}

// The two persisted switches of the kit in the standard settings suite: the environment under
// "EnviromentKey" (text "release" or "debug") and the developer mode under "DeveloperModeKey"
// (a Boolean). Reads go to the store every time. Writing either one saves every settings suite and
// ends the process 0.12 s later with status 0.
class EnviromentDevMode
{
public:
    static constexpr EnvironmentType defaultEnvironment = EnvironmentType::release;
    static constexpr const char *environmentKey = "EnviromentKey";
    static constexpr const char *developerModeKey = "DeveloperModeKey";

    static EnviromentDevMode &shared();

    EnvironmentType environment() const;
    void setEnvironment(EnvironmentType environment);
    bool developerMode() const;
    void setDeveloperMode(bool on);

private:
    EnviromentDevMode() = default;
};

// Device profiles for design-time previews, by their preview-canvas names.
enum class PreviewDevice { iPhoneSE, iPhone8, iPhone12, iPhone14ProMax, iPadAir };

QString rawValue(PreviewDevice device);
std::optional<PreviewDevice> previewDeviceFromRawValue(const QString &text);
QList<PreviewDevice> allPreviewDevices();
// The devices a preview shows by default (no iPhone 8).
QList<PreviewDevice> defaultPreviewDevices();
