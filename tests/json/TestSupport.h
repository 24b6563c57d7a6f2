#pragma once

#include "json/SuperJSON.h"

#include <QMap>
#include <QStringList>

#include <functional>

namespace testjson {

using namespace superjson;

struct Inner
{
    qint64 a = 0;
    QString s;
    friend bool operator==(const Inner &, const Inner &) = default;
};

template <class V>
void describe(V &v, Inner &r)
{
    v("a", r.a);
    v("s", r.s);
}

// A plain raw-value enum (unknown raw values fail) and a lenient one with a default case.
enum class Mood { happy, sad };
constexpr auto describe(Mood)
{
    return rawValues<Mood>({{Mood::happy, "happy"}, {Mood::sad, "sad"}});
}
enum class Level { low, high };
constexpr auto describe(Level)
{
    return rawValues<Level, int>(Level::low, {{Level::low, 1}, {Level::high, 2}});
}

// A record with a member that has no default value.
struct Moody
{
    Mood mood = Mood::happy;
};
template <class V>
void describe(V &v, Moody &r)
{
    v("mood", r.mood);
}

QString render(Mood v);
QString render(Level v);
QString render(const Moody &v);
QString render(bool v);
QString render(const QString &v);
QString render(const std::string &v);
QString render(double v);
QString render(float v);
QString render(const QDateTime &v);
QString render(const QByteArray &v);
QString render(const QUrl &v);
QString render(const Decimal &v);
QString render(const Json &v);
QString render(const Inner &v);
template <Integer T>
QString render(T v);
template <class T>
QString render(const std::optional<T> &v);
template <class T>
QString render(const std::vector<T> &v);
template <class T>
QString render(const std::map<QString, T> &v);

template <Integer T>
QString render(T v)
{
    return QString::number(v);
}
template <class T>
QString render(const std::optional<T> &v)
{
    return v ? render(*v) : QStringLiteral("none");
}
template <class T>
QString render(const std::vector<T> &v)
{
    QStringList parts;
    for (const auto &e : v)
        parts << render(e);
    return "[" + parts.join(',') + "]";
}
template <class T>
QString render(const std::map<QString, T> &v)
{
    QStringList parts;
    for (const auto &[k, e] : v)
        parts << k + ":" + render(e);
    return "{" + parts.join(',') + "}";
}

// "<kind> <path>: <text>", the path written as in DecodingError::what().
QString renderError(const DecodingError &error);

// A comma-separated list of settings: key=throw, value=throw|default, nestedKey|nestedNull|
// nestedType=throw|empty|default, date=secs|ms|iso|deferred, data=deferred, float=convert
// (texts "inf", "-inf", "nan"), keys=snake, strings=none|only:<key>. Anything unset keeps the
// decoder's defaults.
SuperJSONDecoder decoderWith(const QString &settings);

// Decodes {"v": value} (or {} when value is empty) and asks the keyed container for the member "v"
// as the named type, through decode or decodeIfPresent. Appends " !discipline" when the decoder's
// coding path or container stack is not back where it started.
QString keyedProbe(const QString &type, const QByteArray &value, const QString &settings, bool ifPresent);

// The single-value decode of the named type with the value current.
QString singleValueProbe(const QString &type, const QByteArray &value, const QString &settings);

// The whole-text decode of the named type.
QString topLevelProbe(const QString &type, const QByteArray &text, const QString &settings);

QStringList probeTypes();

} // namespace testjson
