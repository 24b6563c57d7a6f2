#pragma once

#include "json/JSONValue.h"
#include "json/SuperJSONKey.h"

#include <exception>
#include <string>

namespace superjson {

// What a decode reports when a strategy says throw, when the text is not JSON, or when a value
// cannot be had at all. Carries the coding path from the top-level value down to the failure.
class DecodingError : public std::exception
{
public:
    enum class Kind { TypeMismatch, ValueNotFound, KeyNotFound, DataCorrupted };

    DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription,
                  std::string expectedType = {}, std::optional<SuperJSONKey> key = {},
                  std::exception_ptr underlying = {});

    Kind kind() const { return m_kind; }
    const CodingPath &codingPath() const { return m_codingPath; }
    const std::string &debugDescription() const { return m_debugDescription; }
    // The expected type of a type mismatch or a missing value.
    const std::string &expectedType() const { return m_expectedType; }
    // The key of a missing member.
    const std::optional<SuperJSONKey> &key() const { return m_key; }
    std::exception_ptr underlyingError() const { return m_underlying; }
    std::string underlyingDescription() const;

    // "<readable path>: <debug description>"
    const char *what() const noexcept override { return m_what.c_str(); }

    // The builders; their texts are the decoder's own.
    static DecodingError typeMismatch(const CodingPath &path, const std::string &expectation,
                                      const Json &reality);
    static DecodingError keyNotFound(const SuperJSONKey &key, const CodingPath &path);
    static DecodingError valueNotFound(const std::string &type, const CodingPath &path);
    static DecodingError dataCorrupted(const CodingPath &path, std::string description,
                                       std::exception_ptr underlying = {});

    // The key's description followed by ` ("<string value>")`.
    static std::string keyPhrase(const SuperJSONKey &key);

private:
    Kind m_kind;
    CodingPath m_codingPath;
    std::string m_debugDescription;
    std::string m_expectedType;
    std::optional<SuperJSONKey> m_key;
    std::exception_ptr m_underlying;
    std::string m_what;
};

} // namespace superjson
