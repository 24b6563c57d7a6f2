// Measures process start → first painted frame for `tovix` and for the bare program, five runs
// each, alternating, and prints both side by side with the ratio of the medians.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {
constexpr int kRuns = 5;
constexpr int kTimeoutMs = 30000;

// Milliseconds until the program reports its first frame, or nothing.
std::optional<double> measure(const QString &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    std::optional<double> result;
    QByteArray out;
    while (clock.elapsed() < kTimeoutMs && process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(100)) {
            out += process.readAllStandardOutput();
            if (out.contains("first frame painted")) {
                result = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return result;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir home; // the runs must not touch the user's own settings
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(name), home.path() + QLatin1Char('/') + QString::fromLatin1(name));
    env.insert(QStringLiteral("TOVIX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))
        && !env.contains(QStringLiteral("WAYLAND_DISPLAY"))) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        out << "no display: measuring with QT_QPA_PLATFORM=offscreen\n";
    }

    const QString tovix = QStringLiteral(TOVIX_APP_PATH);
    const QString bare = QStringLiteral(TOVIX_BARE_PATH);
    // One unmeasured run each, so both start from warm file caches.
    if (!measure(tovix, env) || !measure(bare, env)) {
        out << "a program did not report its first frame within " << kTimeoutMs / 1000 << " s\n";
        return 1;
    }

    QList<double> app_ms, bare_ms;
    out << "run   tovix (ms)   bare QMainWindow (ms)\n";
    for (int i = 1; i <= kRuns; ++i) {
        const auto a = measure(tovix, env);
        const auto b = measure(bare, env);
        if (!a || !b) {
            out << "run " << i << " timed out\n";
            return 1;
        }
        app_ms << *a;
        bare_ms << *b;
        out << qSetFieldWidth(3) << i << qSetFieldWidth(13) << QString::number(*a, 'f', 1)
            << qSetFieldWidth(24) << QString::number(*b, 'f', 1) << qSetFieldWidth(0) << '\n';
    }
    const double ratio = median(app_ms) / median(bare_ms);
    out << "median" << qSetFieldWidth(10) << QString::number(median(app_ms), 'f', 1) << qSetFieldWidth(24)
        << QString::number(median(bare_ms), 'f', 1) << qSetFieldWidth(0) << '\n';
    out << "ratio tovix / bare: " << QString::number(ratio, 'f', 2) << '\n';
    return 0;
}
