#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace superjson {

// The key type of every container: a member name, or a position for the elements of an array.
struct SuperJSONKey
{
    std::string stringValue;
    std::optional<std::int64_t> intValue;

    SuperJSONKey() = default;
    SuperJSONKey(std::string string) : stringValue(std::move(string)) { }
    SuperJSONKey(std::string_view string) : stringValue(string) { }
    SuperJSONKey(const char *string) : stringValue(string) { }
    template <std::integral I>
    explicit SuperJSONKey(I integer)
        : stringValue(std::to_string(integer)), intValue(static_cast<std::int64_t>(integer))
    {
    }
    SuperJSONKey(std::string string, std::optional<std::int64_t> integer)
        : stringValue(std::move(string)), intValue(integer)
    {
    }

    // "Index N" with the integer N, the key of position N of an unkeyed container.
    static SuperJSONKey index(std::int64_t position);
    // "super", the key of superDecoder() and of an empty path under pathMapping.
    static const SuperJSONKey &superKey();

    // SuperJSONKey(stringValue: "id", intValue: nil)
    std::string description() const;

    friend bool operator==(const SuperJSONKey &, const SuperJSONKey &) = default;
};

using CodingKey = SuperJSONKey;
using CodingPath = std::vector<SuperJSONKey>;

// The keys' descriptions, separated by ", ", between square brackets.
std::string describeCodingPath(const CodingPath &path);
// A short form for logs: member names joined by ".", positions as "[N]".
std::string readableCodingPath(const CodingPath &path);

} // namespace superjson
