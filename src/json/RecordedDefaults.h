#pragma once

#include "json/Decimal.h"
#include "json/JSONValue.h"
#include "json/TypeTraits.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <any>
#include <cstring>
#include <string>
#include <vector>

namespace superjson {

// Per-thread defaults a record can supply for the member being decoded, with alternative key
// names for it. Entries are recorded in member order into a frame; each wrapped member consumes
// the first entry of the top frame.
struct RecordedDefault
{
    std::any defaultValue;
    std::vector<std::string> codingKeys;
};

using RecordingFrame = std::vector<RecordedDefault>;

bool currentThreadIsRecordingDefaults();
void setCurrentThreadIsRecordingDefaults(bool recording);
const std::vector<RecordingFrame> &currentThreadRecordedValueStack();

// The first entry of the top frame, whatever the flag says; null when there is none.
const RecordedDefault *currentRecordedDefault();

namespace detail {

template <std::size_t Size, bool Signed> struct SizedInteger;
template <> struct SizedInteger<1, true> { using type = signed char; };
template <> struct SizedInteger<1, false> { using type = unsigned char; };
template <> struct SizedInteger<2, true> { using type = short; };
template <> struct SizedInteger<2, false> { using type = unsigned short; };
template <> struct SizedInteger<4, true> { using type = int; };
template <> struct SizedInteger<4, false> { using type = unsigned int; };
template <> struct SizedInteger<8, true> { using type = long long; };
template <> struct SizedInteger<8, false> { using type = unsigned long long; };

// Integers of one size and signedness are one type as far as defaults go (long and long long).
template <class T> struct Canonical { using type = T; };
template <Integer T> struct Canonical<T> { using type = typename SizedInteger<sizeof(T), std::is_signed_v<T>>::type; };
template <class T> using CanonicalType = typename Canonical<T>::type;

// What a recorded default is kept as: the canonical integer, also inside an optional.
template <class T> struct Recorded { using type = CanonicalType<T>; };
template <class W> struct Recorded<std::optional<W>> { using type = std::optional<CanonicalType<W>>; };
template <class T> using RecordedType = typename Recorded<T>::type;

} // namespace detail

void recordDefault(std::any value, std::vector<std::string> codingKeys);
template <class T>
T recordDefaultValue(T value, std::vector<std::string> codingKeys = {})
{
    recordDefault(std::any(detail::RecordedType<T>(value)), std::move(codingKeys));
    return value;
}
void beginRecordingFrame();
void consumeRecordedDefault();
// Removes up to `count` entries from the front of the top frame, as that many consumptions would.
void discardRecordedDefaults(std::size_t count);
// Drops every frame and clears the flag. Nothing calls it during a decode: entries recorded by
// records made outside a decode stay until consumed, and this is the way to drop them.
void resetCurrentThreadRecordedDefaults();

namespace detail {

// The frame of one record that takes its defaults from a frame of its own: opened before the
// record is made and decoded, closed with whatever is left in it when its decoding ends, so the
// enclosing record's frame is on top again for the members after it.
class RecordFrameScope
{
public:
    RecordFrameScope();
    ~RecordFrameScope();
    RecordFrameScope(const RecordFrameScope &) = delete;
    RecordFrameScope &operator=(const RecordFrameScope &) = delete;

private:
    std::size_t m_depth;
    bool m_opened;
};

// Sets the thread's recorded defaults aside while it lives: what is recorded meanwhile goes into a
// frame of its own and is dropped at the end, and the flag is restored.
class SetAsideRecordings
{
public:
    SetAsideRecordings();
    ~SetAsideRecordings();
    SetAsideRecordings(const SetAsideRecordings &) = delete;
    SetAsideRecordings &operator=(const SetAsideRecordings &) = delete;

