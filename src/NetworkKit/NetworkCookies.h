#pragma once

#include "NetworkKit/NetworkAPI.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>
#include <optional>

// Cookie name → value.
using CookieDictionary = QMap<QString, QString>;

// The cookies captured from the service's replies, and the default headers built from them.
// The cookies persist as one JSON object text in the token store's cookie item (the Secret
// Service, or memory only without one): never in a settings file. Safe to use from any thread.
class NetworkCookies
{
public:
    static NetworkCookies &shared();

    // "Content-Type", "Cookie" (possibly empty), "X-Request-Device", "X-Request-UTM-Source";
    // built once and rebuilt only when the stored cookies change.
    NetworkHeaders defaultHeaders();

    // Merges the given cookies into the stored ones (new values win, others stay). Cookies of a
    // reply to a request sent before the last clearCookies() (`sentInGeneration` older) are dropped,
    // so nothing a signed-out session asked for brings its cookies back.
    void setCookies(const CookieDictionary &cookies, std::optional<quint64> sentInGeneration = std::nullopt);
    // Forgets every captured cookie and empties the app's cookie store ("hanko" too).
    void clearCookies();
    // Counts the clearCookies() calls.
    quint64 generation() const { return m_generation.load(); }
    CookieDictionary customCookies();

    // The Cookie header text: "name=value;" for every entry with a value, no spaces.
    static QString cookieHeaderText(const CookieDictionary &cookies);

private:
    NetworkCookies() = default;
    CookieDictionary loadLocked();

    QMutex m_mutex;
    std::optional<QString> m_storedText; // the stored text the caches were built from
    std::optional<CookieDictionary> m_customCookiesCache;
    std::optional<NetworkHeaders> m_headerCache;
    std::atomic<quint64> m_generation{0};
};

// The dictionary as compact JSON object text, or nothing when it cannot be written.
std::optional<QString> dictionaryJSONString(const CookieDictionary &dictionary);

// Every entry of source written into target; source values replace those of the same key.
template<typename Map>
void mergeDictionary(Map &target, const Map &source)
{
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        target.insert(it.key(), it.value());
}
