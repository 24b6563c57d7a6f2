#pragma once

#include "json/CodingOptions.h"
#include "json/Describe.h"
#include "json/StrictDecoder.h"
#include "json/Super.h"
#include "json/TypeTraits.h"
#include "json/ValueRules.h"

#include <QByteArray>

#include <cmath>
#include <string_view>

namespace superjson {

template <class T>
Json encode(const T &value, const EncodeOptions &options = {});

namespace detail {

class EncodeVisitor
{
public:
    EncodeVisitor(Json &object, const EncodeOptions &options) : m_object(object), m_options(options) { }

    template <class M>
    void operator()(std::string_view name, const M &member)
    {
        if constexpr (SuperWrapper<M>) {
            return; // wrapped members write nothing
        } else if constexpr (Optional<M>) {
            if (member)
                m_object[std::string(name)] = encode(*member, m_options);
        } else {
            m_object[std::string(name)] = encode(member, m_options);
        }
    }

    template <class M, class Transform>
    void operator()(std::string_view name, const M &member, const Transform &transform)
    {
        if (m_options.form != EncodeForm::Reply) {
            (*this)(name, member);
            return;
        }
        if constexpr (Optional<M>) {
            if (member)
                m_object[std::string(name)] = transform.toJson(*member);
        } else {
            m_object[std::string(name)] = transform.toJson(member);
        }
    }

private:
    Json &m_object;
    const EncodeOptions &m_options;
};

// Counts the members a record's describe() names, so its object is sized once: the object's list
// keeps its keys const, and every growth of it would copy them all.
struct MemberCounter
{
    std::size_t count = 0;
    template <class... Arguments>
    void operator()(std::string_view, const Arguments &...) { ++count; }
};

Json encodeDate(const QDateTime &date, DateCoding coding);

} // namespace detail

// Writes a value as JSON: records as objects in member order, empty optionals left out, dates by
// the options, bytes as base64, addresses as their encoded text, enums as their raw values.
// Never fails: a NaN or infinity, an invalid date and an enum value without a raw value are
// written as null.
template <class T>
Json encode(const T &value, const EncodeOptions &options)
{
    if constexpr (Optional<T>) {
        return value ? encode(*value, options) : Json();
    } else if constexpr (SuperWrapper<T>) {
        return Json();
    } else if constexpr (std::same_as<T, Json>) {
        return value;
    } else if constexpr (std::same_as<T, bool>) {
        return Json(value);
    } else if constexpr (Integer<T>) {
        if constexpr (std::is_signed_v<T>)
            return Json(static_cast<std::int64_t>(value));
        else
            return Json(static_cast<std::uint64_t>(value));
    } else if constexpr (Floating<T>) {
        if (!std::isfinite(value))
            return Json();
        return Json(static_cast<double>(value));
    } else if constexpr (std::same_as<T, QString>) {
        return Json(value.toStdString());
    } else if constexpr (std::same_as<T, std::string>) {
        return Json(value);
    } else if constexpr (std::same_as<T, QDateTime>) {
        return detail::encodeDate(value, options.dates);
    } else if constexpr (std::same_as<T, QByteArray>) {
        return Json(value.toBase64().toStdString());
    } else if constexpr (std::same_as<T, QUrl>) {
        return Json(value.toString(QUrl::FullyEncoded).toStdString());
    } else if constexpr (std::same_as<T, Decimal>) {
        return value.toJson();
    } else if constexpr (Sequence<T>) {
        Json array = Json::array();
        for (const auto &element : value)
            array.push_back(encode(element, options));
        return array;
    } else if constexpr (StringMap<T>) {
        Json object = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if constexpr (detail::IsStdMap<T>::value) {
                if constexpr (std::same_as<typename detail::IsStringMap<T>::Key, QString>)
                    object[it->first.toStdString()] = encode(it->second, options);
                else
                    object[it->first] = encode(it->second, options);
            } else {
                object[it.key().toStdString()] = encode(it.value(), options);
            }
        }
        return object;
    } else if constexpr (DescribedEnum<T>) {
        return enumRawJson(value);
    } else {
        static_assert(DescribedRecord<T>, "the encoder writes described records and the library's value types");
        Json object = Json::object();
        detail::MemberCounter counter;
        describe(counter, const_cast<T &>(value));
        object.get_ref<Json::object_t &>().reserve(counter.count);
        detail::EncodeVisitor visitor(object, options);
        describe(visitor, const_cast<T &>(value)); // the visitor only reads
        return object;
    }
}

// JSON text, compact or indented by four; invalid UTF-8 in strings is replaced, never thrown.
QByteArray toJSONText(const Json &value, bool pretty = false);

template <class T>
QByteArray encodeText(const T &value, const EncodeOptions &options = {}, bool pretty = false)
{
    return toJSONText(encode(value, options), pretty);
}

template <class U>
Json StrictValue::toJson(const U &value) const
{
    return encode(value);
}

} // namespace superjson
