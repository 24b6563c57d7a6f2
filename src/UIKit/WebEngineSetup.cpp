#include "UIKit/WebEngineSetup.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/Guarded.h"
#include "AppBasic/PluginLoader.h"
#include "UIKit/WebEngineBackend.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcWebView, "tovix.webview")

namespace {

constexpr const char *kPluginFile = "tovix-webengine.so";

Guarded<WebCookieProvider> &providerStorage()
{
    static Guarded<WebCookieProvider> provider;
    return provider;
}

// The engine's start-up report reads the shared GL context, which a software set-up lacks; it
// stays off whatever the logging rules say.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

void keepEngineReportOff(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

// The engine warns when it finds the application object already made: it is, on purpose, and the
// shared GL context it looks for is set up before then when the user chose GL.
QtMessageHandler g_handlerBeforeLoad = nullptr;

void quietLateStartNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
        return;
    g_handlerBeforeLoad(type, context, message);
}

WebEngineBackend *loadEngine()
{
    settleSoftwareGraphics();
    g_handlerBeforeLoad = qInstallMessageHandler(quietLateStartNotice);
    const auto entry = reinterpret_cast<WebEngineEntry>(
        loadAppPlugin(QLatin1String(kPluginFile), kWebEngineEntryName, QStringLiteral(TOVIX_WEBENGINE_BUILD_DIR)));
    qInstallMessageHandler(g_handlerBeforeLoad);
    if (!entry)
        return nullptr;
    WebEngineStart start;
    start.interfaceVersion = kWebEngineInterfaceVersion;
    start.softwareGraphics = softwareGraphicsInUse();
    start.schemes = appUrlSchemes();
    WebEngineBackend *engine = entry(start);
    if (!engine)
        qCWarning(lcWebView) << "the web engine plugin is of another version";
    return engine;
}

struct EngineSlot
{
    bool tried = false;
    WebEngineBackend *engine = nullptr;
};

EngineSlot &engineSlot()
{
    static EngineSlot slot;
    return slot;
}

void setProfileCookie(WebEngineBackend *engine, const QNetworkCookie &cookie)
{
    if (cookie.domain().isEmpty()) {
        // A cookie without a domain belongs to no site we could name.
        qCDebug(lcWebView) << "web cookie without domain skipped:" << cookie.name();
        return;
    }
    QString host = cookie.domain();
    if (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    const QUrl origin(QStringLiteral("%1://%2/").arg(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"), host));
    engine->setCookie(cookie, origin);
}

// The engine when it already has a profile: mirroring never loads it.
WebEngineBackend *engineWithProfile() { return appWebProfileExists() ? engineSlot().engine : nullptr; }

} // namespace

QStringList appUrlSchemes() { return {QStringLiteral("drovane"), QStringLiteral("tovix")}; }

void prepareWebEngine()
{
    Q_ASSERT_X(!QCoreApplication::instance(), "prepareWebEngine", "call before the application object exists");
    // The engine's sandbox cannot run as root; normal users keep it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!g_previousFilter)
        g_previousFilter = QLoggingCategory::installFilter(keepEngineReportOff);
    if (!softwareGraphicsInUse())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

WebEngineBackend *webEngine()
{
    Q_ASSERT_X(QCoreApplication::instance(), "webEngine", "the application object must exist");
    EngineSlot &slot = engineSlot();
    if (!slot.tried) {
        slot.tried = true;
        slot.engine = loadEngine();
    }
    return slot.engine;
}

bool webEngineLoaded() { return engineSlot().engine; }

bool appWebProfileExists() { return webEngineLoaded() && engineSlot().engine->hasProfile(); }

QWebEngineProfile *appWebProfile()
{
    WebEngineBackend *engine = webEngine();
    return engine ? engine->profile() : nullptr;
}

void setWebCookieProvider(WebCookieProvider provider)
{
    providerStorage().set(std::move(provider));
}

void copyAppCookiesToWebProfile()
{
    const WebCookieProvider provider = providerStorage().get();
    WebEngineBackend *engine = provider ? webEngine() : nullptr;
    if (!engine)
        return;
    for (const QNetworkCookie &cookie : provider())
        setProfileCookie(engine, cookie);
}

// The cookie store may change on any thread; the profile lives on the GUI thread.
void webCookieInserted(const QNetworkCookie &cookie)
{
    runOnMain([cookie] {
        if (WebEngineBackend *engine = engineWithProfile())
            setProfileCookie(engine, cookie);
    });
}

void webCookieRemoved(const QNetworkCookie &cookie)
{
    runOnMain([cookie] {
        if (WebEngineBackend *engine = engineWithProfile())
            engine->deleteCookie(cookie);
    });
}

void webCookiesCleared()
{
    runOnMain([] {
        if (WebEngineBackend *engine = engineWithProfile())
            engine->deleteAllCookies();
    });
}

void clearWebsiteData()
{
    if (WebEngineBackend *engine = engineWithProfile()) {
        engine->clearHttpCache();
        engine->deleteAllCookies();
    }
}
