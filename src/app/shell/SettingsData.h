#pragma once

#include "json/JSONValue.h"
#include "signin/MainUser.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The display section: the appearance the app is asked to use.
struct GeneralSettings {
    enum class Appearances { system, light, dark };
    Appearances appAppearance = Appearances::system;

    // Exact raw texts "system", "light", "dark".
    static QString rawValue(Appearances appearance);
    static std::optional<Appearances> appearanceFromRaw(const QString &raw);
};

// The account section: the signed-in user, if any.
struct AccountsSettings {
    MainUserPtr mainUser;
};

// The face-swap section; it holds nothing yet and reads any value.
struct SwapTaskSettings {
};

// The app's own preferences, in three sections. Coded as {"general": {"appAppearance": …},
// "accounts": {"mainUser"?: …}, "swapperTask": {}}: a missing or null section takes its default,
// while a present section that does not read fails the whole record.
struct SettingsData {
    GeneralSettings general;
    AccountsSettings accounts;
    SwapTaskSettings swapperTask;

    superjson::Json toJSON() const;
    static std::optional<SettingsData> fromJSON(const superjson::Json &json);
    QByteArray toJSONText() const;
    static std::optional<SettingsData> fromJSONText(QByteArrayView text);
};

// Equal when the appearances are and the main users are both absent or equal users.
bool operator==(const SettingsData &a, const SettingsData &b);
size_t qHash(const SettingsData &settings, size_t seed = 0);
