#include "NetworkKit/NetworkCookies.h"

#include "AppBasic/AppSettings.h"
#include "NetworkKit/AppCookieStore.h"
#include "NetworkKit/NetworkLog.h"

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
        if (!m_headerCache) {
            NetworkHeaders built;
            built.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
            built.insert(QStringLiteral("Cookie"), cookieHeaderText(loadLocked()));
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

CookieDictionary NetworkCookies::loadLocked()
{
    if (m_customCookiesCache)
        return *m_customCookiesCache;
    CookieDictionary cookies;
    const QVariant stored = AppSettings::shared().value(standardSuite(), storageKey());
    if (stored.typeId() == QMetaType::QString) {
        superjson::Json parsed;
        bool allText = superjson::parseJSON(stored.toString().toStdString(), parsed) && parsed.is_object();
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
    m_customCookiesCache = cookies;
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
    if (sentInGeneration && *sentInGeneration != m_generation.load())
        return;
    CookieDictionary merged = loadLocked();
    mergeDictionary(merged, cookies);
    const std::optional<QString> text = dictionaryJSONString(merged);
    if (!text) {
        qCDebug(lcNetworkKit) << "setCookies failed!";
        return;
    }
    AppSettings::shared().setValue(standardSuite(), storageKey(), *text);
    m_customCookiesCache.reset();
    m_headerCache.reset();
}

void NetworkCookies::clearCookies()
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation;
        AppSettings::shared().setValue(standardSuite(), storageKey(), QString());
        m_customCookiesCache.reset();
        m_headerCache.reset();
    }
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
