#include "AppBasic/DictionaryHelpers.h"

#include "AppBasic/JSONUtilities.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kit {

std::optional<QByteArray> jsonData(const QVariantMap &dictionary)
{
    const auto tree = jsonValueOf(QVariant(dictionary));
    if (!tree)
        return std::nullopt;
    return writeJSON(*tree, JSONLayout::compact);
}

std::optional<QString> jsonString(const QVariantMap &dictionary, QStringConverter::Encoding encoding)
{
    const auto bytes = jsonData(dictionary);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    // A stateless decoder drops an incomplete tail silently: writing the text back must give the bytes.
    if (decoder.hasError() || QStringEncoder(encoding).encode(text) != *bytes)
        return std::nullopt;
    return text;
}

double mix(double first, double second, double weight)
{
    // Separate statements keep the compiler from fusing a multiply and an add.
    volatile double a = first * weight;
    volatile double b = (1.0 - weight) * second;
    return a + b;
}

} // namespace kit
