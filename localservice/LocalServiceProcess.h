#pragma once

// Starts tovix-local-service for a test on a free loopback port and stops it again.
// Link the CMake target tovix_localservice_process to get this header and the binary's path.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#ifndef TOVIX_LOCAL_SERVICE_BINARY
#error "link tovix_localservice_process to know where tovix-local-service is"
#endif

class LocalServiceProcess {
public:
    // The token of the ready dev user "u_dev" (dev@tovix.test) unless --dev-token says otherwise.
    static constexpr const char* devToken = "tovix-dev-token";

    explicit LocalServiceProcess(QStringList arguments = {}) : m_arguments(std::move(arguments))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~LocalServiceProcess() { stop(); }
    LocalServiceProcess(const LocalServiceProcess&) = delete;
    LocalServiceProcess& operator=(const LocalServiceProcess&) = delete;

    static QString binaryPath() { return QStringLiteral(TOVIX_LOCAL_SERVICE_BINARY); }
    QProcess& process() { return m_process; }

    // Starts with "--port 0" and the given arguments, and waits for the "listening on" line and
    // the "debug secret" line after it.
    bool start(int timeoutMs = 15000)
    {
        m_process.start(binaryPath(), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + m_arguments);
        if (!m_process.waitForStarted(timeoutMs)) {
            m_error = m_process.errorString();
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        static const QRegularExpression listening(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:(\\d+))$"));
        static const QRegularExpression secret(QStringLiteral("^debug secret: ([0-9a-f]+)$"));
        const QRegularExpressionMatch origin = listening.match(readLine(timer, timeoutMs));
        const QRegularExpressionMatch debug = origin.hasMatch() ? secret.match(readLine(timer, timeoutMs))
                                                                : QRegularExpressionMatch();
        if (!origin.hasMatch() || !debug.hasMatch()) {
            m_error = QStringLiteral("tovix-local-service did not print its address and debug secret");
            stop();
            return false;
        }
        m_origin = origin.captured(1);
        m_debugSecret = debug.captured(1).toLatin1();
        return true;
    }

    // "http://127.0.0.1:PORT"
    QString originText() const { return m_origin; }
    QUrl url(const QString& pathAndQuery) const { return QUrl(m_origin + pathAndQuery); }
    qint64 pid() const { return m_process.processId(); }
    QString errorString() const { return m_error; }
    // What requests to "/__debug/…" carry in their debugSecretHeader.
    QByteArray debugSecret() const { return m_debugSecret; }
    static constexpr const char* debugSecretHeader = "X-Debug-Secret";

    // SIGTERM, then a kill after the timeout; the exit code, or -1 when it had to be killed.
    int stop(int timeoutMs = 5000)
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        m_process.terminate();
        if (m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit)
            return m_process.exitCode();
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        return -1;
    }

private:
    // The next line of standard output, without its end; empty when none came in time.
    QString readLine(const QElapsedTimer& timer, int timeoutMs)
    {
        while (!m_process.canReadLine()) {
            const int left = timeoutMs - int(timer.elapsed());
            if (left <= 0 || m_process.state() != QProcess::Running || !m_process.waitForReadyRead(left)) {
                if (!m_process.canReadLine())
                    return {};
            }
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QStringList m_arguments;
    QProcess m_process;
    QString m_origin;
    QByteArray m_debugSecret;
    QString m_error;
};
