#pragma once

#include "json/JSONValue.h"

#include <QUrl>

// An address the service sends, as a member transform of a record description: the text is parsed
// exactly as written (no escaping added); an empty or unparsable text, or a value that is not text,
// gives no address.
struct ServiceAddressTransform {
    bool fromJson(const superjson::Json &value, QUrl &out) const;
    superjson::Json toJson(const QUrl &url) const;
};
