/*
 * Parses JSON text into a tree under a nesting limit, and gives the decoders small helpers to
 * describe, print and stand in for values. The parser reports events to a handler that passes them
 * to nlohmann's tree builder and counts open containers. A handler that returns false ends the
 * parse and leaves the reason in its message, which parseJSON hands to the caller.
 */
#include "json/JSONValue.h"

namespace superjson {

namespace {

// Builds the tree through nlohmann's own DOM builder but stops at the nesting limit.
class DepthLimitedSax
{
public:
    // The builder keeps a reference to result and fills it in place, so result must outlive this
    // object.
    explicit DepthLimitedSax(Json &result) : dom(result, false) { }

    bool null() { return dom.null(); }
    bool boolean(bool v) { return dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t &s) { return dom.number_float(v, s); }
    bool string(Json::string_t &v) { return dom.string(v); }
    bool binary(Json::binary_t &v) { return dom.binary(v); }
    // The depth is checked first, so a container over the limit never reaches the builder.
    bool start_object(std::size_t n) { return enter() && dom.start_object(n); }
    bool key(Json::string_t &v) { return dom.key(v); }
    bool end_object() { --depth; return dom.end_object(); }
    bool start_array(std::size_t n) { return enter() && dom.start_array(n); }
    bool end_array() { --depth; return dom.end_array(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &ex)
    {
        message = ex.what();
        return false;
    }

    std::string message;

private:
    bool enter()
    {
        // With a limit of 512, the 512th open container passes and the 513th ends the parse.
        // Siblings don't add up, because closing a container lowers the count again.
        if (++depth > maximumNestingDepth) {
            message = "nesting deeper than " + std::to_string(maximumNestingDepth) + " levels";
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom;
    int depth = 0;
};

} // namespace

bool parseJSON(std::string_view text, Json &out, std::string *error)
{
    // The tree grows in a local value, so a failed parse leaves out as it was.
    Json result;
    DepthLimitedSax sax(result);
    bool ok = false;
    try {
        // The last argument demands that the text ends after the value: "1 2" is refused.
        ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
    } catch (const std::exception &ex) {
        sax.message = ex.what();
        ok = false;
    }
    if (!ok) {
        if (error)
            *error = sax.message.empty() ? std::string("invalid JSON text") : sax.message;
        return false;
    }
    out = std::move(result);
    return true;
}

std::string kindDescription(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "a null value";
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string/data";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "a dictionary";
    case Json::value_t::binary:
        return "Data";
    case Json::value_t::discarded:
        break;
    }
    return "JSON";
}

std::optional<std::string> jsonString(const Json &value)
{
    try {
        // Plain dump() throws on invalid UTF-8, which becomes no value here, whereas toJSONText
        // replaces the bad bytes.
        return value.dump();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

const Json &nullValue()
{
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const Json v;
    return v;
}

const Json &emptyObject()
{
    static const Json v = Json::object();
    return v;
}

const Json &emptyArray()
{
    static const Json v = Json::array();
    return v;
}

} // namespace superjson
