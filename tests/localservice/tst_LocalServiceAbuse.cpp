// The local service under bad, huge and slow requests: bounded in count and time, loopback only.
#include "ServiceClient.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// 64-bit on purpose: 1 TiB, as one row below declares, would overflow an int. It is also the size
// of one body piece in sendLargeBody.
constexpr qint64 mebibyte = 1024 * 1024;

// Sends the head, then `total` body bytes in 1 MiB pieces (framed as chunks when chunked), while
// the service keeps the connection open and has not answered; returns what it answered. Like a
// client that asks to continue, it looks for an early answer before it sends the body.
QByteArray sendLargeBody(quint16 port, const QByteArray& head, qint64 total, bool chunked)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(head);
    // A service that refuses on the declared length alone can answer here, within 200 ms. The
    // answer is then not empty, the loop below never runs, and no body is sent.
    socket.waitForReadyRead(200);
    QByteArray answer = socket.readAll();
    const QByteArray piece(mebibyte, 'a');
    // The chunk size is hexadecimal: 100000 is 1,048,576, exactly one piece. Changing the piece
    // size means changing this literal too, or the framing no longer matches the data.
    const QByteArray framed = chunked ? "100000\r\n" + piece + "\r\n" : piece;
    // `sent` counts body bytes without the chunk framing, and totals are rounded up to whole
    // pieces: 11 MiB takes 11 rounds. A close or an answer from the service ends the loop early.
    for (qint64 sent = 0; sent < total && socket.state() == QAbstractSocket::ConnectedState && answer.isEmpty();
         sent += piece.size()) {
        socket.write(framed);
        // Holds the socket's unsent buffer to about four pieces, so that a 300 MiB body is not
        // queued in this process's memory. A failed or timed-out wait also ends the loop, so a
        // service that stops reading cannot hang the test here.
        while (socket.bytesToWrite() > 4 * framed.size() && socket.waitForBytesWritten(3000)) {
        }
        answer += socket.readAll();
    }
    // The zero-size chunk ends the body. Without it the service would go on waiting for more
    // chunks and could not treat the request as complete.
    if (chunked && socket.state() == QAbstractSocket::ConnectedState)
        socket.write("0\r\n\r\n");
    QElapsedTimer timer;
    timer.start();
    // Waits only for the end of the answer's headers, for 5 s at most, since the caller checks
    // just the status line. If the service closes without a word the result stays empty, which the
    // rows with status 0 expect.
    while (!answer.contains("\r\n\r\n") && socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
        socket.waitForReadyRead(50);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

// Sends the opening bytes, then (when trickling) one more byte each 100 ms, until the service
// closes the connection; how long that took, and what it answered.
struct Closed {
    qint64 afterMs = -1; // -1: still open at the limit
    QByteArray received;
};

Closed holdUntilClosed(quint16 port, const QByteArray& opening, bool trickle, int limitMs)
{
    QTcpSocket socket;
    QElapsedTimer timer;
    // Started before the connect, so the measured time includes connecting and can only be
    // slightly longer than the service's own count.
    timer.start();
    socket.connectToHost(QHostAddress::LocalHost, port);
    Closed closed;
    // A failed connect also leaves afterMs at -1, so the caller's check for a non-negative time
    // fails in that case too.
    if (!socket.waitForConnected(3000))
        return closed;
    socket.write(opening);
    while (timer.elapsed() < limitMs) {
        // One byte per round keeps the connection from ever being silent for long, so it takes a
        // limit on the whole headers or the whole body to end it, not the idle limit.
        if (trickle && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write("a");
            socket.waitForBytesWritten(50);
        }
        // The state is tested first because waitForDisconnected is not meant for a socket that is
        // already unconnected: it would return false and the loop would run on to the limit. Its
        // 100 ms wait also sets the pace of the trickle.
        if (socket.state() != QAbstractSocket::ConnectedState || socket.waitForDisconnected(100)) {
            closed.afterMs = timer.elapsed();
            break;
        }
        closed.received += socket.readAll();
    }
    // Bytes that arrived together with the close are still in the socket's buffer after the loop
    // is left, so they are collected here.
    closed.received += socket.readAll();
    return closed;
}

// User plus system time the process has used so far, from Linux's /proc, or -1 if its stat file
// cannot be opened. Splitting at the last parenthesis matters because the command name may itself
// hold spaces or parentheses. At 100 ticks a second, 30 user and 20 system ticks give 0.5 s.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command's closing parenthesis; user and system time are the 12th and 13th.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Expects a request line that already ends in CRLF and returns the head without its closing blank
// line, so that callers can add their own length or transfer headers and then end it.
QByteArray jsonRequestHead(const QByteArray& head)
{
    return head + "Host: x\r\nAuthorization: Bearer " + LocalServiceProcess::devToken
        + "\r\nContent-Type: application/json\r\n";
}

} // namespace

