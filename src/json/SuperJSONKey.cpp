/*
 * Builds the keys that name a place in a JSON tree and renders paths of them, either in full with
 * both parts of each key or in a short form.
 */
#include "json/SuperJSONKey.h"

#include <charconv>

namespace superjson {

SuperJSONKey SuperJSONKey::index(std::int64_t position)
{
    char text[32] = "Index ";
    // The prefix fills 6 of the 32 characters and an int64 needs at most 20, sign included, so
    // to_chars always has room and its error code can be ignored.
    auto end = std::to_chars(text + 6, text + sizeof text, position).ptr;
    return SuperJSONKey(std::string(text, end), position);
}

const SuperJSONKey &SuperJSONKey::superKey()
{
    static const SuperJSONKey key("super");
    return key;
}

std::string SuperJSONKey::description() const
{
    std::string text = "SuperJSONKey(stringValue: \"" + stringValue + "\", intValue: ";
    text += intValue ? std::to_string(*intValue) : std::string("nil");
    text += ')';
    return text;
}

std::string describeCodingPath(const CodingPath &path)
{
    std::string text = "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i)
            text += ", ";
        text += path[i].description();
    }
    text += ']';
    return text;
}

std::string readableCodingPath(const CodingPath &path)
{
    std::string text;
    for (const SuperJSONKey &key : path) {
        // Both tests are needed: a member that is really named "Index 2" has no integer, and a key
        // made from the integer 2 alone has the text "2". The keys items, Index 2 and id give
        // items[2].id.
        if (key.intValue && key.stringValue.rfind("Index ", 0) == 0) {
            text += '[' + std::to_string(*key.intValue) + ']';
            continue;
        }
        if (!text.empty())
            text += '.';
        text += key.stringValue;
    }
    return text;
}

} // namespace superjson
