/*
 * Decodes the picture upload's reply, with one describe() for the outer record and one for its
 * nested result, and picks the address to use from the listed variants.
 */
#include "records/UploadImageResponse.h"

#include "records/RecordCoding.h"

template <class V>
void describe(V &v, UploadImageResponse::Result &r)
{
    v("id", r.id);
    v("filename", r.filename);
    v("uploaded", r.uploaded);
    v("requireSignedURLs", r.requireSignedURLs);
    v("variants", r.variants);
}

template <class V>
void describe(V &v, UploadImageResponse &r)
{
    v("result", r.result);
    v("success", r.success);
    v("errors", r.errors);
    v("messages", r.messages);
}

UploadImageResponse UploadImageResponse::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<UploadImageResponse>(json);
}

std::optional<UploadImageResponse> UploadImageResponse::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<UploadImageResponse>(json);
}

superjson::Json UploadImageResponse::toStored() const
{
    return recordcoding::toStored(*this);
}

std::optional<QString> UploadImageResponse::pictureAddress() const
{
    // Both levels are optional, so each is checked before the list is touched; the success flag is
    // not consulted.
    if (!result || !result->variants)
        return std::nullopt;
    // The needles form the outer loop, so preference beats list order: for a thumbnail address
    // followed by a public one, the first pass skips the thumbnail and returns the public one.
    for (const QString &needle : {QStringLiteral("/public"), QStringLiteral("/thumbnail")}) {
        for (const QString &address : *result->variants) {
            if (address.contains(needle))
                return address;
        }
    }
    return std::nullopt;
}
