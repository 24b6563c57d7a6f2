/*
 * Keeps the service's cookies in step between the token store, two in-memory caches and the
 * default request headers. Every read goes through loadLocked(), which compares the store's text
 * with the text the caches came from and rebuilds them when the two differ. Writes merge into that
 * state, save the JSON text and then update the caches, all under m_mutex. The generation counter
 * ties a reply to the session its request was sent in, so a late reply cannot undo clearCookies().
 */
#include "NetworkKit/NetworkCookies.h"

#include "NetworkKit/AppCookieStore.h"
#include "NetworkKit/NetworkLog.h"
#include "signin/TokenStore.h"

#include <QStringList>

#include "json/JSONValue.h"

NetworkCookies &NetworkCookies::shared()
{
    static NetworkCookies instance;
    return instance;
}

QString NetworkCookies::cookieHeaderText(const CookieDictionary &cookies)
{
    QString text;
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
        // Entries come in ascending name order: {a: "1", b: "", c: "2"} gives "a=1;c=2;".
        if (it.value().isEmpty())
            continue;
        text += it.key() + QLatin1Char('=') + it.value() + QLatin1Char(';');
    }
    return text;
}

NetworkHeaders NetworkCookies::defaultHeaders()
{
    NetworkHeaders headers;
    {
        QMutexLocker lock(&m_mutex);
        // Has to run before m_headerCache is tested, because it resets that cache when the stored
        // text has changed; otherwise an outdated Cookie header could be returned.
        const CookieDictionary cookies = loadLocked();
        if (!m_headerCache) {
            NetworkHeaders built;
            built.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
            built.insert(QStringLiteral("Cookie"), cookieHeaderText(cookies));
            built.insert(QStringLiteral("X-Request-Device"), QStringLiteral("ios"));
            built.insert(QStringLiteral("X-Request-UTM-Source"), QStringLiteral("appstore"));
            m_headerCache = built;
        }
        headers = *m_headerCache;
    }
    // Names only: the cookie text never reaches the log.
    qCDebug(lcNetworkKit).noquote() << "getHeaders: " + QStringList(headers.keys()).join(QStringLiteral(", "));
    return headers;
}

// The caller must hold m_mutex. It is not taken here because QMutex is not recursive and a second
// lock on the same thread would deadlock.
CookieDictionary NetworkCookies::loadLocked()
{
    // The store's copy changes under us once, when its first read of the keychain lands.
    const std::optional<QString> stored = TokenStore::shared().cookies();
    if (m_customCookiesCache && stored == m_storedText)
        return *m_customCookiesCache;
    CookieDictionary cookies;
    if (stored) {
        superjson::Json parsed;
        // Reading is all or nothing: {"a":"1","b":2} yields no cookies at all, not just "a", since
        // one value that is not text discards the rest.
        bool allText = superjson::parseJSON(stored->toStdString(), parsed) && parsed.is_object();
        if (allText) {
            for (const auto &[name, value] : parsed.items()) {
                if (!value.is_string()) {
                    allText = false;
                    break;
                }
                cookies.insert(QString::fromStdString(name), QString::fromStdString(value.get<std::string>()));
            }
        }
        if (!allText)
            cookies.clear();
    }
    // Recorded even when the text could not be read, so the same bad text is not parsed again on
    // the next call.
    m_storedText = stored;
    m_customCookiesCache = cookies;
    m_headerCache.reset();
    return cookies;
}

CookieDictionary NetworkCookies::customCookies()
{
    QMutexLocker lock(&m_mutex);
    return loadLocked();
}

void NetworkCookies::setCookies(const CookieDictionary &cookies, std::optional<quint64> sentInGeneration)
{
    QMutexLocker lock(&m_mutex);
    // Checked under the same lock that clearCookies() holds while counting up, so no sign-out can
    // slip in between this test and the write. A request sent in generation 0 whose reply lands
    // after one clear (now 1) is dropped; without a generation the check is skipped.
    if (sentInGeneration && *sentInGeneration != m_generation.load())
        return;
    const CookieDictionary current = loadLocked();
    CookieDictionary merged = current;
    mergeDictionary(merged, cookies);
    if (merged == current)
        return; // the same cookies again: nothing to store
    // Serialising comes before any change, so a failure leaves both the store and the caches as
    // they were.
    const std::optional<QString> text = dictionaryJSONString(merged);
    if (!text) {
        qCDebug(lcNetworkKit) << "setCookies failed!";
        return;
    }
    TokenStore::shared().setCookies(*text);
    // Must match what was just stored, or the next loadLocked() would take it for an outside
    // change and parse it again.
    m_storedText = *text;
    m_customCookiesCache = merged;
    m_headerCache.reset();
}

void NetworkCookies::clearCookies()
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation;
        TokenStore::shared().setCookies(std::nullopt);
        m_storedText.reset();
        // An engaged but empty dictionary beside an absent stored text means "known to have no
        // cookies", which loadLocked() can return straight from the cache.
        m_customCookiesCache = CookieDictionary();
        m_headerCache.reset();
    }
    // Runs after the block above has released m_mutex, so the other store is never entered with
    // this lock held.
    AppCookieStore::shared().clear();
}

std::optional<QString> dictionaryJSONString(const CookieDictionary &dictionary)
{
    superjson::Json object = superjson::Json::object();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    const std::optional<std::string> text = superjson::jsonString(object);
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}
