#pragma once

#include "json/JSONValue.h"

#include <QString>
#include <QStringList>

#include <optional>

// The payload of the picture upload's reply. Only result.variants is read: it lists one address
// per stored size of the new picture.
struct UploadImageResponse {
    struct Result {
        std::optional<QString> id;
        std::optional<QString> filename;
        std::optional<QString> uploaded; // carried as sent
        std::optional<bool> requireSignedURLs;
        std::optional<QStringList> variants;

        friend bool operator==(const Result &, const Result &) = default;
    };

    std::optional<Result> result;
    std::optional<bool> success;
    std::optional<QStringList> errors;
    std::optional<QStringList> messages;

    static UploadImageResponse fromReply(const superjson::Json &json);
    static std::optional<UploadImageResponse> fromStored(const superjson::Json &json);
    superjson::Json toStored() const;

    // The address of the uploaded picture: the first variant containing "/public", else the first
    // containing "/thumbnail", else none.
    std::optional<QString> pictureAddress() const;

    friend bool operator==(const UploadImageResponse &, const UploadImageResponse &) = default;
};
