#pragma once

#include "AppBasic/AppSettings.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>
#include <type_traits>

// How a stored QVariant converts to a bound type. Only a value of the same kind counts: text is
// not a number, a Boolean is not an integer, so a value of another type reads as nothing stored.
template <class T>
struct UserDefaultValue;

template <>
struct UserDefaultValue<QString> {
    static std::optional<QString> from(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return std::nullopt;
    }
    static QVariant to(const QString &v) { return v; }
};

template <>
struct UserDefaultValue<bool> {
    static std::optional<bool> from(const QVariant &v)
    {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        return std::nullopt;
    }
    static QVariant to(bool v) { return v; }
};

template <>
struct UserDefaultValue<qlonglong> {
    static std::optional<qlonglong> from(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            return v.toLongLong();
        case QMetaType::UInt:
        case QMetaType::UShort:
            return v.toLongLong();
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            if (v.toULongLong() <= qulonglong(std::numeric_limits<qlonglong>::max()))
                return v.toLongLong();
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }
    static QVariant to(qlonglong v) { return v; }
};

template <>
struct UserDefaultValue<double> {
    static std::optional<double> from(const QVariant &v)
    {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return v.toDouble();
        if (auto i = UserDefaultValue<qlonglong>::from(v))
            return double(*i);
        return std::nullopt;
    }
    static QVariant to(double v) { return v; }
};

template <>
struct UserDefaultValue<QByteArray> {
    static std::optional<QByteArray> from(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray();
        return std::nullopt;
    }
    static QVariant to(const QByteArray &v) { return v; }
};

// A typed binding of one settings key (the standard suite unless told otherwise).
// Reading yields the stored value when it has the bound type, else `defaultValue`.
// With an optional type, writing an absent value removes the key.
template <class T>
class AppUserDefault
{
    template <class U>
    struct IsOptional : std::false_type {};
    template <class U>
    struct IsOptional<std::optional<U>> : std::true_type {
        using Inner = U;
    };

public:
    AppUserDefault(QString key, T defaultValue, AppSettings::Suite suite = standardSuite())
        : key(std::move(key)), defaultValue(std::move(defaultValue)), suite(suite)
    {
    }

    T value() const
    {
        const QVariant stored = AppSettings::shared().value(suite, key);
        if constexpr (IsOptional<T>::value) {
            if (auto v = UserDefaultValue<typename IsOptional<T>::Inner>::from(stored))
                return T(*v);
        } else {
            if (auto v = UserDefaultValue<T>::from(stored))
                return *v;
        }
        return defaultValue;
    }

    void setValue(const T &value) const
    {
        if constexpr (IsOptional<T>::value) {
            if (!value) {
                AppSettings::shared().remove(suite, key);
                return;
            }
            AppSettings::shared().setValue(suite, key, UserDefaultValue<typename IsOptional<T>::Inner>::to(*value));
        } else {
            AppSettings::shared().setValue(suite, key, UserDefaultValue<T>::to(value));
        }
    }

    QString key;
    T defaultValue;
    AppSettings::Suite suite;
};
