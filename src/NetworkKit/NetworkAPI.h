#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

// Header name → value, as an endpoint wants them sent.
using NetworkHeaders = QMap<QString, QString>;

// One part of a multipart form body.
struct MultipartFormPart
{
    QByteArray name;     // form-field name
    QString fileName;    // empty: a plain field
    QByteArray mimeType;
    QByteArray data;
};

// What a request carries.
struct NetworkTask
{
    enum class Kind {
        Plain,           // nothing
        Data,            // `body` as is
        Parameters,      // `parameters` in the query string
        UploadMultipart, // `parts` as a multipart form, `parameters` in the query string
    };
    Kind kind = Kind::Plain;
    QByteArray body;
    QJsonObject parameters;
    QList<MultipartFormPart> parts;

    bool isUpload() const { return kind == Kind::UploadMultipart; }
};

// Base of every endpoint: its stored fields are the request's fields on the wire.
class NetworkAPI
{
public:
    virtual ~NetworkAPI();

    // Path relative to the service base address, starting with "/".
    virtual QString path() const = 0;
    virtual QByteArray method() const { return QByteArrayLiteral("GET"); }
    // The service base address unless the endpoint belongs to another service.
    virtual QUrl baseURL() const;
    virtual NetworkTask task() const;
    virtual std::optional<NetworkHeaders> headers() const;

    // The endpoint's wire fields; an absent optional field is left out, never sent as null.
    virtual QJsonObject parameters() const { return {}; }

    bool isShowLoading() const { return m_isShowLoading; }
    NetworkAPI &showLoading();

protected:
    NetworkAPI() = default;
    NetworkAPI(const NetworkAPI &) = default;

private:
    bool m_isShowLoading = false;
};

// The process-wide service base address (scheme, host, optional path prefix); set once at launch.
QString serviceBaseURL();
void setServiceBaseURL(const QString &text);

// Base address and path joined with exactly one "/"; an empty path leaves the base unchanged.
QUrl joinedURL(const QUrl &base, const QString &path);

// Fields as a query text: keys ascending, every key and value percent-encoded (unreserved kept),
// so '+' travels as %2B and never reads as a space.
QString encodedQuery(const QJsonObject &parameters);

// Helpers for parameters(): absent values are not inserted.
void insertField(QJsonObject &fields, const QString &key, const QString &value);
void insertField(QJsonObject &fields, const QString &key, const std::optional<QString> &value);
void insertField(QJsonObject &fields, const QString &key, qint64 value);
void insertField(QJsonObject &fields, const QString &key, const std::optional<qint64> &value);