// Each test with a _data slot runs once per row. Most share one service with short timeouts,
// started in initTestCase, and follow each abusive exchange with an ordinary request, so a service
// that crashed or hung fails the row that caused it. Tests that need other arguments, another
// environment or full tables start a service of their own and leave the shared one as it was.
class tst_LocalServiceAbuse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void malformedRequests_data();
    void malformedRequests();
    void oversizedBodies_data();
    void oversizedBodies();
    void slowAndIdleConnectionsAreClosed_data();
    void slowAndIdleConnectionsAreClosed();
    void idleConnectionsLeaveRoomForOthers_data();
    void idleConnectionsLeaveRoomForOthers();
    void debugRoutesWantTheSecret_data();
    void debugRoutesWantTheSecret();
    void logCarriesNoSecrets();
    void loginsOutlastTheTables();

private:
    quint16 port() const { return quint16(m_service.url("/").port()); }

    // Times are in milliseconds and deliberately differ, so the moment of closing hints at which
    // limit took effect. Declared before m_client, which holds a pointer to it, so that it is
    // destroyed after the client.
    LocalServiceProcess m_service{{"--quiet", "--header-timeout", "1500", "--body-timeout", "2500",
                                   "--idle-timeout", "1000"}};
    std::unique_ptr<ServiceClient> m_client;
    // The descriptor limit in force after initTestCase; idleConnectionsLeaveRoomForOthers skips
    // rows that need more.
    rlim_t m_descriptors = 0;
};

