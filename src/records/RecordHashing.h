#pragma once

#include <QHash>

#include <optional>

// Feeds an optional into a hash as a presence marker followed, when present, by the value.
template <class T>
size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}
