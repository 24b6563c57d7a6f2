#include "AppBasic/LogRedaction.h"
#include "UIKit/SoftwareGraphics.h"
#include "UIKit/WebEngineSetup.h"
#include "NetworkKit/AppCookieStore.h"
#include "AppAccountLogin/AccountLoginInstaller.h"
#include "app/FirstPaintReporter.h"
#include "app/emoji/EmojiPages.h"
#include "app/faceswap/FaceSwapPages.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/SingleInstance.h"
#include "markdown/MarkdownKitView.h"
#include "platform/FontConfigPreload.h"
#include "platform/ImageLoader.h"
#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"
#include "overlay/HUDContainerConfiguration.h"
#include "signin/TokenStore.h"

#include <QApplication>

namespace {

// Web pages see the app's cookies (the sign-in cookie among them) and follow every change.
void mirrorCookiesIntoWebPages()
{
    setWebCookieProvider([] { return AppCookieStore::shared().cookies(); });
    auto &store = AppCookieStore::shared();
    QObject::connect(&store, &AppCookieStore::cookieInserted, qApp, [](const QNetworkCookie &c) { webCookieInserted(c); });
    QObject::connect(&store, &AppCookieStore::cookieRemoved, qApp, [](const QNetworkCookie &c) { webCookieRemoved(c); });
    QObject::connect(&store, &AppCookieStore::cleared, qApp, [] { webCookiesCleared(); });
}

// Markdown pictures come through the app's image loader and its caches.
void feedMarkdownPictures()
{
    MarkdownKitView::setDefaultImageFetcher(
        [](const QUrl &url, QSize pointSize, qreal ratio, QObject *owner, std::function<void(const QImage &)> done) {
            ImageRequest request = ImageRequest::remote(url, pointSize, ratio);
            request.aspectMode = Qt::KeepAspectRatioByExpanding;
            ImageLoader::shared().load(request, owner, [done = std::move(done)](const ImageResult &result) {
                if (result.status == ImageResult::Status::OwnerGone)
                    return;
                done(result.ok() ? result.image : QImage());
            });
        });
}

} // namespace

int main(int argc, char *argv[])
{
    installRedactingMessageHandler();
    // One window per user: a later start hands its link to the running one and leaves, before it
    // connects to the display or reads a font.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]); // as QCoreApplication::arguments() reads them
    const std::optional<QString> launchURL = DrovaneApp::launchURL(arguments);
    SingleInstance instance;
    if (instance.handOver(launchURL))
        return 0;

    useSoftwareGraphics(); // no GL context at start: widgets paint raster, web pages composite in software
    prepareWebEngine(); // schemes and engine flags must be set before QApplication
    limitRasterFillThreads();

    QApplication::setApplicationName(QStringLiteral("Tovix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tovix"));
    QApplication::setApplicationVersion(QStringLiteral(TOVIX_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Tovix"));
    QApplication::setOrganizationDomain(QStringLiteral("tovix.app"));
    QApplication::setDesktopFileName(QStringLiteral("app.tovix.Tovix"));
    // The menu stays in the window: asking the session bus for a global menu costs the first frame
    // tens of milliseconds, and the window's menu works on every desktop.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    FontConfigPreload fontConfig; // read while the application object is built
    QApplication app(argc, argv);

    DrovaneApp::useAppFont();
    instance.listen(); // for the starts after this one
    // Qt's font database belongs to the application object.
    fontConfig.applicationReady();

    // The shared settings belong to the GUI thread: create them here, before any other thread asks.
    LanguageSettings::shared();
    ColorSchemeSettings::shared();
    installOverlayToastPresenter();
    DrovaneApp::initialise();
    mirrorCookiesIntoWebPages();
    feedMarkdownPictures();
    registerFaceSwapPages(PageRegistry::shared());
    installAccountLogin();
    registerEmojiPages(PageRegistry::shared());

    fontConfig.wait(); // the window's first label asks for a font
    MainWindow window;
    QObject::connect(&instance, &SingleInstance::activated, &window, [&window](const std::optional<QString> &url) {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
        if (url)
            window.openURL(*url);
    });
    if (launchURL)
        window.openURL(*launchURL);
    // Whether someone is signed in is in the settings; the token is first sent by the refresh, which
    // waits for this read. Reading the keyring loads the secret service's libraries and talks to
    // it over the session bus: after the first frame, not before it.
    afterFirstPaint(&window, [] { TokenStore::shared().load(); });
    reportFirstPaint(&window);
    window.show();
    return app.exec();
}
