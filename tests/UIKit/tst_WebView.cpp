/*
 * Drives the web views against a small HTTP server in the test's own process. Once the server
 * listens, tests load its pages, click links by injected script and compare the view's state, the
 * URLs that reach scheme handlers and the number of URLs that reach the desktop. Server, page and
 * scripts answer asynchronously, so each step has to wait with the event loop running. The login
 * test talks to a separate service process instead, and further tests cover the embedded views
 * with their bar, first load and exit button.
 */
#include "UIKit/EmbeddedWebView.h"
#include "UIKit/NativeWebView.h"
#include "UIKit/WebEngineSetup.h"
#include "overlay/SheetHost.h"

#include "LocalServiceProcess.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWheelEvent>

#include <functional>
#include <optional>

namespace {
// In milliseconds. Waits return as soon as their condition holds, so the full time is spent only
// when something fails.
constexpr int webTimeout = 20000;

// Calls `seen` at each paint event of `target`.
class PaintWatch : public QObject
{
public:
    // Qt drops the event filter when either object is destroyed, so the watcher may go before its
    // target. Whatever `seen` captures by reference has to outlive the watcher.
    PaintWatch(QObject *target, std::function<void()> seen) : m_seen(std::move(seen)) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs before the target handles the event, so `m_seen` sees the state from
        // just before that paint.
        if (event->type() == QEvent::Paint)
            m_seen();
        // Returning true would swallow the event and the target would never be painted.
        return false;
    }

private:
    std::function<void()> m_seen;
};

QString html(const QString &title, const QString &body)
{
    // Both arguments are filled in during one pass, so a body holding "%7B%7D" keeps it as text.
    // Neither is escaped: they go in as raw HTML.
    return QStringLiteral("<!doctype html><html><head><meta charset='utf-8'><title>%1</title></head><body>%2</body></html>")
        .arg(title, body);
}
} // namespace

class tst_WebView : public QObject
{
    Q_OBJECT
    QHttpServer server;
    // Stays 0 until initTestCase() has the server listening; url() gives usable addresses only
    // after that.
    quint16 port = 0;
    // Overwritten by each request for "/"; the other routes leave it alone.
    QByteArray lastCookieHeader;
    // Not reset between tests, so a check for 0 also covers the tests that ran before it.
    int desktopOpens = 0;

    // The host is spelled as the address, not as "localhost", because the cookie set in
    // initTestCase() has the domain 127.0.0.1. `path` has to begin with a slash.
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)); }

    // Turns the asynchronous script call into a blocking one: the callback fills two locals while
    // the wait keeps the event loop turning. A timeout only warns and gives an invalid QVariant,
    // so it is the caller's comparison that fails. The script's error is dropped as well; callers
    // notice it by a missing result or effect.
    static QVariant run(NativeWebView &view, const QString &script)
    {
        QVariant out;
        bool done = false;
        view.perform(WebViewAction::evaluateJS(script, [&](const QVariant &r, const std::optional<QString> &) {
            out = r;
            done = true;
        }));
        if (!QTest::qWaitFor([&] { return done; }, webTimeout))
            qWarning("script did not complete: %s", qPrintable(script));
        return out;
    }

    // A "drovane" handler that takes every callback and keeps it in `handled`.
    static WebSchemeHandlers takingCallbacks(QList<QUrl> &handled)
    {
        WebSchemeHandlers handlers;
        // The list is captured by reference, so it has to outlive the view that holds the
        // handlers; tests declare it before the view for that reason. Returning true tells the
        // view that the callback was taken.
        handlers.insert(QStringLiteral("drovane"), [&handled](const QUrl &u) {
            handled << u;
            return true;
        });
        return handlers;
    }

    static bool loadAndWait(NativeWebView &view, const QUrl &u)
    {
        // The spy is set up before the load starts, so a quick loadFinished cannot be missed. The
        // signal's one argument tells whether the load succeeded, and only the first signal is
        // looked at.
        QSignalSpy spy(view.page(), &QWebEnginePage::loadFinished);
        view.perform(WebViewAction::load(u));
        return spy.wait(webTimeout) && spy.first().first().toBool();
    }

