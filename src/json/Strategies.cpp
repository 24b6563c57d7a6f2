/*
 * Implements the decoding strategies that need more than picking a kind: a fixed-format date
 * reader and a path-based key renamer, both captured in lambdas that own their settings, plus
 * snake-case conversion and the key test for JSON held in strings.
 */
#include "json/Strategies.h"

#include <QStringList>

namespace superjson {

DateDecodingStrategy DateDecodingStrategy::formatted(const QString &format, const QTimeZone &zone)
{
    return formatted([format, zone](const QString &text) -> std::optional<QDateTime> {
        QDateTime date = QDateTime::fromString(text, format);
        if (!date.isValid())
            return std::nullopt;
        // The clock reading is kept and only its zone is replaced: 12:00 read for a zone two hours
        // ahead of UTC becomes 10:00 UTC.
        date.setTimeZone(zone);
        return date.toUTC();
    });
}

KeyDecodingStrategy KeyDecodingStrategy::pathMapping(std::map<std::vector<std::string>, std::string> mapping)
{
    return customized([mapping = std::move(mapping)](const CodingPath &path) -> SuperJSONKey {
        if (path.empty())
            return SuperJSONKey::superKey();
        std::vector<std::string> names;
        names.reserve(path.size());
        for (const SuperJSONKey &key : path)
            names.push_back(key.stringValue);
        auto it = mapping.find(names);
        if (it != mapping.end())
            return SuperJSONKey(it->second);
        return path.back();
    });
}

std::string convertFromSnakeCase(const std::string &key)
{
    const std::size_t first = key.find_first_not_of('_');
    if (first == std::string::npos)
        return key;
    const std::size_t last = key.find_last_not_of('_');
    const std::string inner = key.substr(first, last - first + 1);
    const QStringList pieces = QString::fromStdString(inner).split(u'_', Qt::SkipEmptyParts);
    // A lone piece returns before any case change, which keeps "URL" from becoming "url".
    if (pieces.size() <= 1)
        return key;
    QString joined = pieces.front().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        joined += piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    // For "_user_name__", first is 1 and last is 9, so "_" and "__" go back around "userName".
    return key.substr(0, first) + joined.toStdString() + key.substr(last + 1);
}

// Under ContainsKeys an empty list accepts nothing.
bool JSONStringDecodingStrategy::accepts(const std::string &key) const
{
    if (kind == Kind::All)
        return true;
    for (const SuperJSONKey &listed : keys) {
        if (listed.stringValue == key)
            return true;
    }
    return false;
}

} // namespace superjson
