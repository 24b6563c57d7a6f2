/*
 * Tells a failed exchange from an arrived reply, and reads a passcode login in a fixed order:
 * session failure, missing status, token, body; the first to fail decides the error.
 */
#include "AppAccountLogin/hanko/HankoReply.h"

#include "AppAccountLogin/hanko/TokenExtractor.h"

std::optional<HankoError> hankoSessionFailure(const NetworkExchange &reply)
{
    // With a status, Qt's error above 200 only mirrors it (401, 404, ...): that reply did arrive.
    if (reply.hasHTTPReply() || reply.error == QNetworkReply::NoError)
        return std::nullopt;
    return HankoError::session(reply.error, reply.errorString);
}

HankoResult<HankoPasscodeLogin> hankoPasscodeLoginReply(const NetworkExchange &reply)
{
    if (std::optional<HankoError> failure = hankoSessionFailure(reply))
        return *failure;
    // Must come before hankoReply, which would report the same gap as invalidResponse.
    if (!reply.statusCode)
        return HankoError::invalidResponseType();
    HankoResult<QString> token = TokenExtractor(reply.headers).extract();
    if (!token)
        return token.error();
    // A token does not mean success: a 401 carrying one fails here, as httpError if its body
    // decodes.
    HankoResult<HankoFinalizePasscodeLoginResponse> response = hankoReply<HankoFinalizePasscodeLoginResponse>(reply);
    if (!response)
        return response.error();
    return HankoPasscodeLogin{std::move(*response), std::move(*token)};
}
