#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QVariantMap>

#include <algorithm>
#include <optional>
#include <type_traits>

namespace kit {

// Stores every entry of `other` into `self`; on a shared key the value of `other` wins.
template <class Map>
void updateValues(Map &self, const Map &other)
{
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        self.insert(it.key(), it.value());
}

// The values in ascending order of their (signed integer) keys.
template <class Map>
auto valuesSortedByKey(const Map &map)
{
    static_assert(std::is_integral_v<typename Map::key_type> && std::is_signed_v<typename Map::key_type>,
                  "keys must be signed integers");
    QList<typename Map::key_type> keys = map.keys();
    std::sort(keys.begin(), keys.end());
    QList<typename Map::mapped_type> values;
    values.reserve(keys.size());
    for (const auto &k : keys)
        values.push_back(map.value(k));
    return values;
}

// Compact JSON of a map that is a valid JSON object (text, finite numbers, Booleans, null, lists
// and maps, recursively), with "/" written as "\/"; nothing when any value is of another kind.
std::optional<QByteArray> jsonData(const QVariantMap &dictionary);

// jsonData decoded in `encoding`; nothing when there are no bytes or they are invalid there.
std::optional<QString> jsonString(const QVariantMap &dictionary, QStringConverter::Encoding encoding);

// first × weight + (1 − weight) × second, as two rounded products and one rounded sum.
double mix(double first, double second, double weight);

} // namespace kit
