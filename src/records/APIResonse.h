#pragma once

#include "json/JSONValue.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <concepts>
#include <optional>
#include <vector>

struct VelnoriaUser;

// The envelope of every reply of the service: a success flag, the payload and an error text.
// Filled leniently from the reply body: a body that is not a JSON object gives the empty envelope,
// and a "data" value that is no T leaves data absent. Never stored.
template <class T>
struct APIResonse {
    bool success = false;
    std::optional<T> data;
    std::optional<QString> error;

    static APIResonse fromReplyBody(QByteArrayView body);
    static APIResonse fromReply(const superjson::Json &json);
    // A body is text, not a tree: it goes through fromReplyBody().
    template <class Bytes>
        requires std::convertible_to<Bytes, QByteArrayView>
    static APIResonse fromReply(const Bytes &) = delete;

    // The unwrapping rule: an error text gives nothing (and a "❌ 出错啦！" line); else the payload,
    // logged (a text payload also shown as a toast); success plays no part.
    std::optional<T> result() const;
};

namespace apiresonse {

// The payload kinds an envelope carries: a record with fromReply, a text, or a list of records.
template <class T>
concept ReplyRecord = requires(const superjson::Json &json) {
    { T::fromReply(json) } -> std::same_as<T>;
};

template <class T> struct IsList : std::false_type { };
template <class E> struct IsList<std::vector<E>> : std::true_type { using Element = E; };

template <class T>
std::optional<T> payload(const superjson::Json &json)
{
    if constexpr (std::same_as<T, QString>) {
        if (json.is_string())
            return QString::fromStdString(json.get_ref<const std::string &>());
        if (json.is_number() || json.is_boolean())
            return QString::fromStdString(json.dump());
        return std::nullopt;
    } else if constexpr (IsList<T>::value) {
        if (!json.is_array())
            return std::nullopt;
        T list;
        for (const superjson::Json &element : json) {
            if (auto item = payload<typename IsList<T>::Element>(element))
                list.push_back(std::move(*item));
        }
        return list;
    } else {
        static_assert(ReplyRecord<T>, "an envelope carries records, texts or lists of records");
        if (!json.is_object())
            return std::nullopt;
        return T::fromReply(json);
    }
}

// The envelope's fields; `data` points into the tree they were read from (null when absent).
struct Fields {
    bool success = false;
    const superjson::Json *data = nullptr;
    std::optional<QString> error;
};
Fields envelopeFields(const superjson::Json &json);
// The body parsed, or a discarded value when it is not JSON (which gives the empty envelope).
superjson::Json replyTree(QByteArrayView body);

QString storedText(const superjson::Json &json);
QString textForm(const QString &text);
QString textForm(const VelnoriaUser &user);
template <class T>
QString textForm(const T &value)
{
    if constexpr (IsList<T>::value)
        return QStringLiteral("[%1 items]").arg(value.size());
    else
        return storedText(value.toStored());
}

void logError(const QString &error);
void logResult(const QString &text, bool toast);

} // namespace apiresonse

template <class T>
APIResonse<T> APIResonse<T>::fromReplyBody(QByteArrayView body)
{
    return fromReply(apiresonse::replyTree(body));
}

template <class T>
APIResonse<T> APIResonse<T>::fromReply(const superjson::Json &json)
{
    apiresonse::Fields f = apiresonse::envelopeFields(json);
    return {f.success, f.data ? apiresonse::payload<T>(*f.data) : std::nullopt, f.error};
}

template <class T>
std::optional<T> APIResonse<T>::result() const
{
    if (error) {
        apiresonse::logError(*error);
        return std::nullopt;
    }
    if (!data)
        return std::nullopt;
    // The text form re-encodes the payload: only worth it when the line is printed or shown.
    constexpr bool toast = std::same_as<T, QString>;
    if (toast || QLoggingCategory::defaultCategory()->isInfoEnabled())
        apiresonse::logResult(apiresonse::textForm(*data), toast);
    return data;
}
