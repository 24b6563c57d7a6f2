#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace superjson {

// The JSON tree every decoder and encoder of this library works on; objects keep document order.
using Json = nlohmann::ordered_json;

// Documents nested deeper than this are refused as invalid text, so that nothing that walks a
// tree recursively (copies, comparisons, writing, decoding) can exhaust the stack.
inline constexpr int maximumNestingDepth = 512;

// Parses JSON text with a top-level value of any kind. On failure returns false and, when asked,
// the parser's message (invalid UTF-8, truncated text, numbers out of range, too deep).
bool parseJSON(std::string_view text, Json &out, std::string *error = nullptr);

// "a null value", "a number" (booleans included), "a string/data", "an array", "a dictionary".
std::string kindDescription(const Json &value);

// Compact JSON text of an array or object; nothing when it cannot be written.
std::optional<std::string> jsonString(const Json &value);

const Json &nullValue();
const Json &emptyObject();
const Json &emptyArray();

} // namespace superjson
