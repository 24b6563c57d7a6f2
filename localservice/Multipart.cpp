/*
 * Takes a form-data upload apart in memory. multipartBoundary() gets the separator out of the
 * Content-Type header, and parseMultipart() walks the body from one delimiter to the next, cutting
 * what lies between into headers and data. Both read header parameters through headerParameter(),
 * quoted or bare. A malformed body gives an error text and an empty list, so parts read before the
 * problem are dropped.
 */
#include "Multipart.h"

namespace {

// Value of one parameter (name=value or name="value") in a header such as Content-Disposition.
QByteArray headerParameter(const QByteArray& header, const QByteArray& name)
{
    const QList<QByteArray> pieces = header.split(';');
    // Starts at 1 because piece 0 is the type itself, such as "form-data".
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces[i].trimmed();
        const qsizetype eq = piece.indexOf('=');
        // The whole name is compared, so a search for "name" does not stop at "filename". The name
        // passed in must be lower case.
        if (eq <= 0 || piece.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::optional<QByteArray> multipartBoundary(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    if (type != "multipart/form-data")
        return std::nullopt;
    // Read from the header as it came, not from the lower-cased type: the boundary has to match
    // the body byte for byte.
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;
    return boundary;
}

QList<MultipartPart> parseMultipart(const QByteArray& body, const QByteArray& boundary,
                                    QString* error, int maxParts)
{
    QList<MultipartPart> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0) {
        *error = QStringLiteral("multipart body without its boundary");
        return {};
    }
    while (true) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // closing delimiter
        if (body.mid(pos, 2) != "\r\n") {
            *error = QStringLiteral("malformed multipart delimiter");
            return {};
        }
        pos += 2;
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) {
            *error = QStringLiteral("multipart body is cut short");
            return {};
        }
        // Tested before the part is cut out: with the default limit 16 parts pass and a
        // seventeenth fails.
        if (parts.size() >= maxParts) {
            *error = QStringLiteral("too many multipart parts");
            return {};
        }
        const QByteArray raw = body.mid(pos, next - pos);
        const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            *error = QStringLiteral("multipart part without headers");
            return {};
        }
        MultipartPart part;
        for (const QByteArray& line : raw.left(headerEnd).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(headerParameter(value, "name"));
                part.filename = QString::fromUtf8(headerParameter(value, "filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.data = raw.mid(headerEnd + 4);
        parts.append(part);
        // Leaves pos on the dashes of the delimiter, which the loop's start then skips. With
        // boundary "X" and next at 40, pos becomes 42 and then 45.
        pos = next + 2;
    }
}
