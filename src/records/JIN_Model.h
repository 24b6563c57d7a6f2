#pragma once

#include "json/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// One template picture with its category, as "/getJINListByCategory" lists them.
struct JIN_Model {
    std::optional<QString> ID;
    std::optional<QString> category_id;
    std::optional<QString> category_name;
    std::optional<QUrl> image_url;
    std::optional<QDateTime> CreatedAt; // "yyyy-MM-dd HH:mm:ss", UTC

    static JIN_Model fromReply(const superjson::Json &json);
    static std::optional<JIN_Model> fromStored(const superjson::Json &json);
    superjson::Json toStored() const;
};

// Records compare and hash by ID alone.
inline bool operator==(const JIN_Model &a, const JIN_Model &b) { return a.ID == b.ID; }
size_t qHash(const JIN_Model &record, size_t seed = 0);
