#pragma once

#include "json/JSONValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One template category, as "/getAllCategories" lists them.
struct JIN_Category_Model {
    std::optional<QString> ID;
    std::optional<QString> CatName;
    std::optional<QDateTime> CreatedAt; // "yyyy-MM-dd HH:mm:ss", UTC

    static JIN_Category_Model fromReply(const superjson::Json &json);
    static std::optional<JIN_Category_Model> fromStored(const superjson::Json &json);
    superjson::Json toStored() const;
};

// Records compare and hash by ID alone.
inline bool operator==(const JIN_Category_Model &a, const JIN_Category_Model &b) { return a.ID == b.ID; }
size_t qHash(const JIN_Category_Model &record, size_t seed = 0);
