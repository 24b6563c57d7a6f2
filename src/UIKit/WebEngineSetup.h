#pragma once

#include "UIKit/SoftwareGraphics.h"

#include <QList>
#include <QNetworkCookie>
#include <QStringList>

#include <functional>

class QWebEngineProfile;
class WebEngineBackend;

// Call in main() after useSoftwareGraphics() and before the QApplication exists (and in every web
// test's main). Loads no engine: it sets what the engine needs before it starts. Only when running
// as root it turns off the engine's sandbox, which refuses to run as root; the engine's own start-up
// report stays off (it reads a GL context that a software set-up does not have); and when the user
// chose GL, the application shares its GL contexts, as the engine's GL compositing needs.
void prepareWebEngine();

// The web engine plugin, loaded on the first call, on the GUI thread: it registers the app's URL
// schemes, "drovane" and "tovix", before the engine starts. Looked for beside the executable, in the
// installed plugin folder and in the build tree. nullptr when it cannot be loaded (logged once).
WebEngineBackend *webEngine();
bool webEngineLoaded();

// The app's custom URL schemes.
QStringList appUrlSchemes();

// The one web profile of the app: off the record (no cookie, cache or storage reaches the disk),
// with a handler on each app scheme that answers nothing, so that navigations to them reach the
// pages' navigation decisions. Made on first use, on the GUI thread (loading the engine).
QWebEngineProfile *appWebProfile();
bool appWebProfileExists();

// The app's cookie store, seen from the web pages: the provider is read each time a web view is
// made and its cookies are copied into the profile first. Changes made later are mirrored with the
// calls below (they do nothing while no web view has been made yet).
using WebCookieProvider = std::function<QList<QNetworkCookie>()>;
void setWebCookieProvider(WebCookieProvider provider);
void copyAppCookiesToWebProfile();
void webCookieInserted(const QNetworkCookie &cookie);
void webCookieRemoved(const QNetworkCookie &cookie);
void webCookiesCleared();

// Drops the profile's HTTP cache and every cookie in it.
void clearWebsiteData();

// A QtTest main() for suites that create web views.
#define TOVIX_WEB_TEST_MAIN(TestObject)                                                                    \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        useSoftwareGraphics();                                                                             \
        limitRasterFillThreads();                                                                          \
        prepareWebEngine();                                                                                \
        QApplication app(argc, argv);                                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                           \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    }
