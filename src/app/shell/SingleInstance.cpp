#include "app/shell/SingleInstance.h"

#include "app/shell/ShellLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kWriteTimeoutMs = 2000;
constexpr int kLockTimeoutMs = 5000;
const char *const kSchemes[] = {"drovane", "tovix"};

// Writes `text` to the instance listening on the local socket at `path` and leaves; false when
// none listens there. Plain system calls: no application object or event loop is needed.
bool sendToListener(const QByteArray &path, const QByteArray &text)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A listener that stops reading must not hold this start for ever.
    const timeval timeout{kWriteTimeoutMs / 1000, (kWriteTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int connected;
    do
        connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (connected < 0 && errno == EINTR);
    if (connected < 0) {
        ::close(fd);
        return false;
    }
    // Taken once it is connected: the listener reads what came, whatever happens to the rest.
    for (qsizetype sent = 0; sent < text.size();) {
        const ssize_t n = ::send(fd, text.constData() + sent, size_t(text.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    ::close(fd);
    return true;
}

} // namespace

// An advisory lock on a file of the runtime folder, there while it is held. The system lets go of
// the lock when the process ends however it ends, so no stale lock outlives a crash; and taking
// it writes nothing, where a lock file's contents, synced to disk, held every start up.
class SingleInstance::StartLock
{
public:
    explicit StartLock(QString path) : m_path(QFile::encodeName(path)) {}
    ~StartLock()
    {
        if (m_fd < 0)
            return;
        ::unlink(m_path.constData()); // before the release, so a waiting start finds it gone
        ::close(m_fd);
    }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

    bool tryLock(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return false;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // The file a start before us removed as it let go is no lock: take the path's own.
                struct stat held {}, named {};
                if (::fstat(fd, &held) == 0 && ::stat(m_path.constData(), &named) == 0 && held.st_dev == named.st_dev
                    && held.st_ino == named.st_ino) {
                    m_fd = fd;
                    return true;
                }
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(fd);
                return false;
            }
            ::close(fd);
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) { }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    // Qt makes the folder when missing and insists on owner-only access to it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return QDir(runtime).filePath(QStringLiteral("app.tovix.Tovix-%1").arg(::getuid()));
}

QString SingleInstance::lockName()
{
    const QString server = serverName();
    return server.isEmpty() ? QString() : server + QStringLiteral(".lock");
}

std::optional<QString> SingleInstance::acceptedURL(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > maxMessageBytes)
        return std::nullopt;
    // QUrl lowers the scheme's letters: compare the text as written.
    bool known = false;
    for (const char *scheme : kSchemes)
        known = known || text.startsWith(QByteArray(scheme) + ':');
    if (!known)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

SingleInstance::Role SingleInstance::start(const std::optional<QString> &url)
{
    if (handOver(url))
        return Role::forwarded;
    return listen() ? Role::primary : Role::failed;
}

bool SingleInstance::handOver(const std::optional<QString> &url)
{
    const QString name = serverName();
    if (name.isEmpty())
        return false;
    // Two starts at the same moment must not both decide to listen.
    m_lock = std::make_unique<StartLock>(lockName());
    if (!m_lock->tryLock(kLockTimeoutMs))
        qCWarning(lcShell) << "Single instance: the start lock is held; going on without it";
    if (!sendToListener(QFile::encodeName(name), url ? url->toUtf8() : QByteArray()))
        return false;
    m_lock.reset();
    return true;
}

bool SingleInstance::listen()
{
    const QString name = serverName();
    // Held from handOver() on; let go once listening, or once it is known that nobody will.
    const std::unique_ptr<StartLock> lock = std::move(m_lock);
    if (name.isEmpty()) {
        qCWarning(lcShell) << "Single instance: no runtime folder; running on its own";
        return false;
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // Nobody answered on it (see forward()): a socket left by an instance that died.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            qCWarning(lcShell).noquote() << "Single instance: cannot listen:" << m_server->errorString();
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket *socket)
{
    struct Delivery {
        QByteArray text;
        bool dropped = false;
    };
    auto delivery = std::make_shared<Delivery>();
    const auto drop = [socket, delivery](const char *why) {
        qCInfo(lcShell).noquote() << "Single instance: dropped a start's message:" << why;
        delivery->dropped = true;
        delivery->text.clear();
        socket->abort();
    };
    const auto take = [socket, delivery, drop] {
        if (delivery->dropped)
            return;
        delivery->text += socket->read(maxMessageBytes + 1 - delivery->text.size());
        if (delivery->text.size() > maxMessageBytes)
            drop("over-long");
    };
    connect(socket, &QLocalSocket::readyRead, socket, take);
    QTimer::singleShot(receiveTimeoutMs, socket, [drop] { drop("nothing came in time"); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, delivery, take] {
        take();
        socket->deleteLater();
        if (delivery->dropped)
            return;
        if (delivery->text.isEmpty()) {
            Q_EMIT activated(std::nullopt);
        } else if (const std::optional<QString> url = acceptedURL(delivery->text)) {
            Q_EMIT activated(url);
        } else {
            qCInfo(lcShell) << "Single instance: dropped a start's message: not a link of the app";
        }
    });
}