void tst_LocalServiceAbuse::initTestCase()
{
    // Thousands of connections from this process want as many descriptors.
    rlimit limit = {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // A process may move its soft limit up to the hard one without privileges, so the target is
    // 8192 or the hard limit, whichever is lower. This comes before the service starts because
    // child processes inherit the limit.
    limit.rlim_cur = qMin<rlim_t>(limit.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Taken from a second getrlimit, not from the value asked for, so a refused change shows up as
    // the old limit.
    m_descriptors = limit.rlim_cur;

    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_client = std::make_unique<ServiceClient>(&m_service);
}

void tst_LocalServiceAbuse::malformedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray post = "POST /createEvent HTTP/1.1\r\n";
    // Left without the closing blank line, which the row adds. The 20,000 short lines come to
    // about 249 kB, so the total is what is excessive here, not any single header.
    QByteArray manyHeaders = "GET /user HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 20000; ++i)
        manyHeaders += "X-H" + QByteArray::number(i) + ": v\r\n";

    QTest::newRow("not HTTP") << QByteArray("THIS IS NOT HTTP\r\n\r\n") << 400;
    QTest::newRow("HTTP/9.9") << QByteArray("GET /user HTTP/9.9\r\nHost: x\r\n\r\n") << 505;
    QTest::newRow("no version") << QByteArray("GET /user\r\n\r\n") << 400;
    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET /user HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("two Host headers") << QByteArray("GET /user HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n") << 400;
    QTest::newRow("space in the target") << QByteArray("GET /us er HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
    QTest::newRow("control character in the target") << QByteArray("GET /us\x01er HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
    // The library ends the target at a NUL: what is left is answered as a path of its own.
    static const char withNul[] = "GET /us\0er HTTP/1.1\r\nHost: x\r\n\r\n";
    // The explicit length keeps the bytes after the embedded NUL, where a plain C string would
    // end. The 1 taken off is the literal's own terminator.
    QTest::newRow("NUL in the path") << QByteArray(withNul, sizeof withNul - 1) << 404;
    QTest::newRow("target that is not a path") << QByteArray("OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
    QTest::newRow("negative Content-Length") << jsonRequestHead(post) + "Content-Length: -5\r\n\r\n" << 400;
    QTest::newRow("Content-Length not a number") << jsonRequestHead(post) + "Content-Length: 1e3\r\n\r\n" << 400;
    // Digits only, so the form is right, but the value is far above 2^64 (about 1.8e19). It is
    // expected to count as too large, not as malformed like the two rows before it.
    QTest::newRow("Content-Length past 64 bits")
        << jsonRequestHead(post) + "Content-Length: 99999999999999999999999\r\n\r\n" << 413;
    QTest::newRow("two Content-Length headers")
        << jsonRequestHead(post) + "Content-Length: 2\r\nContent-Length: 30\r\n\r\n{}" << 400;
    // Even equal lengths must be refused; taking one of them and going on would fail this row.
    QTest::newRow("two equal Content-Length headers")
        << jsonRequestHead(post) + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}" << 400;
    // Two headers that disagree about where the body ends. This row and the next send them in both
    // orders, so a check that only notices the second header after the first cannot pass by luck.
    QTest::newRow("Content-Length with chunked")
        << jsonRequestHead(post) + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" << 400;
    QTest::newRow("chunked with Content-Length")
        << jsonRequestHead(post) + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n2\r\n{}\r\n0\r\n\r\n" << 400;
    QTest::newRow("unknown transfer coding") << jsonRequestHead(post) + "Transfer-Encoding: gzip\r\n\r\n{}" << 501;
    QTest::newRow("bad chunk size") << jsonRequestHead(post) + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n" << 400;
    QTest::newRow("space before a colon") << jsonRequestHead(post) + "Content-Length : 2\r\n\r\n{}" << 400;
    QTest::newRow("header without a colon") << QByteArray("GET /user HTTP/1.1\r\nHost: x\r\nBroken\r\n\r\n") << 400;
    QTest::newRow("1 MB request line") << "GET /" + QByteArray(1 << 20, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n" << 414;
    QTest::newRow("20,000 headers") << manyHeaders + "\r\n" << 431;
    QTest::newRow("one 64 KiB header") << "GET /user HTTP/1.1\r\nHost: x\r\nX-A: " + QByteArray(65536, 'a') + "\r\n\r\n" << 431;
}

void tst_LocalServiceAbuse::malformedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const QByteArray answer = rawExchange(port(), request);
    // The space after the number makes sure the whole status code is compared. Only 80 bytes of
    // the answer go into the failure message.
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.left(80).constData());
    QCOMPARE(m_client->get("/user").status, 200);
}

void tst_LocalServiceAbuse::oversizedBodies_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("declared"); // -1: chunked
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<int>("status");      // 0: closed without an answer
    const QByteArray json = jsonRequestHead("POST /createEvent HTTP/1.1\r\n");
    const QByteArray upload = "POST /uploadAvtar?uid=u_dev HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
        + QByteArray(LocalServiceProcess::devToken) + "\r\nContent-Type: multipart/form-data; boundary=b\r\n";
    const qint64 big = 300 * mebibyte;
    QTest::newRow("300 MiB of JSON, declared") << json << big << big << 413;
    QTest::newRow("300 MiB upload, declared") << upload << big << big << 413;
    // Chunks far past the cap: the library cannot answer in the middle of a body.
    QTest::newRow("300 MiB of JSON, chunked") << json << qint64(-1) << big << 0;
    QTest::newRow("300 MiB upload, chunked") << upload << qint64(-1) << big << 0;
    // At most 8 MiB would follow, less than the 11 MiB of the row below, so the 413 has to come
    // from the declared number and not from counting received bytes.
    QTest::newRow("1 TiB declared, 8 MiB sent") << upload << (qint64(1) << 40) << 8 * mebibyte << 413;
    QTest::newRow("just over the upload cap, declared") << upload << 11 * mebibyte << 11 * mebibyte << 413;
    // One full chunk and then the closing one, so the body does end and a 413 can be sent, unlike
    // the 300 MiB chunked rows.
    QTest::newRow("just over the JSON cap, chunked") << json << qint64(-1) << mebibyte << 413;
}

void tst_LocalServiceAbuse::oversizedBodies()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, declared);
    QFETCH(qint64, sent);
    QFETCH(int, status);
    // A negative `declared` selects chunked framing here and again in the call to sendLargeBody;
    // the two must agree, or the header would not describe the body.
    const QByteArray framing = declared < 0 ? QByteArray("Transfer-Encoding: chunked\r\n")
                                            : "Content-Length: " + QByteArray::number(declared) + "\r\n";
    QElapsedTimer timer;
    timer.start();
    const QByteArray answer = sendLargeBody(port(), head + framing + "\r\n", sent, declared < 0);
    const qint64 elapsed = timer.elapsed();
    const qint64 peak = peakResidentKiB(m_service.pid());
    qInfo("%s: %s after %lld ms; service peak RSS so far %lld KiB (%.1f MB)", QTest::currentDataTag(),
          answer.isEmpty() ? "closed" : answer.left(answer.indexOf('\r')).constData(), elapsed, peak,
          double(peak) * 1024 / 1e6);
    if (status == 0)
        QVERIFY2(answer.isEmpty(), answer.left(80).constData());
    else
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.left(80).constData());
    // A reading of zero or less would pass the upper bound below without having measured anything.
    QVERIFY(peak > 0);
    // The limit is in decimal megabytes while the reading is in KiB: 97,656 KiB still passes,
    // 97,657 does not. As a peak never falls, memory used in earlier rows and tests counts as
    // well.
    QVERIFY2(double(peak) * 1024 < 100e6, "the service's peak RSS passed 100 MB");
    QCOMPARE(m_client->get("/user").status, 200);
}

