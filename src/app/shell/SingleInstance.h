#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One running window per user: the first start listens on a local socket that only its user can
// reach; a later start hands its URL (or nothing) to it and exits. The hand-over needs no
// application object, so a later start leaves before it connects to the display or loads a font.
// A forwarded text is taken only when it is short, UTF-8 and begins with one of the app's schemes;
// it is passed on as it came, for the URL handler to parse once.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The largest forwarded text taken, in bytes (a sign-in link with its token and user record
    // fits many times over).
    static constexpr qsizetype maxMessageBytes = 16 * 1024;
    // How long a connection may take to deliver its text.
    static constexpr int receiveTimeoutMs = 3000;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // "<runtime dir>/app.tovix.Tovix-<uid>": the user's runtime folder ($XDG_RUNTIME_DIR, owner-only).
    static QString serverName();
    // serverName() with ".lock": held while a start decides whether it listens.
    static QString lockName();

    // The text of a URL of an accepted scheme ("drovane", "tovix"), written exactly so (no letter
    // case changed), valid UTF-8 of at most maxMessageBytes; anything else gives none.
    static std::optional<QString> acceptedURL(QByteArrayView text);

    enum class Role { primary, forwarded, failed };
    // Becomes the listening instance, or hands `url` (may be empty) to the one that listens.
    // `failed`: neither worked (no runtime folder, or a socket that could not be made); the app
    // then runs on its own. The same as handOver(), then listen() when nobody took it.
    Role start(const std::optional<QString> &url);

    // Hands `url` (may be empty) to the instance that listens, if one does: true when it took it.
    // Works before the application object exists. When it gives false the start lock stays held
    // until listen(), so that no other start decides meanwhile.
    bool handOver(const std::optional<QString> &url);
    // Listens for later starts, with the application object made; false when it cannot (no
    // runtime folder, or a socket that could not be made): the app then runs on its own.
    bool listen();

Q_SIGNALS:
    // The primary instance got a start's text: the accepted URL's text, or none (just come to the
    // front).
    void activated(const std::optional<QString> &url);

private:
    class StartLock;

    void accept(QLocalSocket *socket);

    std::unique_ptr<StartLock> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
