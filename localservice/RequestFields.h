#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <optional>

// The fields of one call, from its JSON body (POST) or its query string (GET), read with the
// types the client sends. The first problem is kept; handlers answer it with a 400.
class RequestFields {
public:
    static RequestFields fromJsonBody(const QByteArray& body);
    static RequestFields fromQuery(const QUrlQuery& query);

    QString text(const char* key);                       // required text
    std::optional<QString> optionalText(const char* key);
    std::optional<qint64> optionalInteger(const char* key);
    // offset and limit of the list calls, with limit capped at maxLimit.
    void page(qint64* offset, qint64* limit, qint64 defaultLimit = 20, qint64 maxLimit = 100);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    void fail(const QString& message);

    static constexpr int maxTextLength = 4096;

private:
    enum class Kind { Missing, Null, Text, Integer, Other };
    Kind kindOf(const char* key, QString* text, qint64* integer) const;

    bool m_json = false;
    QJsonObject m_object;
    QUrlQuery m_query;
    QString m_error;
};
