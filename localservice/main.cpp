// tovix-local-service: a loopback stand-in of the Tovix task service, its login pages and its
// image store, for development and tests. Prints "listening on http://127.0.0.1:PORT" first and
// "debug secret: HEX" (what requests to "/__debug/…" carry in "X-Debug-Secret") next.
#include "HttpTransport.h"
#include "ImageStore.h"
#include "LocalHttpServer.h"
#include "SecretMask.h"
#include "ServiceApi.h"
#include "ServiceOptions.h"
#include "ServiceState.h"
#include "UpdateFeed.h"
#include "WebPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The event loop watches [0] and the handler writes to [1]. They sit at file scope because a
// signal handler gets no context pointer, and the pipe is opened before the handler is registered,
// so onSignal() never sees -1.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls such as write() are allowed here; Qt calls are not, so the
    // handler just wakes the loop. The result is dropped because a handler could do nothing about
    // a failure.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the temporary folder is removed on the way out.
bool installStopSignals(QCoreApplication* app)
{
    if (::pipe(signalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier] {
        // The byte is never read, so the descriptor stays readable and the notifier would fire
        // again on every pass of the loop if it stayed enabled.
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

// Raises the soft limit on open descriptors as far as the hard one allows, and returns it.
rlim_t raiseDescriptorLimit()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    // The limit is read again after the change, so the value returned is the one in force even
    // when the kernel refused the raise.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

QByteArray newDebugSecret()
{
    // 16 bytes are filled as four 32-bit words from the system's generator and come out as 32 hex
    // digits.
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    return random.toHex();
}

} // namespace

int main(int argc, char** argv)
{
    installMaskingMessageHandler();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovix-local-service"));

    ServiceOptions options;
    QString error;
    // A false result covers the help request too: the text in error then goes to stdout with exit
    // code 0, otherwise to stderr with 2.
    if (!parseServiceOptions(app.arguments(), &options, &error)) {
        const bool help = app.arguments().contains(QStringLiteral("--help"))
            || app.arguments().contains(QStringLiteral("-h"));
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(error));
        return help ? 0 : 2;
    }
    if (options.quiet) // the transport's refusals are lines per request too
        QLoggingCategory::setFilterRules(QStringLiteral("tovix.localservice.http.info=false"));
    // Must come before the temporary folder exists: a stop signal from here on waits in the pipe
    // until exec() runs, instead of killing the process and leaving the folder behind.
    if (!installStopSignals(&app)) {
        std::fprintf(stderr, "cannot set up signal handling\n");
        return 1;
    }

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tovix-local-service-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    // Room for every connection the cap lets in, and for the service's own files besides.
    const rlim_t descriptors = raiseDescriptorLimit();
    constexpr rlim_t reserved = 64;
    // With 1024 descriptors 960 are left for connections; with 128 or fewer the result is 64. The
    // comparison also keeps the unsigned subtraction from wrapping.
    const rlim_t room = descriptors > 2 * reserved ? descriptors - reserved : reserved;
    TransportLimits limits = options.transport;
    // The minimum is taken in rlim_t, before the cast, because an unlimited descriptor count would
    // not fit an int.
    limits.maxConnections = int(qMin(rlim_t(limits.maxConnections), room));

    HttpTransport transport(limits);
    if (!transport.listen(options.port, &error)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", options.port, qPrintable(error));
        return 1;
    }
    // The port is read back from the transport after listen(), not from the options. The public
    // origin has to be settled here, before the state below is built from it.
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(transport.port());
    if (options.publicOrigin.isEmpty())
        options.publicOrigin = origin;

    // The state, the API and the server all get the address of this one copy, so they work from
    // the same switches.
    FaultSwitches faults = options.faults;
    ImageStore images(folder.path(), 5000, 1024LL * 1024 * 1024);
    ServiceState state(&images, options.publicOrigin, &faults);
    QFile seed(QStringLiteral(":/seed/seed.json"));
    if (!seed.open(QIODevice::ReadOnly) || !state.loadSeed(seed.readAll(), options.devToken, &error)) {
        std::fprintf(stderr, "cannot load the seed data: %s\n", qPrintable(error));
        return 1;
    }
    ServiceApi api(&state, &options, &faults);
    WebPages pages(&state, &options);
    LocalHttpServer server(&state, &api, &options, &faults, newDebugSecret());
    // The lambdas hold api and pages by reference; both are declared before server and therefore
    // outlive it.
    server.addRoutes([&api](const HttpExchange& exchange) { return api.handle(exchange); });
    server.addRoutes([&pages](const HttpExchange& exchange) { return pages.handle(exchange); });
    server.addRoutes(&updateFeed);
    transport.serve([&server](const QString& path) { return server.bodyLimit(path); },
                    [&server](const HttpExchange& exchange) { return server.answer(exchange); });

    std::printf("listening on %s\n", qPrintable(origin));
    std::printf("debug secret: %s\n", server.debugSecret().constData());
    // Stdout is block-buffered when it is a pipe, so without the flush a parent process waiting
    // for these two lines would not see them while the service runs.
    std::fflush(stdout);
    const int code = app.exec();
    std::fprintf(stderr, "tovix-local-service stopped\n");
    return code;
}
