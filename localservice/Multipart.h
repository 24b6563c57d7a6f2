#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct MultipartPart {
    QString name;
    QString filename;
    QByteArray contentType;
    QByteArray data;
};

// Boundary of a "multipart/form-data" Content-Type, quoted or not; nothing for other types.
std::optional<QByteArray> multipartBoundary(const QByteArray& contentType);

// Splits a form-data body. At most maxParts parts; on malformed input writes *error.
QList<MultipartPart> parseMultipart(const QByteArray& body, const QByteArray& boundary,
                                    QString* error, int maxParts = 16);
