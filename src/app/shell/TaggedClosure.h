#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <utility>

// A function with a name, so that records holding one stay comparable: equal by `id` alone,
// hashed by `id`; the function itself is never compared.
template <class Signature>
struct TaggedClosure;

template <class R, class... Args>
struct TaggedClosure<R(Args...)> {
    QString id;
    std::function<R(Args...)> closure;

    friend bool operator==(const TaggedClosure &a, const TaggedClosure &b) { return a.id == b.id; }
    friend size_t qHash(const TaggedClosure &c, size_t seed = 0) { return qHash(c.id, seed); }
};

// Two values side by side; compares `one`, then `two`, and hashes them in that order.
template <class One, class Two>
struct Pair {
    One one;
    Two two;

    friend bool operator==(const Pair &, const Pair &) = default;
    friend size_t qHash(const Pair &p, size_t seed = 0) { return qHashMulti(seed, p.one, p.two); }
};