    // The entries recorded since this began.
    std::size_t recordedCount() const;

private:
    std::size_t m_depth;
    bool m_recording;
};

// The default a described record gives one member while that member is decoded: the member's own
// value in a default-constructed record. Scoped by the lenient record decoding; not shared between
// threads.
struct FieldDefault
{
    const void *value = nullptr;
    const void *type = nullptr;
};

inline thread_local const FieldDefault *currentFieldDefaultValue = nullptr;
inline const FieldDefault *&currentFieldDefault()
{
    return currentFieldDefaultValue;
}

class FieldDefaultScope
{
public:
    // An invalid date is no default: the date fallback of the strategies applies instead.
    template <class T>
    explicit FieldDefaultScope(const T &value)
        : m_saved(currentFieldDefault()), m_own{&value, typeId<CanonicalType<T>>()}
    {
        bool usable = true;
        if constexpr (std::is_same_v<T, QDateTime>)
            usable = value.isValid();
        currentFieldDefault() = usable ? &m_own : nullptr;
    }
    // Hides the enclosing member's default while a nested value decodes itself.
    FieldDefaultScope() : m_saved(currentFieldDefault()) { currentFieldDefault() = nullptr; }
    ~FieldDefaultScope() { currentFieldDefault() = m_saved; }
    FieldDefaultScope(const FieldDefaultScope &) = delete;
    FieldDefaultScope &operator=(const FieldDefaultScope &) = delete;

private:
    const FieldDefault *m_saved;
    FieldDefault m_own;
};

template <class T>
std::optional<T> fieldDefaultOf()
{
    const FieldDefault *field = currentFieldDefault();
    if (!field || field->type != typeId<CanonicalType<T>>())
        return std::nullopt;
    if constexpr (Integer<T>) {
        T value; // the member may be the other spelling of the same integer
        std::memcpy(&value, field->value, sizeof value);
        return value;
    } else {
        return *static_cast<const T *>(field->value);
    }
}

} // namespace detail

// The reader of every default lookup: the current recorded default when recording is on and it
// holds a T (for an optional T also a plain wrapped value), else the described member's default
// when it is a T, else the fallback. Never changes the recorded state.
template <class T>
T recordedDefaultValue(const T &fallback)
{
    if (currentThreadIsRecordingDefaults()) {
        if (const RecordedDefault *entry = currentRecordedDefault()) {
            if (const auto *value = std::any_cast<detail::RecordedType<T>>(&entry->defaultValue))
                return T(*value);
            if constexpr (Optional<T>) {
                using W = typename detail::IsOptional<T>::Wrapped;
                if (const auto *value = std::any_cast<detail::RecordedType<W>>(&entry->defaultValue))
                    return T(*value);
            }
        }
        return fallback;
    }
    if (std::optional<T> value = detail::fieldDefaultOf<T>())
        return std::move(*value);
    return fallback;
}

inline bool recordedDefaultBool(bool fallback) { return recordedDefaultValue<bool>(fallback); }
inline QString recordedDefaultString(const QString &fallback) { return recordedDefaultValue<QString>(fallback); }
inline double recordedDefaultDouble(double fallback) { return recordedDefaultValue<double>(fallback); }
inline float recordedDefaultFloat(float fallback) { return recordedDefaultValue<float>(fallback); }
inline Decimal recordedDefaultDecimal(const Decimal &fallback) { return recordedDefaultValue<Decimal>(fallback); }
inline QByteArray recordedDefaultData(const QByteArray &fallback) { return recordedDefaultValue<QByteArray>(fallback); }
// An object or array for nested containers: the recorded one when it is of the same kind.
Json recordedDefaultContainer(const Json &fallback);

// The fallbacks of the defaults table: false, 0, 0.0, "", no bytes, 0, the reference date
// 2001-01-01T00:00:00Z, the empty address, empty lists and maps, no value.
QDateTime referenceDate();
QDateTime epochDate();
QUrl emptyFileURL();

template <class T>
T fallbackValue()
{
    if constexpr (std::same_as<T, QDateTime>)
        return referenceDate();
    else
        return T{};
}

// Defaultable: the recorded default of the type or its fallback.
template <class T>
T defaultableValue()
{
    return recordedDefaultValue<T>(fallbackValue<T>());
}

} // namespace superjson
