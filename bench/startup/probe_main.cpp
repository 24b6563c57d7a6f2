// Measures the signed-in start of `tovix` (the real window, a stored user with its token in a
// keyring, the local service answering its refresh) against the bare QMainWindow program:
// process start → first painted frame, interleaved runs after a warm-up, the ratio of the
// medians; then each program's idle memory 5 s after its first frame, before any web page opens
// (Pss, with RSS beside it).
#include "AppBasic/AppSettings.h"
#include "LocalServiceProcess.h"
#include "PrivateKeyring.h"
#include "signin/LaunchValues.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {
constexpr int kRuns = 25; // pairs: the median of fifteen still moved by a twentieth from run to run
constexpr int kTimeoutMs = 30000;
constexpr int kIdleMs = 5000;

struct Memory {
    double pssMB = 0;
    double rssMB = 0;
};

struct Run {
    double firstFrameMs = 0;
    double mainThreadCpuMs = 0; // the main thread's time on a processor until its first frame
    double mainThreadWaitMs = 0; // its time ready to run but waiting for a processor
    std::optional<Memory> idle;
};

// The scheduler's account of the process's main thread (nanoseconds there): the time it ran, and
// the time it was ready to run but waited for a processor.
std::pair<double, double> mainThreadAccountMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return {fields.value(0).toDouble() / 1e6, fields.value(1).toDouble() / 1e6};
}

// Pss and Rss of a running process, from the kernel's summary of its mappings.
std::optional<Memory> memoryOf(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    Memory m;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "Pss:")
            m.pssMB = parts[1].toDouble() / 1024;
        else if (parts.size() >= 2 && parts[0] == "Rss:")
            m.rssMB = parts[1].toDouble() / 1024;
    }
    return m;
}

// Time until the program reports its first frame; with `idle`, also its memory some time later.
std::optional<Run> measure(const QString &program, const QProcessEnvironment &env, bool idle = false)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    std::optional<Run> result;
    QByteArray out;
    while (clock.elapsed() < kTimeoutMs && process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(100)) {
            out += process.readAllStandardOutput();
            if (out.contains("first frame painted")) {
                const auto [ran, waited] = mainThreadAccountMs(process.processId());
                result = Run{double(clock.nsecsElapsed()) / 1e6, ran, waited, std::nullopt};
                break;
            }
        }
    }
    if (result && idle) {
        QThread::msleep(kIdleMs);
        result->idle = memoryOf(process.processId());
    }
    process.kill();
    process.waitForFinished(5000);
    return result;
}