void tst_LocalServiceAbuse::slowAndIdleConnectionsAreClosed_data()
{
    // The service here: headers within 1.5 s, bodies within 2.5 s, silence for 1 s at most.
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<bool>("trickle");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<QByteArray>("answer");
    // The lower bounds sit 50 ms under the configured limits, 950 for 1000, so a slightly early
    // timer does not fail the row.
    QTest::newRow("silent connection") << QByteArray() << false << 950 << QByteArray();
    QTest::newRow("headers a byte at a time")
        << QByteArray("GET /user HTTP/1.1\r\nHost: x\r\nX-Pad: ") << true << 1450 << QByteArray();
    QTest::newRow("body a byte at a time")
        << jsonRequestHead("POST /createEvent HTTP/1.1\r\n") + "Content-Length: 100000\r\n\r\n" << true << 2450 << QByteArray();
    // Nothing more comes after the opening, so the silence limit of 1 s applies before the 2.5 s
    // allowed for a body.
    QTest::newRow("body that stops")
        << jsonRequestHead("POST /createEvent HTTP/1.1\r\n") + "Content-Length: 1000\r\n\r\n{\"event\":" << false << 950
        << QByteArray();
    // The reply leaves the connection open for another request, and the silence limit must then
    // close it. The other rows expect no bytes at all.
    QTest::newRow("silent after a reply") << QByteArray("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n") << false << 950
                                          << QByteArray("HTTP/1.1 404 ");
}

void tst_LocalServiceAbuse::slowAndIdleConnectionsAreClosed()
{
    QFETCH(QByteArray, opening);
    QFETCH(bool, trickle);
    QFETCH(int, atLeastMs);
    QFETCH(QByteArray, answer);
    const Closed closed = holdUntilClosed(port(), opening, trickle, 10000);
    qInfo("%s: closed by the service after %lld ms", QTest::currentDataTag(), closed.afterMs);
    QVERIFY2(closed.afterMs >= 0, "still open after 10 s");
    QVERIFY2(closed.afterMs >= atLeastMs, qPrintable(QString::number(closed.afterMs)));
    // The 6 s of slack allows for a busy machine. The largest bound, 2450 + 6000 = 8450 ms, stays
    // below the 10 s for which holdUntilClosed watches.
    QVERIFY2(closed.afterMs < atLeastMs + 6000, qPrintable(QString::number(closed.afterMs)));
    QVERIFY2(answer.isEmpty() ? closed.received.isEmpty() : closed.received.startsWith(answer),
             closed.received.left(80).constData());
    QCOMPARE(m_client->get("/user").status, 200);
}

