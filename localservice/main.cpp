// tovix-local-service: a loopback stand-in of the Tovix task service, its login pages and its
// image store, for development and tests. Prints "listening on http://127.0.0.1:PORT" first.
#include "ImageStore.h"
#include "LocalHttpServer.h"
#include "ServiceApi.h"
#include "ServiceOptions.h"
#include "ServiceState.h"
#include "WebPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the temporary folder is removed on the way out.
bool installStopSignals(QCoreApplication* app)
{
    if (::pipe(signalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovix-local-service"));

    ServiceOptions options;
    QString error;
    if (!parseServiceOptions(app.arguments(), &options, &error)) {
        const bool help = app.arguments().contains(QStringLiteral("--help"))
            || app.arguments().contains(QStringLiteral("-h"));
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(error));
        return help ? 0 : 2;
    }
    if (!installStopSignals(&app)) {
        std::fprintf(stderr, "cannot set up signal handling\n");
        return 1;
    }

    auto* tcpServer = new QTcpServer;
    tcpServer->setMaxPendingConnections(256);
    if (!tcpServer->listen(QHostAddress::LocalHost, options.port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", options.port,
                     qPrintable(tcpServer->errorString()));
        delete tcpServer;
        return 1;
    }
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(tcpServer->serverPort());
    if (options.publicOrigin.isEmpty())
        options.publicOrigin = origin;

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tovix-local-service-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        delete tcpServer;
        return 1;
    }
    FaultSwitches faults = options.faults;
    ImageStore images(folder.path(), 5000, 1024LL * 1024 * 1024);
    ServiceState state(&images, options.publicOrigin, &faults);
    QFile seed(QStringLiteral(":/seed/seed.json"));
    if (!seed.open(QIODevice::ReadOnly) || !state.loadSeed(seed.readAll(), options.devToken, &error)) {
        std::fprintf(stderr, "cannot load the seed data: %s\n", qPrintable(error));
        delete tcpServer;
        return 1;
    }
    ServiceApi api(&state, &options, &faults);
    WebPages pages(&state, &options);
    LocalHttpServer server(&state, &api, &pages, &options, &faults);
    server.bind(tcpServer);

    std::printf("listening on %s\n", qPrintable(origin));
    std::fflush(stdout);
    const int code = app.exec();
    std::fprintf(stderr, "tovix-local-service stopped\n");
    return code;
}
