#pragma once

#include "UIKit/SoftwareGraphics.h"

#include <QList>
#include <QNetworkCookie>
#include <QStringList>

#include <functional>

class QWebEngineProfile;

// Call in main() before the QApplication exists (and in every web test's main): registers the
// app's URL schemes "drovane" and "tovix" with the web engine and, only when running as root, turns
// off the engine's sandbox, which refuses to run as root. Starts no engine.
void prepareWebEngine();

// The app's custom URL schemes.
QStringList appUrlSchemes();

// The one web profile of the app: off the record (no cookie, cache or storage reaches the disk),
// with a handler on each app scheme that answers nothing, so that navigations to them reach the
// pages' navigation decisions. Made on first use, on the GUI thread.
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
        prepareWebEngine();                                                                                \
        QApplication app(argc, argv);                                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                           \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    }
