/*
 * Translates languages and settings keys to their stored text and back. Languages go through one
 * table indexed by the enum value, in both directions.
 */
#include "language/Languages.h"

#include <iterator>

namespace {
// The order must match the enum exactly. The assertion below checks only the count, so two swapped
// codes would compile and give wrong languages.
constexpr const char *kCodes[] = {
    "ar", "en", "nl", "ja", "ko", "vi", "ru", "sv", "fr", "es", "pt", "it", "de", "da", "fi", "nb", "tr",
    "el", "id", "ms", "th", "hi", "hu", "pl", "cs", "sk", "uk", "hr", "ca", "ro", "he", "ur", "fa", "ku",
    "arc", "sl", "ml", "am", "en-GB", "en-AU", "en-CA", "en-IN", "fr-CA", "es-MX", "pt-BR", "zh-Hans",
    "zh-Hant", "zh-HK", "es-419", "pt-PT", "deviceLanguage",
};
static_assert(std::size(kCodes) == std::size_t(Languages::deviceLanguage) + 1, "one code per case");
} // namespace

QString languageCode(Languages language)
{
    return QString::fromLatin1(kCodes[std::size_t(language)]);
}

std::optional<Languages> languagesFromCode(const QString &code)
{
    // The position found is the enum value: "en" at index 1 gives Languages::en, while "EN"
    // matches nothing.
    for (std::size_t i = 0; i < std::size(kCodes); ++i)
        if (code == QLatin1String(kCodes[i]))
            return Languages(i);
    return std::nullopt;
}

QString defaultsKeyText(DefaultsKeys key)
{
    // Every key but selectedLanguage gets the second text; a third key needs a branch here and a
    // place in the list below.
    return key == DefaultsKeys::selectedLanguage ? QStringLiteral("LanguageManagerSelectedLanguage")
                                                 : QStringLiteral("selectedColorScheme");
}

std::optional<DefaultsKeys> defaultsKeysFromText(const QString &text)
{
    for (auto key : {DefaultsKeys::selectedLanguage, DefaultsKeys::selectedColorScheme})
        if (defaultsKeyText(key) == text)
            return key;
    return std::nullopt;
}
