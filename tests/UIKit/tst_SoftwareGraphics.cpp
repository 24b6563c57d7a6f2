/*
 * Checks that an app set up for software rendering shows a window and a web view without an OpenGL
 * context or driver, and that a GL integration preset in the environment is kept. The executable
 * has two roles: run plainly it is the test, run with the child switch it is a small app that
 * prints what it found. Each case starts it again under xvfb-run, because loaded libraries and the
 * choice of platform belong to a whole process. The printed lines come back as a map, which the
 * tests compare key by key.
 */
#include "UIKit/NativeWebView.h"
#include "UIKit/SoftwareGraphics.h"
#include "UIKit/WebEngineSetup.h"

#include <QApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

constexpr const char *kChildSwitch = "--graphics-child";

// Searches this process's own memory map, so libraries loaded at run time count as well as linked
// ones. A map that cannot be opened reads as no match.
bool anyMapped(std::initializer_list<const char *> names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    for (const char *name : names) {
        if (text.contains(name))
            return true;
    }
    return false;
}

// Libraries that only an OpenGL driver brings in (the dispatch libraries Qt links are not among them).
bool driverLoaded() { return anyMapped({"libLLVM", "_dri.so", "libGLX_mesa", "libEGL_mesa"}); }

QStringList &warnings()
{
    static QStringList list;
    return list;
}

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings() << message;
}

// Starts as the app's main() does, shows a window, then a web view in it, and prints what it found,
// a "key=value" a line.
int graphicsChild(int argc, char **argv)
{
    // Installed first, so that warnings given while the graphics are chosen and the platform
    // plugin starts are kept too.
    qInstallMessageHandler(keepWarnings);
    // Must precede QApplication, whose constructor loads the platform plugin; a choice of graphics
    // made later would not reach it.
    const bool taken = useSoftwareGraphics();
    prepareWebEngine();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(200, 100);
    window.show();
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    app.exec();
    // Taken before the web view is made: at the end, the engine that view brings in would be
    // counted as well.
    std::printf("engineBeforeView=%d\n", anyMapped({"libQt6WebEngineCore"}));

    auto *web = new NativeWebView({}, {}, false, {}, &window);
    web->resize(window.size());
    // A child added to a window already on screen stays hidden until it is shown itself.
    web->show();
    web->perform(WebViewAction::loadHTML(QStringLiteral("<p>page</p>")));
    QTimer::singleShot(1500, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("view=%d\n", web->page() != nullptr);

    // Null when no shared context was made; null and invalid both print 0.
    QOpenGLContext *share = QOpenGLContext::globalShareContext();
    std::printf("taken=%d\n", taken);
    std::printf("software=%d\n", QQuickWindow::sceneGraphBackend() == QLatin1String("software"));
    std::printf("context=%d\n", share && share->isValid());
    std::printf("driver=%d\n", driverLoaded());
    std::printf("switch=%s\n", qgetenv("QT_XCB_GL_INTEGRATION").constData());
    for (const QString &w : warnings())
        std::printf("warning=%s\n", qPrintable(w));
    return 0;
}

} // namespace

class tst_SoftwareGraphics : public QObject
{
    Q_OBJECT

    // The child on its own X server, so GL would be at hand for it.
    static QMap<QString, QString> runChild(const QString &platform, const QMap<QString, QString> &extraEnv)
    {
        // Keeps the caller's environment but drops its graphics variables, so that settings on the
        // test machine do not decide the result.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_XCB_GL_INTEGRATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "QT_QUICK_BACKEND",
                                 "QSG_RHI_BACKEND", "QT_QPA_OFFSCREEN_NO_GLX"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
            env.insert(it.key(), it.value());
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 640x480x24"),
                                                 QCoreApplication::applicationFilePath(), QString::fromLatin1(kChildSwitch)});
        QMap<QString, QString> found;
        // A child that does not start, runs past a minute or exits with an error gives an empty
        // map. Callers check for that first, since a missing key reads as an empty string, which
        // is just what "switch" should be.
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            qWarning() << "child failed:" << child.readAllStandardError();
            return found;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            // Splits at the first '=' only: "warning=a=b" gives the key "warning" and the value
            // "a=b". Repeated keys are joined by newlines, so every warning survives.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) {
                const QString key = QString::fromUtf8(line.left(eq));
                const QString value = QString::fromUtf8(line.mid(eq + 1));
                found.insert(key, found.contains(key) ? found.value(key) + QLatin1Char('\n') + value : value);
            }
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QSKIP("xvfb-run is not installed");
    }

    void startsWithoutAGLContext_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("X11") << QStringLiteral("xcb");
        QTest::newRow("offscreen beside an X server") << QStringLiteral("offscreen");
    }

    void startsWithoutAGLContext()
    {
        QFETCH(QString, platform);
        const QMap<QString, QString> child = runChild(platform, {});
        QVERIFY(!child.isEmpty());
        QCOMPARE(child.value(QStringLiteral("taken")), QStringLiteral("1"));
        // The engine comes with the first web view, not with the window.
        QCOMPARE(child.value(QStringLiteral("engineBeforeView")), QStringLiteral("0"));
        QCOMPARE(child.value(QStringLiteral("view")), QStringLiteral("1"));
        QCOMPARE(child.value(QStringLiteral("software")), QStringLiteral("1"));
        QCOMPARE(child.value(QStringLiteral("context")), QStringLiteral("0"));
        QCOMPARE(child.value(QStringLiteral("driver")), QStringLiteral("0"));
        // Programs the app starts later get the user's environment back.
        QCOMPARE(child.value(QStringLiteral("switch")), QString());
        // The platform's notice about the missing context is expected and kept from the user.
        QVERIFY2(!child.value(QStringLiteral("warning")).contains(QLatin1String("OpenGL context")),
                 qPrintable(child.value(QStringLiteral("warning"))));
    }

    // The counterpart to the test above: context and driver read 1 here, which shows that the
    // probes can find them.
    void userChoiceIsKept()
    {
        const QMap<QString, QString> child = runChild(QStringLiteral("xcb"), {{QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("xcb_glx")}});
        QVERIFY(!child.isEmpty());
        QCOMPARE(child.value(QStringLiteral("taken")), QStringLiteral("0"));
        QCOMPARE(child.value(QStringLiteral("view")), QStringLiteral("1"));
        QCOMPARE(child.value(QStringLiteral("software")), QStringLiteral("0"));
        QCOMPARE(child.value(QStringLiteral("switch")), QStringLiteral("xcb_glx"));
        // Here the engine's shared context comes up, driver and all.
        QCOMPARE(child.value(QStringLiteral("context")), QStringLiteral("1"));
        QCOMPARE(child.value(QStringLiteral("driver")), QStringLiteral("1"));
    }
};

int main(int argc, char *argv[])
{
    // Decided before any application object exists, as the child makes its own QApplication and a
    // process may hold only one.
    if (argc > 1 && qstrcmp(argv[1], kChildSwitch) == 0)
        return graphicsChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SoftwareGraphics tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_SoftwareGraphics.moc"
