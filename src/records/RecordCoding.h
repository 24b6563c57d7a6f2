#pragma once

#include "json/SuperJSON.h"

#include <QDebug>

#include <optional>
#include <typeinfo>

// The two ways every service record is read, in one place: leniently from the service's replies
// (never failing as a whole) and strictly from what the app stored.
namespace recordcoding {

template <class T>
T fromReply(const superjson::Json &json)
{
    superjson::DecodeResult<T> result = superjson::decodeLenient<T>(json);
    if (result)
        return std::move(*result);
    qWarning().noquote() << "Records: reply not usable as" << superjson::typeName<T>().c_str() << "-"
                         << result.error().what();
    return T{};
}

template <class T>
std::optional<T> fromStored(const superjson::Json &json)
{
    return superjson::decodeStrict<T>(json).toOptional();
}

template <class T>
superjson::Json toStored(const T &record)
{
    return superjson::encode(record);
}

template <class T>
superjson::Json toReplyForm(const T &record)
{
    return superjson::encode(record, superjson::EncodeOptions{superjson::EncodeForm::Reply});
}

} // namespace recordcoding
