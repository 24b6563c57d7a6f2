#pragma once

#include <QMutex>

#include <functional>
#include <utility>

// A value that several threads read and write, behind a mutex of its own: copies go out and in,
// and `with` runs a read or a change as one step (its callable must not reach the same value).
// Kept as a function-local static, it is made on first use from whichever thread comes first.
template <class T>
class Guarded
{
public:
    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

    T get() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }

    // The value replaced dies after the lock is released, so its destructor may take locks of its own.
    void set(T value)
    {
        QMutexLocker lock(&m_mutex);
        std::swap(m_value, value);
        lock.unlock();
    }

    template <class F>
    auto with(F &&f)
    {
        QMutexLocker lock(&m_mutex);
        return std::invoke(std::forward<F>(f), m_value);
    }

    template <class F>
    auto with(F &&f) const
    {
        QMutexLocker lock(&m_mutex);
        return std::invoke(std::forward<F>(f), m_value);
    }

private:
    mutable QMutex m_mutex;
    T m_value{};
};
