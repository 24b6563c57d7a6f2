#pragma once

#include <QDebug>

#include <utility>

namespace superjson {

// Wraps one member so that decoding it never fails: it gets the decoded value, else the default
// recorded for it on this thread, else its type's default. Encoding writes nothing for it.
template <class T>
struct Super
{
    T wrappedValue{};

    Super() = default;
    Super(T value) : wrappedValue(std::move(value)) { }

    operator const T &() const { return wrappedValue; }
    T &operator*() { return wrappedValue; }
    const T &operator*() const { return wrappedValue; }
    T *operator->() { return &wrappedValue; }
    const T *operator->() const { return &wrappedValue; }

    friend bool operator==(const Super &, const Super &) = default;
};

template <class T>
QDebug operator<<(QDebug debug, const Super<T> &value)
{
    return debug << value.wrappedValue;
}

} // namespace superjson
