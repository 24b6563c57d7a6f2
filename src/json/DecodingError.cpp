/*
 * Builds the errors that decoding throws, with their readable text. The static functions each fix
 * the kind, the wording and the extra fields that go with it, and all pass through one
 * constructor, which composes the full message once. A wrapped exception is kept as a pointer and
 * turned into text only on request.
 */
#include "json/DecodingError.h"

namespace superjson {

DecodingError::DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription,
                             std::string expectedType, std::optional<SuperJSONKey> key,
                             std::exception_ptr underlying)
    : m_kind(kind),
      m_codingPath(std::move(codingPath)),
      m_debugDescription(std::move(debugDescription)),
      m_expectedType(std::move(expectedType)),
      m_key(std::move(key)),
      m_underlying(std::move(underlying))
{
    // Reads the members, not the parameters, which have been moved from by now. An error with an
    // empty readable path gets the description alone, without a leading ": ".
    m_what = readableCodingPath(m_codingPath);
    if (!m_what.empty())
        m_what += ": ";
    m_what += m_debugDescription;
}

std::string DecodingError::underlyingDescription() const
{
    if (!m_underlying)
        return {};
    try {
        // An exception_ptr cannot be inspected directly; throwing it again is the way to reach
        // what(). Exceptions not derived from std::exception get a fixed text.
        std::rethrow_exception(m_underlying);
    } catch (const std::exception &ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}

DecodingError DecodingError::typeMismatch(const CodingPath &path, const std::string &expectation,
                                          const Json &reality)
{
    return DecodingError(Kind::TypeMismatch, path,
                         "Expected to decode " + expectation + " but found " + kindDescription(reality)
                             + " instead.",
                         expectation);
}

DecodingError DecodingError::keyNotFound(const SuperJSONKey &key, const CodingPath &path)
{
    // The path is that of the container searched; the missing key is handed over separately and
    // not appended.
    return DecodingError(Kind::KeyNotFound, path,
                         "No value associated with key " + keyPhrase(key) + ".", {}, key);
}

DecodingError DecodingError::valueNotFound(const std::string &type, const CodingPath &path)
{
    return DecodingError(Kind::ValueNotFound, path,
                         "Expected " + type + " value but found null instead.", type);
}

DecodingError DecodingError::dataCorrupted(const CodingPath &path, std::string description,
                                           std::exception_ptr underlying)
{
    // No expected type or key applies here, so both stay empty, and the cause may be null.
    return DecodingError(Kind::DataCorrupted, path, std::move(description), {}, {},
                         std::move(underlying));
}

std::string DecodingError::keyPhrase(const SuperJSONKey &key)
{
    return key.description() + " (\"" + key.stringValue + "\")";
}

} // namespace superjson
