#include "NetworkKit/CallBody.h"

#include <QNetworkReply>

#include <cstring>

CallBody::CallBody(QByteArray data, bool idempotent, QObject *parent)
    : QIODevice(parent), m_data(std::move(data)), m_idempotent(idempotent)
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
    return QIODevice::seek(0);
}

qint64 CallBody::readData(char *data, qint64 maxSize)
{
    const qint64 from = pos();
    const qint64 n = qBound<qint64>(0, m_data.size() - from, maxSize);
    if (n > 0) {
        std::memcpy(data, m_data.constData() + from, std::size_t(n));
        m_wentOut = true;
    }
    return n;
}