// Stores the token as a sign-in does and waits until it is in the keyring.
bool storeToken(const QString &token)
{
    MainUser::setToken(token);
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    while (TokenStore::shared().hasPendingOperations() && clock.elapsed() < kTimeoutMs)
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !TokenStore::shared().hasPendingOperations() && TokenStore::shared().isKeychainAvailable();
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString mb(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    // The runs must not touch the user's own settings, nor hand over to a running Tovix.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), path);
        qputenv(name, path.toUtf8());
    }
    env.insert(QStringLiteral("TOVIX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))
        && !env.contains(QStringLiteral("WAYLAND_DISPLAY"))) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        out << "no display: measuring with QT_QPA_PLATFORM=offscreen\n";
    }

    // The token goes into a keyring of the probe's own, not into the keyring of whoever runs it.
    PrivateKeyring keyring;
    const bool withKeyring = keyring.start(env);

    // Signed in: a stored user (so no login page), its token, and the service its refresh talks to.
    LocalServiceProcess service({QStringLiteral("--quiet")});
    if (!service.start()) {
        out << "the local service did not start: " << service.errorString() << '\n';
        return 1;
    }
    for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
        env.insert(QString::fromLatin1(name), service.originText());
    VelnoriaUser record;
    record.UserID = QStringLiteral("u_dev");
    record.Email = QStringLiteral("dev@tovix.test");
    writeLaunchValues();
    SettingsKeys::setMainUser(MainUser::create(record, HankoCreateUserResponse()));
    AppSettings::shared().sync();
    if (!withKeyring || !storeToken(QString::fromLatin1(LocalServiceProcess::devToken)))
        out << "no keyring (dbus-daemon and gnome-keyring-daemon): the runs start without a stored token\n";

    // Either side may be another build, to compare two builds of the app with each other.
    const QString tovix = qEnvironmentVariable("TOVIX_STARTUP_APP", QStringLiteral(TOVIX_APP_PATH));
    const QString bare = qEnvironmentVariable("TOVIX_STARTUP_REFERENCE", QStringLiteral(TOVIX_BARE_PATH));
    // One unmeasured run each, so both start from warm file caches.
    if (!measure(tovix, env) || !measure(bare, env)) {
        out << "a program did not report its first frame within " << kTimeoutMs / 1000 << " s\n";
        return 1;
    }

    QList<double> app_ms, bare_ms, app_cpu, bare_cpu, app_wait, bare_wait;
    // Beside the wall clock, each main thread's own processor time (its work apart from its
    // waits) and its time waiting for a processor (the machine's share of the wall clock).
    out << "run   tovix (ms)   bare QMainWindow (ms)   main-thread CPU: tovix   bare (ms)"
           "   waiting for a processor: tovix   bare (ms)\n";
    // More pairs tell two close builds apart.
    const int runs = std::max(qEnvironmentVariableIntValue("TOVIX_STARTUP_RUNS"), kRuns);
    QList<double> pairRatios;
    for (int i = 1; i <= runs; ++i) {
        const auto a = measure(tovix, env);
        const auto b = measure(bare, env);
        if (!a || !b) {
            out << "run " << i << " timed out\n";
            return 1;
        }
        pairRatios << a->firstFrameMs / b->firstFrameMs;
        app_ms << a->firstFrameMs;
        bare_ms << b->firstFrameMs;
        app_cpu << a->mainThreadCpuMs;
        bare_cpu << b->mainThreadCpuMs;
        app_wait << a->mainThreadWaitMs;
        bare_wait << b->mainThreadWaitMs;
        out << qSetFieldWidth(3) << i << qSetFieldWidth(13) << QString::number(a->firstFrameMs, 'f', 1)
            << qSetFieldWidth(24) << QString::number(b->firstFrameMs, 'f', 1) << qSetFieldWidth(25)
            << QString::number(a->mainThreadCpuMs, 'f', 1) << qSetFieldWidth(12)
            << QString::number(b->mainThreadCpuMs, 'f', 1) << qSetFieldWidth(33)
            << QString::number(a->mainThreadWaitMs, 'f', 1) << qSetFieldWidth(8)
            << QString::number(b->mainThreadWaitMs, 'f', 1) << qSetFieldWidth(0) << '\n';
    }
    const double ratio = median(app_ms) / median(bare_ms);
    out << "median" << qSetFieldWidth(10) << QString::number(median(app_ms), 'f', 1) << qSetFieldWidth(24)
        << QString::number(median(bare_ms), 'f', 1) << qSetFieldWidth(25) << QString::number(median(app_cpu), 'f', 1)
        << qSetFieldWidth(12) << QString::number(median(bare_cpu), 'f', 1) << qSetFieldWidth(33)
        << QString::number(median(app_wait), 'f', 1) << qSetFieldWidth(8) << QString::number(median(bare_wait), 'f', 1)
        << qSetFieldWidth(0) << '\n';
    out << "median of the pairs' ratios: " << QString::number(median(pairRatios), 'f', 3) << '\n';
    out << "main-thread CPU ratio tovix / bare: " << QString::number(median(app_cpu) / median(bare_cpu), 'f', 2) << '\n';
    out << "ratio tovix / bare: " << QString::number(ratio, 'f', 2) << " (goal <= 1.30)\n";

    out << "idle memory " << kIdleMs / 1000 << " s after the first frame, no web page open:\n";
    const auto appIdle = measure(tovix, env, true);
    const auto bareIdle = measure(bare, env, true);
    if (!appIdle || !appIdle->idle || !bareIdle || !bareIdle->idle) {
        out << "  could not read the memory of the runs\n";
        return 1;
    }
    out << "  tovix: " << mb(appIdle->idle->pssMB) << " MB Pss, " << mb(appIdle->idle->rssMB)
        << " MB RSS (goal <= 60 MB Pss)\n";
    out << "  bare:  " << mb(bareIdle->idle->pssMB) << " MB Pss, " << mb(bareIdle->idle->rssMB) << " MB RSS\n";

    // The summary rows bench/run-all.sh gathers.
    const QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    out << "figure\tstart to first frame, " << platform << " (tovix / bare QMainWindow)\t" << mb(median(app_ms))
        << " ms\t" << mb(median(bare_ms)) << " ms\t" << QString::number(ratio, 'f', 2) << "\t<= 1.30\n";
    out << "figure\tidle memory 5 s after the first frame, " << platform << ", no web page (Pss; tovix / bare)\t"
        << mb(appIdle->idle->pssMB) << " MB Pss, " << mb(appIdle->idle->rssMB) << " MB RSS\t" << mb(bareIdle->idle->pssMB)
        << " MB Pss, " << mb(bareIdle->idle->rssMB) << " MB RSS\t"
        << QString::number(appIdle->idle->pssMB / bareIdle->idle->pssMB, 'f', 2) << "\t<= 60 MB Pss\n";
    return 0;
}
