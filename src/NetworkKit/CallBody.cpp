#include "NetworkKit/CallBody.h"

#include <QNetworkReply>

#include <cstring>
#include <numeric>

namespace {

qint64 totalSize(const QByteArrayList &pieces)
{
    return std::accumulate(pieces.cbegin(), pieces.cend(), qint64(0),
                           [](qint64 sum, const QByteArray &piece) { return sum + piece.size(); });
}

} // namespace

CallBody::CallBody(QByteArrayList pieces, bool idempotent, QObject *parent)
    : QIODevice(parent), m_pieces(std::move(pieces)), m_size(totalSize(m_pieces)), m_idempotent(idempotent)
{
    // Unbuffered: every read comes here, so the body knows when a byte of it leaves.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void CallBody::follow(QNetworkReply *reply)
{
    // Both arrive queued from the HTTP thread, ahead of any rewind that follows them.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { m_ownConnection = true; });
    connect(reply, &QNetworkReply::requestSent, this, [this] { m_wentOut = true; });
}

bool CallBody::mayRewind() const
{
    if (m_idempotent)
        return !m_ownConnection && m_rewinds == 0;
    return !m_wentOut;
}

bool CallBody::reset()
{
    return seek(0);
}

bool CallBody::seek(qint64 pos)
{
    // The HTTP layer seeks only to rewind, before it sends the request again.
    if (pos != 0 || !mayRewind())
        return false;
    ++m_rewinds;
    m_piece = 0;
    m_offset = 0;
    return QIODevice::seek(0);
}

qint64 CallBody::readData(char *data, qint64 maxSize)
{
    qint64 n = 0;
    while (n < maxSize && m_piece < m_pieces.size()) {
        const QByteArray &piece = m_pieces.at(m_piece);
        const qint64 count = qMin(maxSize - n, qint64(piece.size() - m_offset));
        std::memcpy(data + n, piece.constData() + m_offset, std::size_t(count));
        n += count;
        m_offset += count;
        if (m_offset == piece.size()) {
            ++m_piece;
            m_offset = 0;
        }
    }
    if (n > 0)
        m_wentOut = true;
    return n;
}
