#pragma once

#include "json/Codec.h"
#include "json/SuperDecoder.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

namespace superjson {

// The lenient decoder: missing keys give the type's default, null and mismatched values go to the
// transformer, missing or mismatched nested containers become empty or default ones, and strings
// holding JSON text are decoded as what they hold. Settings may change between decodes; each
// decode works on a snapshot taken when it starts. Failures are DecodingError exceptions.
class SuperJSONDecoder
{
public:
    SuperJSONDecoder();
    virtual ~SuperJSONDecoder();

    SuperJSONDecoder(const SuperJSONDecoder &) = default;
    SuperJSONDecoder &operator=(const SuperJSONDecoder &) = default;

    virtual KeyNotFoundDecodingStrategy keyNotFoundDecodingStrategy() const;
    virtual void setKeyNotFoundDecodingStrategy(KeyNotFoundDecodingStrategy strategy);
    virtual ValueNotFoundDecodingStrategy valueNotFoundDecodingStrategy() const;
    virtual void setValueNotFoundDecodingStrategy(ValueNotFoundDecodingStrategy strategy);
    virtual NestedContainerDecodingStrategy nestedContainerDecodingStrategy() const;
    virtual void setNestedContainerDecodingStrategy(NestedContainerDecodingStrategy strategy);
    virtual JSONStringDecodingStrategy jsonStringDecodingStrategy() const;
    virtual void setJSONStringDecodingStrategy(JSONStringDecodingStrategy strategy);

    const DateDecodingStrategy &dateDecodingStrategy() const { return m_date; }
    void setDateDecodingStrategy(DateDecodingStrategy strategy) { m_date = std::move(strategy); }
    const DataDecodingStrategy &dataDecodingStrategy() const { return m_data; }
    void setDataDecodingStrategy(DataDecodingStrategy strategy) { m_data = std::move(strategy); }
    const NonConformingFloatDecodingStrategy &nonConformingFloatDecodingStrategy() const { return m_float; }
    void setNonConformingFloatDecodingStrategy(NonConformingFloatDecodingStrategy strategy) { m_float = std::move(strategy); }
    const KeyDecodingStrategy &keyDecodingStrategy() const { return m_keys; }
    void setKeyDecodingStrategy(KeyDecodingStrategy strategy) { m_keys = std::move(strategy); }
    const UserInfo &userInfo() const { return m_userInfo; }
    void setUserInfo(UserInfo userInfo) { m_userInfo = std::move(userInfo); }

    // The snapshot a decode works on; the strategies are read through their virtual getters.
    Options options() const;

    // Decodes JSON text of any top-level kind.
    template <class T>
    T decode(std::string_view data) const
    {
        return decodeValue<T>(parse(data));
    }
    template <class T>
    T decode(const QByteArray &data) const
    {
        return decode<T>(std::string_view(data.constData(), std::size_t(data.size())));
    }
    template <class T>
    T decode(const std::string &data) const
    {
        return decode<T>(std::string_view(data));
    }
    template <class T>
    T decode(const char *data) const
    {
        return decode<T>(std::string_view(data));
    }
    template <class T>
    T decode(const QString &data) const
    {
        return decode<T>(data.toUtf8());
    }
    // Decodes a tree already in memory; it must outlive the call.
    template <class T>
    T decode(const Json &value) const
    {
        return decodeValue<T>(value);
    }

    // A decoder with the default settings, shared; it is never changed.
    static const SuperJSONDecoder &defaultDecoder();

private:
    static Json parse(std::string_view data);
    template <class T>
    T decodeValue(const Json &value) const;

    DateDecodingStrategy m_date;
    DataDecodingStrategy m_data;
    NonConformingFloatDecodingStrategy m_float;
    KeyDecodingStrategy m_keys;
    UserInfo m_userInfo;
    KeyNotFoundDecodingStrategy m_keyNotFound;
    ValueNotFoundDecodingStrategy m_valueNotFound;
    NestedContainerDecodingStrategy m_nested;
    JSONStringDecodingStrategy m_jsonStrings;
};

template <class T>
T SuperJSONDecoder::decodeValue(const Json &value) const
{
    SuperDecoder decoder(value, options());
    if (std::optional<T> result = decoder.unboxGeneric<T>(value))
        return std::move(*result);
    throw DecodingError(DecodingError::Kind::ValueNotFound, {}, "The given data did not contain a top-level value.",
                        typeName<T>());
}

} // namespace superjson
