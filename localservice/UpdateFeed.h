#pragma once

#include "HttpTypes.h"

#include <optional>

// GET /updates/feed.json: the app's version feed, in the shape of a store lookup reply
// ({"resultCount", "results": [{"version", "releaseNotes", "trackViewUrl",
// "currentVersionReleaseDate"}]}). The query picks what tests need: "version" (1.0.0 unless told),
// "notes", "page" (the release page) and "shape" ("empty" for no records, "malformed" for a body
// that is not JSON). Nothing for any other path.
std::optional<HttpReply> updateFeed(const HttpExchange& exchange);
