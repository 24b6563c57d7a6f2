/*
 * Converts addresses between JSON text and QUrl, leaving the output untouched on failure.
 */
#include "records/ServiceAddressTransform.h"

bool ServiceAddressTransform::fromJson(const superjson::Json &value, QUrl &out) const
{
    if (!value.is_string() || value.get_ref<const std::string &>().empty())
        return false;
    const QUrl url(QString::fromStdString(value.get_ref<const std::string &>()), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    out = url;
    return true;
}

superjson::Json ServiceAddressTransform::toJson(const QUrl &url) const
{
    // Full encoding escapes spaces and non-ASCII characters, so the strict parse in fromJson
    // accepts the text again.
    return url.toString(QUrl::FullyEncoded).toStdString();
}
