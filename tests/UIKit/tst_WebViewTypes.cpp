/*
 * Checks the web view's plain value types and its navigation rule without a page or a window. The
 * first tests fix when actions and states count as equal, what a default configuration holds and
 * which raw numbers are scroll directions. The last is a table: each row gives a URL, its frame,
 * the restricted hosts and the handler's answer, and the decision is compared along with the
 * number of handler calls.
 */
#include "UIKit/NativeWebView.h"
#include "UIKit/WebViewTypes.h"

#include <QTest>

class tst_WebViewTypes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void actionEquality()
    {
        // One action has a callback and the other an empty one, yet they are equal: std::function
        // cannot be compared, so only the kind and the script count.
        const auto a = WebViewAction::evaluateJS(QStringLiteral("document.title"), [](const QVariant &, const auto &) {});
        const auto b = WebViewAction::evaluateJS(QStringLiteral("document.title"), {});
        QVERIFY(a == b);
        QVERIFY(!(a == WebViewAction::evaluateJS(QStringLiteral("document.URL"), {})));
        QVERIFY(WebViewAction::idle() == WebViewAction());
        QVERIFY(WebViewAction::reload() == WebViewAction::reload());
        QVERIFY(!(WebViewAction::reload() == WebViewAction::goBack()));
        QVERIFY(WebViewAction::load(QUrl(QStringLiteral("https://a.example/x")))
                == WebViewAction::load(QUrl(QStringLiteral("https://a.example/x"))));
        QVERIFY(!(WebViewAction::load(QUrl(QStringLiteral("https://a.example/x")))
                  == WebViewAction::load(QUrl(QStringLiteral("https://a.example/y")))));
        // Same text but another kind of action, so the payload alone does not make two actions
        // equal.
        QVERIFY(!(WebViewAction::loadHTML(QStringLiteral("document.title")) == a));
    }

    void stateEquality()
    {
        WebViewState a, b;
        QVERIFY(a == WebViewState::empty());
        a.error = QStringLiteral("net::ERR_FAILED");
        b.error = QStringLiteral("net::ERR_FAILED");
        QVERIFY(a == b);
        QVERIFY(!(a == WebViewState::empty()));
        // Assigning a null QString still gives the optional a value, while a.pageTitle has none.
        b.pageTitle = QString();
        QVERIFY(!(a == b)); // an empty title is not an absent one
    }

    void configDefaultsAndCopies()
    {
        WebViewConfig copy = WebViewConfig::defaults();
        QVERIFY(copy.javaScriptEnabled && copy.isOpaque && copy.isScrollEnabled);
        QCOMPARE(copy.backgroundColor.alpha(), 0);
        // Changes the copy only; the next call of defaults() must still come without a user agent.
        copy.customUserAgent = QStringLiteral("agent");
        QVERIFY(!WebViewConfig::defaults().customUserAgent.has_value());
    }

    void scrollDirection()
    {
        QCOMPARE(scrollDirectionFromRaw(0), std::optional(ScrollDirection::up));
        QCOMPARE(scrollDirectionFromRaw(1), std::optional(ScrollDirection::down));
        // Numbers outside the two known values give an empty optional instead of being forced into
        // a direction.
        QVERIFY(!scrollDirectionFromRaw(2).has_value());
        QVERIFY(!scrollDirectionFromRaw(-1).has_value());
    }

    void navigationDecisions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<QStringList>("restricted");
        // What the counted handler returns: true for taken, false for declined. The columns after
        // it are expected results.
        QTest::addColumn<bool>("handlerAnswer");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("restrictedHit");
        QTest::addColumn<int>("handlerCalls");

        const QStringList none;
        QTest::newRow("plain page") << "https://site.example/a" << true << none << true << true << false << 0;
        QTest::newRow("handled, taken") << "drovane://login?token=T" << true << none << true << false << false << 1;
        // A declined callback is accepted as an ordinary navigation, whereas a taken one is
        // refused because the handler has dealt with it.
        QTest::newRow("handled, declined") << "drovane://login?token=T" << true << none << false << true << false << 1;
        QTest::newRow("sub-frame never reaches the handler")
            << "drovane://login?token=EVIL" << false << none << true << false << false << 0;
        // Both https and the app's scheme have a handler here, yet in a sub-frame only the app's
        // scheme is refused. Otherwise a page could not embed ordinary web frames.
        QTest::newRow("sub-frame web page under a handled scheme loads")
            << "https://captcha.example/f" << false << none << true << true << false << 0;
        QTest::newRow("other scheme") << "tovix://login" << true << none << true << true << false << 0;
        // "bad.ex" lies in the middle of "evilbad.example". The handler count of 0 shows that the
        // host check comes first, even for a scheme with a handler.
        QTest::newRow("restricted host anywhere in the label")
            << "drovane://evilbad.example/x" << true << QStringList{QStringLiteral("bad.ex")} << true << false << true << 0;
        QTest::newRow("restricted, other host") << "https://good.example" << true << QStringList{QStringLiteral("bad")}
                                                << true << true << false << 0;
        // A relative address has an empty scheme, which matches no handler, so it is let through.
        QTest::newRow("no scheme") << "relative/path" << true << none << true << true << false << 0;
        QTest::newRow("empty") << "" << true << none << true << true << false << 0;
    }
    void navigationDecisions()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(QStringList, restricted);
        QFETCH(bool, handlerAnswer);
        QFETCH(bool, accept);
        QFETCH(bool, restrictedHit);
        QFETCH(int, handlerCalls);
        // The function runs once per row, so the count and the URL start afresh each time.
        int calls = 0;
        QUrl seen;
        WebSchemeHandlers handlers;
        const auto handler = [&](const QUrl &u) {
            ++calls;
            seen = u;
            return handlerAnswer;
        };
        handlers.insert(QStringLiteral("drovane"), handler);
        // Always declines and is not counted, so the expected call numbers are about the other
        // handler only.
        handlers.insert(QStringLiteral("https"), [&](const QUrl &) { return false; });
        const auto d = decideWebNavigation(QUrl(url), mainFrame, restricted, handlers);
        QCOMPARE(d.accept, accept);
        QCOMPARE(d.restricted, restrictedHit);
        QCOMPARE(calls, handlerCalls);
        // `seen` is filled only by a call; when there was one, the handler must have received the
        // URL unchanged.
        if (calls)
            QCOMPARE(seen, QUrl(url));
    }
};

// Creates only a QCoreApplication, so tests added here cannot build widgets or web views.
QTEST_GUILESS_MAIN(tst_WebViewTypes)
#include "tst_WebViewTypes.moc"
