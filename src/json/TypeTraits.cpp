/*
 * Turns a mangled type name into readable C++ text without namespace qualifiers; typeName() falls
 * back on it for types it has no name of its own for.
 */
#include "json/TypeTraits.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace superjson::detail {

std::string demangledName(const char *mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> full(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    // If demangling fails, the mangled text itself goes through the loop, so the caller still gets
    // a name.
    const std::string text = status == 0 && full ? std::string(full.get()) : std::string(mangled);
    // Drop namespace qualifiers: "ns::Outer<ns::Inner>" becomes "Outer<Inner>".
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            // At the "::" of "ns::Outer" the result holds "ns"; cutting back over identifier
            // characters empties it.
            std::size_t cut = result.size();
            while (cut > 0 && (std::isalnum(static_cast<unsigned char>(result[cut - 1])) || result[cut - 1] == '_'))
                --cut;
            result.erase(cut);
            ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}

} // namespace superjson::detail
