/*
 * Reads the named fields of a call from a JSON object or a query string through one set of
 * getters. kindOf() sorts a raw value into a Kind for either source, and the getters turn that
 * into a value, nothing, or an error. Errors do not stop the reading: a handler can ask for
 * several fields and test ok() once, before it uses the values.
 */
#include "RequestFields.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

RequestFields RequestFields::fromJsonBody(const QByteArray& body)
{
    RequestFields fields;
    fields.m_json = true;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        fields.fail(QStringLiteral("malformed JSON body: %1").arg(parseError.errorString()));
    else if (!document.isObject())
        fields.fail(QStringLiteral("the body must be a JSON object"));
    else
        fields.m_object = document.object();
    return fields;
}

RequestFields RequestFields::fromQuery(const QUrlQuery& query)
{
    RequestFields fields;
    fields.m_query = query;
    return fields;
}

void RequestFields::fail(const QString& message)
{
    // A later problem does not replace the first. An empty message would leave ok() true, so
    // callers must pass some text.
    if (m_error.isEmpty())
        m_error = message;
}

RequestFields::Kind RequestFields::kindOf(const char* key, QString* text, qint64* integer) const
{
    const QString name = QString::fromLatin1(key);
    if (!m_json) {
        if (!m_query.hasQueryItem(name))
            return Kind::Missing;
        *text = m_query.queryItemValue(name, QUrl::FullyDecoded);
        // The text stays set for a number too, so a query value such as "42" can serve as either
        // text or integer.
        bool ok = false;
        *integer = text->toLongLong(&ok);
        return ok ? Kind::Integer : Kind::Text;
    }
    const QJsonValue value = m_object.value(name);
    if (value.isUndefined())
        return Kind::Missing;
    if (value.isNull())
        return Kind::Null;
    if (value.isString()) {
        *text = value.toString();
        return Kind::Text;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Up to 2 to the power 53 a double holds whole numbers exactly. So 3.0 counts as the
        // integer 3, while 3.5 and larger numbers end up as Other.
        if (std::floor(number) == number && std::fabs(number) <= 9007199254740992.0) {
            *integer = qint64(number);
            return Kind::Integer;
        }
    }
    return Kind::Other;
}

std::optional<QString> RequestFields::optionalText(const char* key)
{
    QString text;
    qint64 integer = 0;
    switch (kindOf(key, &text, &integer)) {
    case Kind::Missing:
    case Kind::Null:
        return std::nullopt;
    case Kind::Text:
        break;
    case Kind::Integer:
        if (!m_json)
            break; // a query value is always text
        [[fallthrough]];
    case Kind::Other:
        fail(QStringLiteral("field \"%1\" must be a string").arg(QLatin1String(key)));
        return std::nullopt;
    }
    // Counted in UTF-16 units; exactly maxTextLength still passes.
    if (text.size() > maxTextLength) {
        fail(QStringLiteral("field \"%1\" is too long").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return text;
}

QString RequestFields::text(const char* key)
{
    // After an earlier problem the field is not looked at, and the caller gets an empty string.
    if (!ok())
        return {};
    const std::optional<QString> value = optionalText(key);
    // Null counts as missing here, but an empty string is a value and passes.
    if (!value && ok())
        fail(QStringLiteral("missing field \"%1\"").arg(QLatin1String(key)));
    return value.value_or(QString());
}

std::optional<qint64> RequestFields::optionalInteger(const char* key)
{
    QString text;
    qint64 integer = 0;
    switch (kindOf(key, &text, &integer)) {
    case Kind::Missing:
    case Kind::Null:
        return std::nullopt;
    case Kind::Integer:
        return integer;
    case Kind::Text:
    case Kind::Other:
        break;
    }
    fail(QStringLiteral("field \"%1\" must be an integer").arg(QLatin1String(key)));
    return std::nullopt;
}

// Both outputs are written even after a failure, and may then be negative, so test ok() before
// using them. A limit of 500 becomes 100 with the default cap.
void RequestFields::page(qint64* offset, qint64* limit, qint64 defaultLimit, qint64 maxLimit)
{
    const std::optional<qint64> o = optionalInteger("offset");
    const std::optional<qint64> l = optionalInteger("limit");
    if (o && *o < 0)
        fail(QStringLiteral("field \"offset\" must not be negative"));
    if (l && *l < 0)
        fail(QStringLiteral("field \"limit\" must not be negative"));
    *offset = o.value_or(0);
    *limit = qMin(l.value_or(defaultLimit), maxLimit);
}