public Q_SLOTS:
    // QDesktopServices calls this by name, so it has to be a slot. It is a public one because Qt
    // Test runs private slots as test functions.
    void openedByDesktop(const QUrl &) { ++desktopOpens; }

private Q_SLOTS:
    void initTestCase()
    {
        server.route("/", [this](const QHttpServerRequest &request) {
            // Kept so that a test can see what the browser sent, apart from what the page's own
            // script can read.
            lastCookieHeader = request.value("Cookie");
            // Each link stands for one outcome: a callback, an unknown scheme, mail, a plain page,
            // and new windows with a web page or a callback. The script copies document.cookie
            // into the element "c", where a test can read it back.
            return QHttpServerResponse(
                "text/html",
                html(QStringLiteral("Main"),
                     QStringLiteral("<a id='cb' href='drovane://login?token=T1&user=%7B%7D'>callback</a>"
                                    "<a id='unknown' href='foo://bar'>foo</a>"
                                    "<a id='mail' href='mailto:someone@example.com'>mail</a>"
                                    "<a id='next' href='/second'>next</a>"
                                    "<a id='pop' href='/second' target='_blank'>pop</a>"
                                    "<a id='popcb' href='drovane://login?token=POP' target='_blank'>popcb</a>"
                                    "<iframe id='f' src='/frame'></iframe>"
                                    "<div id='c'></div><script>document.getElementById('c').textContent = document.cookie;</script>"))
                    .toUtf8());
        });
        // Served from the same origin as the main page; otherwise a script in the main page could
        // not reach into the frame's contentDocument to click its link.
        server.route("/frame", [] {
            return QHttpServerResponse(
                "text/html", html(QStringLiteral("Frame"), QStringLiteral("<a id='cb' href='drovane://login?token=EVIL'>x</a>")).toUtf8());
        });
        server.route("/second", [] {
            return QHttpServerResponse("text/html", html(QStringLiteral("Second"), QStringLiteral("<p>two</p>")).toUtf8());
        });
        // Port 0 asks the system for a free port, so parallel runs do not collide. A result of 0
        // means that listening failed, and a failure in this function keeps the tests from
        // running.
        port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // Anything handed to the desktop would land here.
        QDesktopServices::setUrlHandler(QStringLiteral("foo"), this, "openedByDesktop");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openedByDesktop");
        QDesktopServices::setUrlHandler(QStringLiteral("drovane"), this, "openedByDesktop");

        QNetworkCookie cookie("appcookie", "v1");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        // The lambda holds its own copy of the cookie, because it is called long after this
        // function's local has gone.
        setWebCookieProvider([cookie] { return QList<QNetworkCookie>{cookie}; });
    }

    void cleanupTestCase()
    {
        // These handlers are registered for the whole process and point at this object, so they
        // have to be removed before it is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("foo"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("drovane"));
    }

    void profileIsSharedAndOffTheRecord()
    {
        // An off-the-record profile keeps its data in memory, so cookies and pages from one run
        // cannot affect the next.
        QVERIFY(appWebProfile()->isOffTheRecord());
        QCOMPARE(appWebProfile(), appWebProfile());
        // QWebEngineProfile gives null for a scheme without an installed handler, so this shows
        // that both app schemes have one.
        QVERIFY(appWebProfile()->urlSchemeHandler("drovane"));
        QVERIFY(appWebProfile()->urlSchemeHandler("tovix"));
    }

    void callbacksFromTheMainFrameOnly()
    {
        QList<QUrl> handled;
        // The arguments are the configuration, the restricted hosts, whether to keep the page's
        // HTML, and the handlers by scheme.
        NativeWebView view(WebViewConfig::defaults(), {}, false, takingCallbacks(handled));
        view.resize(800, 600);
        view.show();
        QVERIFY(loadAndWait(view, url(QStringLiteral("/"))));
        // The title may reach the state later than loadFinished, so it is polled instead of
        // compared once.
        QTRY_COMPARE_WITH_TIMEOUT(view.state().pageTitle.value_or(QString()), QStringLiteral("Main"), webTimeout);
        QVERIFY(!view.state().isLoading);

        // The app's cookie reached the request and the page.
        QVERIFY2(lastCookieHeader.contains("appcookie=v1"), lastCookieHeader.constData());
        QCOMPARE(run(view, QStringLiteral("document.getElementById('c').textContent")).toString(), QStringLiteral("appcookie=v1"));

        run(view, QStringLiteral("document.getElementById('cb').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, webTimeout);
        QCOMPARE(handled.first().host(), QStringLiteral("login"));
        QCOMPARE(QUrlQuery(handled.first()).queryItemValue(QStringLiteral("token")), QStringLiteral("T1"));
        // The link carries user=%7B%7D; FullyDecoded turns that back into {}.
        QCOMPARE(QUrlQuery(handled.first()).queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded), QStringLiteral("{}"));

        // The same kind of link inside a frame of the page reaches nobody.
        run(view, QStringLiteral("document.getElementById('f').contentDocument.getElementById('cb').click()"));
        // A new-window request for the app's scheme is dropped: it cannot be told from a frame's.
        run(view, QStringLiteral("document.getElementById('popcb').click()"));
        // Unknown schemes are not handed to the desktop.
        run(view, QStringLiteral("document.getElementById('unknown').click()"));
        run(view, QStringLiteral("document.getElementById('mail').click()"));
        // Nothing signals that a click was ignored, so a fixed second gives stray calls time to
        // arrive before the counts are compared.
        QTest::qWait(1000);
        // Still the one callback from the main frame: the clicks in the frame and on the
        // new-window link added none.
        QCOMPARE(handled.size(), 1);
        QCOMPARE(desktopOpens, 0);
        // The cancelled callback left the page where it was.
        QCOMPARE(view.page()->url(), url(QStringLiteral("/")));
    }

    // The service's own login page in a web view as a person uses it: it is drawn, it scrolls under
    // the wheel, and typing an address and pressing Enter ends in the app's callback.
    void serviceLoginPageDrawsScrollsAndCallsBack()
    {
        // Declared before the view, so the service is still running when the view is destroyed.
        LocalServiceProcess service;
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QList<QUrl> handled;
        NativeWebView view(WebViewConfig::defaults(), {}, false, takingCallbacks(handled));
        view.resize(420, 260); // shorter than the page, so it scrolls
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(loadAndWait(view, service.url(QStringLiteral("/"))));
        QTRY_COMPARE_WITH_TIMEOUT(view.state().pageTitle.value_or(QString()), QStringLiteral("登录 Tovix"), webTimeout);

        // Drawn: the frame holds the page's dark heading on its light background.
        QWidget *surface = view.engineView()->focusProxy();
        // The focus proxy is the child widget that draws the page and takes its input. Wheel,
        // mouse and key events go to it because the outer view does not pass them on to the page.
        QVERIFY(surface);
        QImage shot;
        // Looks at every second pixel in both directions, about 210 × 130 samples for a 420 × 260
        // shot, and wants more than 50 dark ones. An empty frame has none, so the check is
        // repeated until the page is painted.
        const auto drawn = [&] {
            shot = view.grab().toImage();
            int dark = 0;
            for (int y = 0; y < shot.height(); y += 2) {
                for (int x = 0; x < shot.width(); x += 2)
                    dark += qGray(shot.pixel(x, y)) < 96;
            }
            return dark > 50;
        };
        // Each try grabs the view again, so the image saved below is the one from the last try.
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), webTimeout);
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("web-screenshots"));
        QDir().mkpath(dir);
        // The platform name in the file name keeps runs on different platforms from overwriting
        // each other's picture.
        QVERIFY(shot.save(dir + QStringLiteral("/service-login-%1.png").arg(QGuiApplication::platformName())));

        QSignalSpy scrolls(&view, &NativeWebView::scrolled);
        const QPointF at(surface->width() / 2.0, surface->height() / 2.0);
        // Angle deltas are in eighths of a degree and a usual notch is 120, so -240 is two notches
        // towards the end of the page.
        QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &wheel);
        // The event is delivered at once, but the page scrolls in its own time, so the signal has
        // to be waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!scrolls.isEmpty(), webTimeout);
        QCOMPARE(scrolls.last().at(0).value<ScrollDirection>(), ScrollDirection::down);
        QVERIFY(scrolls.last().at(1).toPointF().y() > 0);

        // Back at the top, so that the field's position no longer depends on how far the wheel
        // moved the page.
        run(view, QStringLiteral("window.scrollTo(0, 0)"));
        // getBoundingClientRect() measures from the visible area's corner, so at normal zoom the
        // numbers serve as widget coordinates for the click. If the element is missing, the list
        // is not four long and the rectangle stays invalid, which the next check catches.
        const QRect field = [&] {
            const QVariantList r = run(view, QStringLiteral("(() => { const b = document.getElementById('email')"
                                                            ".getBoundingClientRect(); return [b.x, b.y, b.width, b.height]; })()"))
                                       .toList();
            return r.size() == 4 ? QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()) : QRect();
        }();
        QVERIFY(field.isValid());
        QTest::mouseClick(surface, Qt::LeftButton, {}, field.center());
        // Keys sent before the field has focus would be lost, so typing waits for it. The script
        // runs again at each try.
        QTRY_COMPARE_WITH_TIMEOUT(run(view, QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("email"),
                                  webTimeout);
        QTest::keyClicks(surface, QStringLiteral("web@tovix.test"));
        // Typed characters reach the page asynchronously; pressing Enter before the last one lands
        // could submit a shortened address.
        QTRY_COMPARE_WITH_TIMEOUT(run(view, QStringLiteral("document.getElementById('email').value")).toString(),
                                  QStringLiteral("web@tovix.test"), webTimeout);
        QTest::keyClick(surface, Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, webTimeout);
        const QUrlQuery query(handled.first());
        QCOMPARE(handled.first().host(), QStringLiteral("login"));
        QVERIFY(!query.queryItemValue(QStringLiteral("token")).isEmpty());
        QVERIFY(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded).contains(QStringLiteral("web@tovix.test")));
    }

    void declinedCallbackLoadsNothingElse()
    {
        int calls = 0;
        WebSchemeHandlers handlers;
        handlers.insert(QStringLiteral("drovane"), [&](const QUrl &) {
            ++calls;
            // Declining does not cancel the navigation, so the checks below make sure that it
            // neither comes back to this handler nor goes to the desktop.
            return false;
        });
        NativeWebView view(WebViewConfig::defaults(), {}, false, handlers);
        view.show();
        QVERIFY(loadAndWait(view, url(QStringLiteral("/"))));
        run(view, QStringLiteral("document.getElementById('cb').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, webTimeout);
        QTest::qWait(300);
        QCOMPARE(calls, 1);
        QCOMPARE(desktopOpens, 0);
    }

    void restrictedHostIsNotOpened()
    {
        NativeWebView view(WebViewConfig::defaults(), {QStringLiteral("127.0.0")}, false, {});
        view.show();
        QSignalSpy states(&view, &NativeWebView::stateChanged);
        view.perform(WebViewAction::load(url(QStringLiteral("/second"))));
        // A refused load need not give any signal, so the test waits long enough for the local
        // page to have loaded if it had been let through.
        QTest::qWait(1500);
        QVERIFY(!view.state().isLoading);
        QVERIFY(view.state().pageTitle.value_or(QString()) != QStringLiteral("Second"));
    }

    void newWindowLinksLoadInTheSameView()
    {
        NativeWebView view;
        view.show();
        QVERIFY(loadAndWait(view, url(QStringLiteral("/"))));
        run(view, QStringLiteral("document.getElementById('pop').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(view.state().pageTitle.value_or(QString()), QStringLiteral("Second"), webTimeout);
        // Counts the top-level widgets of the whole process, so a widget left over from an earlier
        // test would also make this fail.
        QCOMPARE(QApplication::topLevelWidgets().count(), 1);
    }

    void stateHtmlAndScripts()
    {
        NativeWebView withHtml(WebViewConfig::defaults(), {}, true, {});
        withHtml.show();
        QVERIFY(loadAndWait(withHtml, url(QStringLiteral("/second"))));
        QTRY_VERIFY_WITH_TIMEOUT(withHtml.state().pageHTML.value_or(QString()).contains(QStringLiteral("<p>two</p>")), webTimeout);

        NativeWebView without;
        without.show();
        QVERIFY(loadAndWait(without, url(QStringLiteral("/second"))));
        // The HTML is fetched after the load, as the polling above allows for, so a late result
        // gets time to show up before its absence is checked.
        QTest::qWait(200);
        QVERIFY(!without.state().pageHTML.has_value());

        int calls = 0;
        QVariant result;
        without.perform(WebViewAction::evaluateJS(QStringLiteral("document.title"), [&](const QVariant &r, const auto &error) {
            // Counted before the error check: QVERIFY in a lambda returns only from the lambda,
            // and the wait below still has to see that the callback ran.
            ++calls;
            result = r;
            QVERIFY(!error);
        }));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, webTimeout);
        QCOMPARE(result.toString(), QStringLiteral("Second"));
    }

    void failedLoadKeepsItsErrorAndStopsLoading()
    {
        NativeWebView view;
        view.show();
        QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
        // Port 1 on the own machine gives a load that fails without depending on any network.
        view.perform(WebViewAction::load(QUrl(QStringLiteral("http://127.0.0.1:1/"))));
        QVERIFY(finished.wait(webTimeout));
        QTRY_VERIFY_WITH_TIMEOUT(!view.state().isLoading, webTimeout);
        QVERIFY(view.state().error.has_value());
        // Copied out now, because the next load changes the state. The final check expects a later
        // success to leave the first error in place.
        const QString first = *view.state().error;
        QVERIFY(loadAndWait(view, url(QStringLiteral("/second"))));
        QTRY_VERIFY_WITH_TIMEOUT(!view.state().isLoading, webTimeout);
        QCOMPARE(view.state().error.value_or(QString()), first);
    }

    void embeddedViewBarFollowsHistory()
    {
        EmbeddedWebView embedded(url(QStringLiteral("/")));
        embedded.resize(800, 600);
        QVERIFY(embedded.isProgressLineShown());
        // isHidden() rather than !isVisible(): before the parent is shown no child is visible, so
        // only isHidden() tells that the bar itself was hidden.
        QVERIFY(embedded.navigationBar()->isHidden());
        QSignalSpy finished(embedded.webView()->page(), &QWebEnginePage::loadFinished);
        embedded.show(); // the address is requested now
        QVERIFY(finished.wait(webTimeout));
        QTRY_VERIFY_WITH_TIMEOUT(!embedded.isProgressLineShown(), webTimeout);
        QVERIFY(embedded.navigationBar()->isHidden());

        run(*embedded.webView(), QStringLiteral("document.getElementById('next').click()"));
        // Both conditions are needed: the history can change while the new page is still loading.
        QTRY_VERIFY_WITH_TIMEOUT(embedded.state().canGoBack && !embedded.state().isLoading, webTimeout);
        WebViewNavigationBar *bar = embedded.navigationBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->reloadButton()->isVisible());
        QVERIFY(bar->backButton()->isVisible());
        QVERIFY(!bar->forwardButton()->isVisible());

        bar->backButton()->click();
        // Now at the first of two history entries, so the two buttons swap: forward is offered and
        // back is not.
        QTRY_VERIFY_WITH_TIMEOUT(embedded.state().canGoForward && !embedded.state().isLoading, webTimeout);
        QVERIFY(bar->forwardButton()->isVisible());
        QVERIFY(!bar->backButton()->isVisible());
    }

    // The first load has a turn of its own, after the window's first frame when the view comes on
    // screen with its window, even a window it covers whole (which gets no paint event of its own),
    // and well before the one-second fallback; in the end the view is on screen with its page.
    void embeddedViewLoadsInATurnOfItsOwn_data()
    {
        QTest::addColumn<bool>("windowOnScreenFirst");
        QTest::addColumn<bool>("coversItsWindow");
        QTest::newRow("shown with its window") << false << false;
        QTest::newRow("shown with a window it covers") << false << true;
        QTest::newRow("shown in a window on screen") << true << false;
    }
    void embeddedViewLoadsInATurnOfItsOwn()
    {
        QFETCH(bool, windowOnScreenFirst);
        QFETCH(bool, coversItsWindow);
        QWidget window;
        window.resize(800, 600);
        auto *embedded = new EmbeddedWebView(url(QStringLiteral("/second")), {}, &window);
        embedded->resize(800, 600);
        // A filled background makes the view opaque, so when it covers the window Qt has no reason
        // to paint the window itself.
        embedded->setAutoFillBackground(coversItsWindow);
        QWebEnginePage *page = embedded->webView()->page();
        QSignalSpy finished(page, &QWebEnginePage::loadFinished);
        // Empty until the first paint. This tells "no frame yet" apart from "a frame while nothing
        // was requested", which is an empty URL inside the optional.
        std::optional<QUrl> requestedAtFirstFrame;
        // Watches the widget that does get painted: the view when it covers its window, otherwise
        // the window.
        PaintWatch firstFrame(coversItsWindow ? static_cast<QWidget *>(embedded) : &window, [&] {
            if (!requestedAtFirstFrame)
                requestedAtFirstFrame = page->requestedUrl();
        });
        if (windowOnScreenFirst) {
            // Hidden explicitly, since showing the window would otherwise show its child too. The
            // window gets its first frame alone, and the view joins it later.
            embedded->hide();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(requestedAtFirstFrame);
            embedded->show();
        } else {
            window.show();
        }
        // show() has just returned without the event loop running since, so a URL here would mean
        // that the load started inside show().
        QVERIFY(page->requestedUrl().isEmpty());
        // 900 ms is below the one-second fallback, so passing means that something earlier than
        // the fallback started the load.
        QVERIFY(QTest::qWaitFor([&] { return !page->requestedUrl().isEmpty(); }, 900));
        QVERIFY(finished.wait(webTimeout));
        QVERIFY(finished.first().first().toBool());
        QVERIFY(requestedAtFirstFrame && requestedAtFirstFrame->isEmpty());
        QCOMPARE(page->requestedUrl(), url(QStringLiteral("/second")));
        QVERIFY(embedded->webView()->isVisible());
    }

    void exitButton()
    {
        int exits = 0;
        ExitEmbeddedWebView withHandler(url(QStringLiteral("/second")), {}, [&] { ++exits; });
        // click() works on a button that was never shown, and since the view stays hidden its page
        // is not requested.
        withHandler.exitButton()->click();
        QCOMPARE(exits, 1);

        AppHUDGlobalKeys &keys = AppHUDGlobalKeys::shared();
        // Without a handler the button works through this shared object: the sheet model is
        // replaced by one that is not presented. The old model is kept to see the replacement
        // happen.
        const auto before = keys.showSheetModel();
        ExitEmbeddedWebView closesSheet(url(QStringLiteral("/second")), {});
        closesSheet.exitButton()->click();
        QTRY_VERIFY(keys.showSheetModel() != before);
        QVERIFY(!keys.showSheetModel()->presented());
        // The second view's button must not run the handler given to the first.
        QCOMPARE(exits, 1);
    }
};

TOVIX_WEB_TEST_MAIN(tst_WebView)
#include "tst_WebView.moc"
