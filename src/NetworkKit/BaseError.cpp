/*
 * Turns a service's error body into a model by way of parsed JSON, keeping only members of the
 * expected type.
 */
#include "NetworkKit/BaseError.h"

#include "json/JSONValue.h"

std::optional<NetworkErrorModel> NetworkErrorModel::fromText(const QByteArray &text)
{
    superjson::Json j;
    if (!superjson::parseJSON(std::string_view(text.constData(), std::size_t(text.size())), j))
        return std::nullopt;
    return fromJSON(j);
}

std::optional<NetworkErrorModel> NetworkErrorModel::fromJSON(const superjson::Json &j)
{
    // An array or bare value gives nothing, while an empty object gives a model with no member
    // set.
    if (!j.is_object())
        return std::nullopt;
    NetworkErrorModel model;
    if (auto it = j.find("name"); it != j.end() && it->is_string())
        model.name = QString::fromStdString(it->get<std::string>());
    if (auto it = j.find("message"); it != j.end() && it->is_string())
        model.message = QString::fromStdString(it->get<std::string>());
    // Both 404.0 and a quoted 404 leave code absent.
    if (auto it = j.find("code"); it != j.end() && it->is_number_integer())
        model.code = it->get<qint64>();
    return model;
}
