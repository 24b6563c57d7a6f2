#pragma once

#include "NetworkKit/NetworkAPI.h"

#include <optional>

// The default headers plus "Authorization: Bearer <token>" when a token is stored. The token is
// read again for every request and never cached or logged; an empty token counts as none.
std::optional<NetworkHeaders> serviceHeaders();