void tst_LocalServiceAbuse::idleConnectionsLeaveRoomForOthers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("descriptors"); // the service's own limit; 0: this process's
    QTest::addColumn<int>("idle");
    QTest::newRow("2,000 idle, default cap") << QStringList() << 0 << 2000;
    // The service can never hold all 2,000 connections at once with 256 descriptors, so it has to
    // cope with running out.
    QTest::newRow("2,000 idle, 256 descriptors") << QStringList() << 256 << 2000;
    QTest::newRow("300 idle, cap of 64") << QStringList{"--max-connections", "64"} << 0 << 300;
}

void tst_LocalServiceAbuse::idleConnectionsLeaveRoomForOthers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, descriptors);
    QFETCH(int, idle);
    // The extra 200 cover whatever else this process has open: 2,000 idle connections need a limit
    // of at least 2,200.
    if (m_descriptors < rlim_t(idle + 200))
        QSKIP("this process may not open that many connections");
    LocalServiceProcess service(arguments + QStringList{"--quiet"});
    if (descriptors > 0) {
        // The modifier runs in the child before the service's program starts, so this process
        // keeps its own limit. Lowering the hard limit as well stops the service from raising it
        // again.
        service.process().setChildProcessModifier([descriptors] {
            const rlimit limit = {rlim_t(descriptors), rlim_t(descriptors)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    const quint16 servicePort = quint16(service.url("/").port());

    // Owns the sockets until the test ends; destroying one would close its connection and free its
    // place.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < idle; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, servicePort);
        if (socket->waitForConnected(2000))
            sockets.push_back(std::move(socket));
    }
    // This counts completed connects, not accepted ones: the kernel can finish a connect while it
    // still waits in the service's listen queue.
    QCOMPARE(int(sockets.size()), idle);

    const double cpuBefore = cpuSeconds(service.pid());
    QElapsedTimer timer;
    timer.start();
    ServiceClient client(&service);
    const Answer user = client.get("/user");
    const qint64 answeredMs = timer.elapsed();
    // Gives the CPU measurement at least a second to cover. It also runs the event loop, through
    // which the idle sockets learn that the service has closed them, so the count below is
    // current.
    QTest::qWait(1000);
    const double cpu = cpuSeconds(service.pid()) - cpuBefore;
    const double wall = double(timer.elapsed()) / 1000;
    const auto stillOpen = std::count_if(sockets.begin(), sockets.end(), [](const auto& socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    });
    qInfo("%s: /user answered %d in %lld ms; %lld of %d idle connections still open; service CPU %.2f s in %.2f s",
          QTest::currentDataTag(), user.status, answeredMs, qint64(stillOpen), idle, cpu, wall);
    QCOMPARE(user.status, 200);
    // A listening socket that stays ready while no descriptor is left can drive an accept loop at
    // full speed. Over a window of 1.2 s the service may use just under 0.6 s of CPU time.
    QVERIFY2(cpu < 0.5 * wall, "the service spins while idle connections are open");
    QCOMPARE(client.get("/getAllCategories").status, 200);
}

void tst_LocalServiceAbuse::debugRoutesWantTheSecret_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("secret"); // "right": the service's own
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    const QByteArray json = "application/json";
    const QByteArray page = "http://evil.example";
    QTest::newRow("GET without the secret") << QByteArray("GET") << "/__debug/faults" << QByteArray() << QByteArray() << json << 403;
    QTest::newRow("GET with a wrong secret") << QByteArray("GET") << "/__debug/faults" << QByteArray("0123") << QByteArray() << json << 403;
    QTest::newRow("GET with the secret") << QByteArray("GET") << "/__debug/faults" << QByteArray("right") << QByteArray() << json << 200;
    QTest::newRow("GET with the secret from a web page")
        << QByteArray("GET") << "/__debug/faults" << QByteArray("right") << page << json << 403;
    // Browsers send a text/plain POST to another origin without asking first, so the service
    // itself has to turn it down.
    QTest::newRow("cross-origin text/plain POST")
        << QByteArray("POST") << "/__debug/faults" << QByteArray() << page << QByteArray("text/plain") << 403;
    QTest::newRow("POST with the secret") << QByteArray("POST") << "/__debug/faults" << QByteArray("right") << QByteArray() << json << 200;
    // Browsers send the literal "null" for origins they will not name. It still counts as an
    // Origin, and the right secret does not outweigh it.
    QTest::newRow("POST with the secret and an Origin")
        << QByteArray("POST") << "/__debug/faults" << QByteArray("right") << QByteArray("null") << json << 403;
    // The placeholder is replaced with the real secret before sending, so this row shows that a
    // correct value in the wrong place is refused.
    QTest::newRow("secret in the query") << QByteArray("GET") << "/__debug/requests?secret=right" << QByteArray()
                                         << QByteArray() << json << 403;
    QTest::newRow("requests without the secret") << QByteArray("GET") << "/__debug/requests" << QByteArray()
                                                 << QByteArray() << json << 403;
    QTest::newRow("health without the secret") << QByteArray("GET") << "/__debug/health" << QByteArray()
                                               << QByteArray() << json << 403;
}

void tst_LocalServiceAbuse::debugRoutesWantTheSecret()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, secret);
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QString target = path;
    // Only the row with the secret in its query contains "=right"; the other paths pass through
    // unchanged.
    target.replace("=right", "=" + QString::fromLatin1(m_service.debugSecret()));
    QNetworkRequest request(m_service.url(target));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // An empty value means that the header is left out altogether, not sent empty.
    if (!secret.isEmpty())
        request.setRawHeader(LocalServiceProcess::debugSecretHeader, secret == "right" ? m_service.debugSecret() : secret);
    if (!origin.isEmpty())
        request.setRawHeader("Origin", origin);
    const Answer answer = ServiceClient::finish(
        m_client->manager().sendCustomRequest(request, method, QByteArray("{\"emojiDelayMs\":1234}")));
    QCOMPARE(answer.status, status);

    const QJsonObject faults = m_client->get("/__debug/faults").data().toObject();
    // Reads the setting back, so a refused POST must also have had no effect: only an accepted one
    // shows 1234, every other row still sees 3000.
    QCOMPARE(faults.value("emojiDelayMs").toInt(), method == "POST" && status == 200 ? 1234 : 3000);
    // Puts back the value that the next row expects to find.
    QCOMPARE(m_client->post("/__debug/faults", {{"emojiDelayMs", 3000}}).status, 200);
}

