/*
 * Builds the header set for service requests from the cookie store's defaults and the stored
 * token; the returned optional always holds a value.
 */
#include "VelnoriaAPI/ServiceHeaders.h"

#include "NetworkKit/NetworkCookies.h"
#include "signin/TokenStore.h"

std::optional<NetworkHeaders> serviceHeaders()
{
    NetworkHeaders headers = NetworkCookies::shared().defaultHeaders();
    const std::optional<QString> token = TokenStore::shared().token();
    if (token && !token->isEmpty())
        headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    return headers;
}
