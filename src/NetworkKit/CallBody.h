#pragma once

#include <QByteArrayList>
#include <QIODevice>

class QNetworkReply;

// The body of one call, as Qt's HTTP layer reads it. When a connection closes under a request, that
// layer sends it again by rewinding its body, up to three times and even after the peer has begun
// to answer. This body decides instead: it rewinds while nothing of the call has gone out (the
// layer found its connection closing before writing), and a GET rewinds once more when it went out
// on a connection an earlier call had left open, which the peer may have closed as it sat idle.
// Any other rewind is refused, and the reply fails with ContentReSendError: a call that changes
// something reaches the service at most once.
//
// A 307 or 308 redirect also rewinds the body, so such a redirect of a call fails the same way.
//
// The body is read from its pieces in turn (a form's headers, a file's bytes shared with the caller,
// the closing line), so a large upload is never joined into one copy.
class CallBody : public QIODevice
{
    Q_OBJECT
public:
    // Open for reading; `idempotent` allows the one send again described above.
    CallBody(QByteArrayList pieces, bool idempotent, QObject *parent = nullptr);

    // Watches the reply that carries this body: whether it opened a connection of its own, and
    // whether its request has been written.
    void follow(QNetworkReply *reply);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool reset() override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool mayRewind() const;

    const QByteArrayList m_pieces;
    const qint64 m_size;
    const bool m_idempotent;
    qsizetype m_piece = 0;  // where the next read starts: a piece,
    qsizetype m_offset = 0; // and a byte in it
    bool m_wentOut = false;       // a byte of the body was handed out, or the request was written
    bool m_ownConnection = false; // the call started a connection of its own
    int m_rewinds = 0;
};