void tst_LocalServiceAbuse::logCarriesNoSecrets()
{
    // Runs without --quiet, and the environment and channel mode are set before start() because
    // they only apply to a process not yet running.
    LocalServiceProcess service({"--idle-timeout", "1000"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Turns on debug output for every logging category, so the search below covers as much of the
    // log as possible.
    environment.insert("QT_LOGGING_RULES", "*.debug=true");
    service.process().setProcessEnvironment(environment);
    service.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    ServiceClient client(&service);

    QNetworkRequest withCookies = client.request("/user");
    withCookies.setRawHeader("Cookie", "tvx_sid=cookie-value-one; hanko=cookie-value-two");
    QCOMPARE(ServiceClient::finish(client.manager().get(withCookies)).status, 200);
    const Answer login = client.send("POST", "/login", "email=log%40example.test", QByteArray(),
                                     "application/x-www-form-urlencoded");
    QCOMPARE(login.status, 303);
    // The login answers with a redirect whose query carries the new token, so this secret is made
    // by the service at run time and has to be picked out of the Location header.
    const QByteArray token =
        QUrlQuery(QUrl(QString::fromLatin1(login.location))).queryItemValue("token").toLatin1();
    QVERIFY(!token.isEmpty());
    QCOMPARE(client.get("/user", token).status, 404); // a login user, not yet a service user
    QCOMPARE(client.get("/__debug/faults", QByteArray()).status, 200);
    // The status does not matter; the request is only there to put a token-like value in a logged
    // query.
    client.get("/profile?token=query-value-three", QByteArray());
    // Stopping first means the process has ended, so the log read next includes its last lines. It
    // must also exit with code 0.
    QCOMPARE(service.stop(), 0);

    const QByteArray log = service.process().readAllStandardError();
    // The header lines are there, so the mask was put to work.
    for (const char* name : {"Authorization", "Cookie", "X-Debug-Secret", "/profile", "hanko"})
        QVERIFY2(log.contains(name), name);
    // One secret for each way in: the Authorization header, two cookies, a query, the token issued
    // at login and the debug header.
    for (const QByteArray& secret : {QByteArray(LocalServiceProcess::devToken), QByteArray("cookie-value-one"),
                                     QByteArray("cookie-value-two"), QByteArray("query-value-three"), token,
                                     service.debugSecret()})
        QVERIFY2(!log.contains(secret), secret.constData());
}

void tst_LocalServiceAbuse::loginsOutlastTheTables()
{
    // A separate service, because the thousands of logins fill its tables and would push out
    // entries other tests might use.
    LocalServiceProcess service({"--quiet"});
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    ServiceClient client(&service);
    auto login = [&client](QNetworkAccessManager& manager, const QByteArray& email) {
        QNetworkRequest request = client.request("/login", QByteArray());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // In a form body the address has to be percent-encoded: the @ is sent as %40.
        return manager.post(request, "email=" + QUrl::toPercentEncoding(QString::fromLatin1(email)));
    };
    auto tokenOf = [](QNetworkReply* reply) {
        const QUrl callback(QString::fromLatin1(reply->rawHeader("Location")));
        return QUrlQuery(callback).queryItemValue("token").toLatin1();
    };

    // More tokens than the table holds, for one user.
    const int logins = 20500;
    int signedIn = 0;
    QByteArray first;
    QByteArray last;
    QElapsedTimer timer;
    timer.start();
    const int done = runConcurrently(
        logins, 8, 6, [&](QNetworkAccessManager& manager, int) { return login(manager, "many@example.test"); },
        [&](int i, QNetworkReply* reply) {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 303)
                ++signedIn;
            // Replies to concurrent requests may arrive out of order, so the first and last tokens
            // are picked by request index and not by arrival.
            if (i == 0)
                first = tokenOf(reply);
            if (i == logins - 1)
                last = tokenOf(reply);
        });
    qInfo("%d logins of one user: %d signed in, %lld ms", done, signedIn, timer.elapsed());
    QCOMPARE(signedIn, logins);
    // The oldest token was forgotten to make room, and now reads as expired; the newest works.
    const Answer forgotten = client.get("/user", first);
    QCOMPARE(forgotten.status, 401);
    QCOMPARE(forgotten.json.value("message").toString(), QString("JWT is expired"));
    // The 404 is the good outcome here: the token was accepted, but its user is not a service user
    // yet. A forgotten token gives 401, as above.
    QCOMPARE(client.get("/user", last).status, 404);
    QCOMPARE(client.get("/user").status, 200); // the seeded dev token stays

    // More login users than the table holds.
    const int users = 10500;
    // The counter is shared by both rounds and must start again from zero for the comparison with
    // `users`.
    signedIn = 0;
    timer.restart();
    runConcurrently(
        users, 8, 6,
        [&](QNetworkAccessManager& manager, int i) { return login(manager, "user" + QByteArray::number(i) + "@example.test"); },
        [&](int, QNetworkReply* reply) {
            signedIn += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 303 ? 1 : 0;
        });
    qInfo("%d logins of new users: %d signed in, %lld ms", users, signedIn, timer.elapsed());
    QCOMPARE(signedIn, users);
    // The seeded user has to survive 10,500 newcomers, just as its token survived the first round.
    QCOMPARE(client.get("/user").status, 200);
}

// Creates a QCoreApplication, so the tests run without a display. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_LocalServiceAbuse)
#include "tst_LocalServiceAbuse.moc"
