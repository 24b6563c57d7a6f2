// Runs a token store in a process of its own, so a test can give it a broken session bus or a fresh
// start. Prints what it saw, never the token or the cookies themselves.
#include "AppBasic/KitToast.h"
#include "signin/TokenStore.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: tokenstore_child <service> <account> <read|write TOKEN|delete>\n");
        return 2;
    }
    QTextStream out(stdout);
    int toasts = 0;
    setKitToastPresenter([&](const QString &title, const QString &) {
        ++toasts;
        out << "toast " << title << '\n';
    });

    TokenStore store(args[1], args[2]);
    int unavailable = 0;
    QObject::connect(&store, &TokenStore::keychainUnavailable, [&] { ++unavailable; });
    QTimer::singleShot(20000, &app, [] { std::fprintf(stderr, "timed out\n"); QCoreApplication::exit(3); });

    const QString action = args[3];
    const QString token = args.value(4);
    // The cookies written with a token: a value that holds the token's text.
    const QString cookies = QStringLiteral("{\"tvx_sid\":\"%1-cookie\"}").arg(token);
    auto report = [&] {
        out << "available " << (store.isKeychainAvailable() ? 1 : 0) << '\n';
        out << "unavailable-signals " << unavailable << '\n';
        out << "toasts " << toasts << '\n';
        const auto same = [](const std::optional<QString> &value, const QString &expected) {
            return !value ? QStringLiteral("none") : (*value == expected ? QStringLiteral("same") : QStringLiteral("other"));
        };
        out << "token " << same(store.token(), token) << '\n';
        out << "cookies " << same(store.cookies(), cookies) << '\n';
        out.flush();
        QCoreApplication::exit(0);
    };
    QObject::connect(&store, &TokenStore::loaded, &app, [&] {
        if (action == u"read") {
            out << "read " << (store.token() ? store.token()->size() : -1) << '\n';
            report();
            return;
        }
        // Two changes: the notice must still come once.
        store.setToken(action == u"write" ? std::optional<QString>(token + QStringLiteral("-first")) : std::nullopt);
        store.setToken(action == u"write" ? std::optional<QString>(token) : std::nullopt);
        store.setCookies(action == u"write" ? std::optional<QString>(cookies) : std::nullopt);
        if (!store.hasPendingOperations())
            report();
        else
            QObject::connect(&store, &TokenStore::idle, &app, report);
    });
    store.load();
    return app.exec();
}
