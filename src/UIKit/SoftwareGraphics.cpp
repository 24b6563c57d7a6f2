#include "UIKit/SoftwareGraphics.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QString>
#include <QThreadPool>

namespace {

// Each platform plugin's switch for its GL integration (X11, Wayland, offscreen). They are set for
// the start only: programs started later (a picture opened with the default application) get the
// user's own environment.
struct PlatformSwitch
{
    const char *name;
    const char *value;
};
constexpr PlatformSwitch kNoGLSwitches[] = {
    {"QT_XCB_GL_INTEGRATION", "none"},
    {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none"}, // names no integration, so none is loaded
    {"QT_QPA_OFFSCREEN_NO_GLX", "1"},
};

constexpr int kRasterFillThreads = 2;

constexpr const char *kUserChoices[] = {"QT_XCB_GL_INTEGRATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION",
                                        "QT_QUICK_BACKEND", "QSG_RHI_BACKEND"};

QtMessageHandler g_previousHandler = nullptr;
bool g_taken = false;
bool g_settled = false;

// What the platforms print when the web engine asks for its shared context and there is no GL:
// expected here, and no news to the user.
bool isNoGLNotice(const QString &message)
{
    return message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context"))
        || message.startsWith(QLatin1String("This plugin does not support createPlatformOpenGLContext"))
        || message.startsWith(QLatin1String("Failed to load client buffer integration"))
        || message.startsWith(QLatin1String("Available client buffer integrations"));
}

void quietNoGLNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isNoGLNotice(message))
        return;
    g_previousHandler(type, context, message);
}

// Once the application object is built. A platform picks its GL integration when first asked (the
// web engine asks when it is loaded), so it is asked here, while the switch is still set.
void endStartUpSetUp()
{
    if (g_settled)
        return;
    g_settled = true;
    QOpenGLContext::supportsThreadedOpenGL();
    for (const PlatformSwitch &s : kNoGLSwitches)
        qunsetenv(s.name);
    const QtMessageHandler current = qInstallMessageHandler(g_previousHandler);
    if (current != quietNoGLNotices)
        qInstallMessageHandler(current); // someone else's handler came later: keep it
}

// Runs while the application object is built; its event loop is not turning yet.
void scheduleEndOfSetUp()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), endStartUpSetUp, Qt::QueuedConnection);
}

} // namespace

bool useSoftwareGraphics()
{
    Q_ASSERT_X(!QCoreApplication::instance(), "useSoftwareGraphics", "call before the application object exists");
    for (const char *name : kUserChoices) {
        if (qEnvironmentVariableIsSet(name))
            return false;
    }
    for (const PlatformSwitch &s : kNoGLSwitches)
        qputenv(s.name, s.value);
    g_taken = true;
    g_previousHandler = qInstallMessageHandler(quietNoGLNotices);
    qAddPreRoutine(scheduleEndOfSetUp);
    return true;
}

bool softwareGraphicsInUse() { return g_taken; }

void settleSoftwareGraphics()
{
    if (g_taken)
        endStartUpSetUp();
}

void limitRasterFillThreads()
{
    QThreadPool::globalInstance()->setMaxThreadCount(kRasterFillThreads);
}
