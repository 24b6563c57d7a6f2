#pragma once

#include <QString>

#include <optional>

// The interface languages. Each case is named by its code without the hyphen; `deviceLanguage`
// is no language: it asks to follow the device.
enum class Languages {
    ar, en, nl, ja, ko, vi, ru, sv, fr, es, pt, it, de, da, fi, nb, tr, el, id, ms, th, hi, hu, pl, cs, sk,
    uk, hr, ca, ro, he, ur, fa, ku, arc, sl, ml, am, enGB, enAU, enCA, enIN, frCA, esMX, ptBR, zhHans,
    zhHant, zhHK, es419, ptPT, deviceLanguage
};

// The stored code of a case ("zh-Hans", "deviceLanguage").
QString languageCode(Languages language);
// Exact, case-sensitive match against the 51 codes.
std::optional<Languages> languagesFromCode(const QString &code);

// The keys of the standard settings suite that hold the two interface choices.
enum class DefaultsKeys { selectedLanguage, selectedColorScheme };

QString defaultsKeyText(DefaultsKeys key); // "LanguageManagerSelectedLanguage", "selectedColorScheme"
std::optional<DefaultsKeys> defaultsKeysFromText(const QString &text);
