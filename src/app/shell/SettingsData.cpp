/*
 * Converts the settings record to and from JSON, and compares and hashes it. Text is parsed to a
 * JSON value first, then each section is read by its own helper, and the first helper that fails
 * ends the whole read, so no half-read record is returned. Writing goes the other way and puts out
 * all three sections. The user is held by pointer but compared and hashed by value.
 */
#include "app/shell/SettingsData.h"

#include "json/Encoder.h"

#include <QHash>

namespace {

const char *const kGeneral = "general";
const char *const kAccounts = "accounts";
const char *const kSwapperTask = "swapperTask";
const char *const kAppearance = "appAppearance";
const char *const kMainUser = "mainUser";

// The value under `key` when it is present and not null.
const superjson::Json *section(const superjson::Json &object, const char *key)
{
    // Null and missing both give nullptr, so callers treat them alike. The pointer refers into
    // `object` and is valid only as long as that is unchanged.
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<GeneralSettings> readGeneral(const superjson::Json &json)
{
    // Stricter than the section itself: a missing "general" means defaults, but {"general": {}}
    // fails, as does an appearance that is not a string or not a known text.
    const superjson::Json *raw = json.is_object() ? section(json, kAppearance) : nullptr;
    if (!raw || !raw->is_string())
        return std::nullopt;
    const auto appearance = GeneralSettings::appearanceFromRaw(QString::fromStdString(raw->get<std::string>()));
    if (!appearance)
        return std::nullopt;
    return GeneralSettings{*appearance};
}

std::optional<AccountsSettings> readAccounts(const superjson::Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    // No user is a valid state: {} or {"mainUser": null} reads as signed out, while a user that is
    // present but unreadable fails.
    const superjson::Json *user = section(json, kMainUser);
    if (!user)
        return AccountsSettings{};
    // MainUser reads JSON text, so the parsed value is turned back into text for it.
    const QByteArray text = superjson::toJSONText(*user);
    MainUserPtr mainUser = MainUser::fromJSONText(text);
    if (!mainUser)
        return std::nullopt;
    return AccountsSettings{std::move(mainUser)};
}

bool sameUser(const MainUserPtr &a, const MainUserPtr &b)
{
    // Two absent users are equal, one absent is not; past this test both pointers can be
    // dereferenced.
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace

QString GeneralSettings::rawValue(Appearances appearance)
{
    switch (appearance) {
    case Appearances::system:
        return QStringLiteral("system");
    case Appearances::light:
        return QStringLiteral("light");
    // Dark leaves the switch and returns below it, so every path ends in a return, while a switch
    // without a default lets the compiler warn about a new enumerator.
    case Appearances::dark:
        break;
    }
    return QStringLiteral("dark");
}

std::optional<GeneralSettings::Appearances> GeneralSettings::appearanceFromRaw(const QString &raw)
{
    // Searches through rawValue(), so reading and writing share one set of texts. The match is
    // exact: "dark" is found, "Dark" gives nullopt. A new appearance must be added to this list
    // too.
    for (Appearances a : {Appearances::system, Appearances::light, Appearances::dark}) {
        if (rawValue(a) == raw)
            return a;
    }
    return std::nullopt;
}

superjson::Json SettingsData::toJSON() const
{
    superjson::Json accountsJSON = superjson::Json::object();
    if (accounts.mainUser) {
        // The user's text is parsed again so that it nests as a JSON value and not as a quoted
        // string.
        superjson::Json user;
        superjson::parseJSON(accounts.mainUser->toJSONText().toStdString(), user);
        accountsJSON[kMainUser] = std::move(user);
    }
    superjson::Json json = superjson::Json::object();
    json[kGeneral] = superjson::Json{{kAppearance, GeneralSettings::rawValue(general.appAppearance).toStdString()}};
    json[kAccounts] = std::move(accountsJSON);
    // Written although empty. With the dark appearance and no user the result is {"general":
    // {"appAppearance": "dark"}, "accounts": {}, "swapperTask": {}}.
    json[kSwapperTask] = superjson::Json::object();
    return json;
}

std::optional<SettingsData> SettingsData::fromJSON(const superjson::Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    // Starts from the defaults, system appearance and no user, which remain for each section that
    // is absent.
    SettingsData data;
    if (const superjson::Json *general = section(json, kGeneral)) {
        std::optional<GeneralSettings> read = readGeneral(*general);
        if (!read)
            return std::nullopt;
        data.general = *read;
    }
    if (const superjson::Json *accounts = section(json, kAccounts)) {
        std::optional<AccountsSettings> read = readAccounts(*accounts);
        if (!read)
            return std::nullopt;
        data.accounts = std::move(*read);
    }
    // "swapperTask" reads nothing, whatever it holds.
    return data;
}

QByteArray SettingsData::toJSONText() const
{
    return superjson::toJSONText(toJSON());
}

std::optional<SettingsData> SettingsData::fromJSONText(QByteArrayView text)
{
    superjson::Json json;
    // The view carries its length, so the text needs no terminating zero.
    if (!superjson::parseJSON(std::string_view(text.data(), std::size_t(text.size())), json))
        return std::nullopt;
    return fromJSON(json);
}

bool operator==(const SettingsData &a, const SettingsData &b)
{
    // swapperTask has no fields and takes no part here or in the hash; once it gains some, both
    // must include them.
    return a.general.appAppearance == b.general.appAppearance && sameUser(a.accounts.mainUser, b.accounts.mainUser);
}

size_t qHash(const SettingsData &settings, size_t seed)
{
    seed = qHash(GeneralSettings::rawValue(settings.general.appAppearance), seed);
    const MainUserPtr &user = settings.accounts.mainUser;
    // The 1 or 0 marks whether a user exists, before the user's own hash is mixed in.
    return user ? qHash(*user, qHashMulti(seed, 1)) : qHashMulti(seed, 0);
}
