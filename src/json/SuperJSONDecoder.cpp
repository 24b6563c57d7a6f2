/*
 * Keeps the settings of the lenient decoder and copies them into the Options value that a decode
 * runs on. Text first goes through parse, which gives a tree or throws, and the tree is then
 * unboxed by a decoder built from options(). A setter only replaces a member, so a change shows in
 * the next snapshot. The members are not guarded by a lock, so one decoder must not be changed
 * while another thread decodes with it.
 */
#include "json/SuperJSONDecoder.h"

#include <stdexcept>

namespace superjson {

SuperJSONDecoder::SuperJSONDecoder()
    : m_keyNotFound(KeyNotFoundDecodingStrategy::UseDefaultValue),
      m_valueNotFound(ValueNotFoundDecodingStrategy::custom(std::make_shared<Transformer>())),
      m_nested{},
      m_jsonStrings(JSONStringDecodingStrategy::all())
{
}

SuperJSONDecoder::~SuperJSONDecoder() = default;

KeyNotFoundDecodingStrategy SuperJSONDecoder::keyNotFoundDecodingStrategy() const
{
    return m_keyNotFound;
}

void SuperJSONDecoder::setKeyNotFoundDecodingStrategy(KeyNotFoundDecodingStrategy strategy)
{
    m_keyNotFound = strategy;
}

ValueNotFoundDecodingStrategy SuperJSONDecoder::valueNotFoundDecodingStrategy() const
{
    return m_valueNotFound;
}

void SuperJSONDecoder::setValueNotFoundDecodingStrategy(ValueNotFoundDecodingStrategy strategy)
{
    m_valueNotFound = std::move(strategy);
}

NestedContainerDecodingStrategy SuperJSONDecoder::nestedContainerDecodingStrategy() const
{
    return m_nested;
}

void SuperJSONDecoder::setNestedContainerDecodingStrategy(NestedContainerDecodingStrategy strategy)
{
    m_nested = strategy;
}

JSONStringDecodingStrategy SuperJSONDecoder::jsonStringDecodingStrategy() const
{
    return m_jsonStrings;
}

void SuperJSONDecoder::setJSONStringDecodingStrategy(JSONStringDecodingStrategy strategy)
{
    m_jsonStrings = std::move(strategy);
}

Options SuperJSONDecoder::options() const
{
    Options o;
    o.dateDecodingStrategy = m_date;
    o.dataDecodingStrategy = m_data;
    o.nonConformingFloatDecodingStrategy = m_float;
    o.keyDecodingStrategy = m_keys;
    // Calling the getters lets a subclass that overrides one of these four change what the decode
    // sees; reading the members directly would bypass it.
    o.keyNotFoundDecodingStrategy = keyNotFoundDecodingStrategy();
    o.valueNotFoundDecodingStrategy = valueNotFoundDecodingStrategy();
    o.nestedContainerDecodingStrategy = nestedContainerDecodingStrategy();
    o.jsonStringDecodingStrategy = jsonStringDecodingStrategy();
    o.userInfo = m_userInfo;
    return o;
}

const SuperJSONDecoder &SuperJSONDecoder::defaultDecoder()
{
    // Built on the first call, and only once even if several threads arrive together, as the
    // language guarantees for local statics.
    static const SuperJSONDecoder decoder;
    return decoder;
}

Json SuperJSONDecoder::parse(std::string_view data)
{
    Json value;
    std::string message;
    // The path is empty because no container has been entered yet. The parser's own message
    // travels in the attached runtime_error, while the description stays fixed.
    if (!parseJSON(data, value, &message))
        throw DecodingError::dataCorrupted({}, "The given data was not valid JSON.",
                                           std::make_exception_ptr(std::runtime_error(message)));
    return value;
}

} // namespace superjson
