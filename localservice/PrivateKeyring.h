#pragma once

// A session bus and an unlocked keyring of a run's own, as on a desktop: what a test or a
// benchmark stores in the keyring goes there, never into the keyring of whoever runs it, and
// suites running beside it do not see it. Needs dbus-daemon and gnome-keyring-daemon.
// Link the CMake target tovix_localservice_process to get this header.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <csignal>

#include <sys/prctl.h>

class PrivateKeyring {
public:
    PrivateKeyring() = default;
    ~PrivateKeyring()
    {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Starts the bus and the keyring, with `env` (its XDG folders hold the keyring's files), and
    // points `env` and this process at the bus: call it before the process first uses the
    // session bus. False when a program is missing or did not start.
    bool start(QProcessEnvironment& env)
    {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busDaemon.isEmpty() || keyring.isEmpty())
            return false;
        // The bus ends with this process however it ends, and the keyring daemon with the bus.
        m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_bus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
            return false;
        const QByteArray address = m_bus.readLine().trimmed();
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        QProcess unlock;
        unlock.setProcessEnvironment(env);
        unlock.start(keyring, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        unlock.write("tovix-private");
        unlock.closeWriteChannel();
        return unlock.waitForFinished(10000) && unlock.exitCode() == 0;
    }

private:
    QProcess m_bus;
};
