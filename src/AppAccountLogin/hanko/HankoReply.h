#pragma once

#include "AppAccountLogin/hanko/HankoError.h"
#include "AppAccountLogin/hanko/HankoPasscodeRecords.h"
#include "NetworkKit/NetworkExchange.h"
#include "json/SuperJSON.h"

// The body of an error reply. Both members are required; others are ignored.
struct HankoAPIError
{
    qint64 code = 0;
    QString message;
};

template <class V>
void describe(V &v, HankoAPIError &r)
{
    v("code", r.code);
    v("message", r.message);
}

// The session's own error when no reply arrived at all; nothing when one did.
std::optional<HankoError> hankoSessionFailure(const NetworkExchange &reply);

// The one way every reply is read: exactly 200 gives the result record, any other status (201 and
// 204 too) the error body as httpError. A body that is not what its status calls for gives the
// decoder's error: an error reply is never read as the record, nor a 200 as an error.
template <class T>
HankoResult<T> hankoReply(const NetworkExchange &reply)
{
    if (std::optional<HankoError> failure = hankoSessionFailure(reply))
        return *failure;
    if (!reply.statusCode)
        return HankoError::invalidResponse();
    if (*reply.statusCode == 200) {
        superjson::DecodeResult<T> record = superjson::decodeStrict<T>(reply.body);
        if (!record)
            return HankoError::decoding(record.error());
        return std::move(*record);
    }
    const superjson::DecodeResult<HankoAPIError> body = superjson::decodeStrict<HankoAPIError>(reply.body);
    if (!body)
        return HankoError::decoding(body.error());
    return HankoError::httpError(body->code, body->message);
}

// The reply that finishes a passcode login: its token is taken from the headers first, whatever
// the status, so a reply without one is noJwt even when it is an error reply.
HankoResult<HankoPasscodeLogin> hankoPasscodeLoginReply(const NetworkExchange &reply);
