/*
 * Exercises MarkdownKitView as a widget: its height, input handling, colours, links and picture
 * loading. Tests that depend on geometry show the view and wait until it is exposed, then reach
 * the QTextBrowser inside it for positions and events. Pictures go through FakeFetcher, which
 * stores each request with its callback, so a test decides when an answer arrives, in which order,
 * and whether it is a failure. The default fetcher and the global keys outlive a single test, so
 * the tests that change them put them back at the end.
 */
#include "markdown/MarkdownFormat.h"
#include "markdown/MarkdownKitGlobalKeys.h"
#include "markdown/MarkdownKitView.h"
#include "markdown/MarkdownTextObjects.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

namespace {

// Records what the view asks for and answers when told to.
struct FakeFetcher
{
    struct Request
    {
        QUrl url;
        QSize size;
        // A QPointer turns null when its object is destroyed, so a stored request does not keep a
        // dangling owner.
        QPointer<QObject> owner;
        std::function<void(const QImage &)> done;
    };
    // Shared with every fetcher handed out, so the list stays valid for a view that outlives this
    // struct. The indirection also lets the const fetcher() fill it.
    std::shared_ptr<QList<Request>> requests = std::make_shared<QList<Request>>();

    MarkdownImageFetcher fetcher() const
    {
        // Stores the request and returns without calling `done`, which leaves the picture pending
        // until a test answers. The unnamed qreal argument is ignored.
        return [list = requests](const QUrl &url, QSize size, qreal, QObject *owner, std::function<void(const QImage &)> done) {
            list->append({url, size, owner, std::move(done)});
        };
    }
};

// A single colour lets a test identify a picture by its pixel at (0, 0).
QImage picture(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QTextBrowser *browserOf(MarkdownKitView &view)
{
    return view.findChild<QTextBrowser *>();
}

// Centre of the first occurrence of `text`, in the view's coordinates.
QPoint pointOf(MarkdownKitView &view, const QString &text)
{
    QTextBrowser *browser = browserOf(view);
    const QTextCursor found = browser->document()->find(text);
    QTextCursor middle(browser->document());
    // The middle of the word keeps the point clear of its edges: a word from 6 to 14 gives
    // position 10.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    const QRect r = browser->cursorRect(middle);
    // cursorRect() is in viewport coordinates, so the point is mapped to the view before it is
    // returned.
    return browser->viewport()->mapTo(&view, r.center());
}

// The point over the first picture object.
QPoint pictureCentre(MarkdownKitView &view)
{
    const QTextDocument *doc = view.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().objectType() != MarkdownFormat::ImageObject)
                continue;
            // Lines count positions from the start of their block, so the block's position is
            // subtracted from the fragment's.
            const QTextLine line = block.layout()->lineForTextPosition(it.fragment().position() - block.position());
            const QRectF blockRect = doc->documentLayout()->blockBoundingRect(block);
            const qreal x = line.cursorToX(it.fragment().position() - block.position());
            // Half of the 200 × 150 picture box: 100 to the right of its left edge and 75 up from
            // the line's bottom. Measuring from the bottom works even when the line is taller than
            // the picture.
            const QPointF local(blockRect.left() + x + 100, blockRect.top() + line.y() + line.height() - 75);
            return browserOf(view)->viewport()->mapTo(&view, local.toPoint());
        }
    }
    return {};
}

} // namespace

class tst_MarkdownKitView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textCannotBeSelected()
    {
        MarkdownKitView view(QStringLiteral("Some words that could be selected by dragging over them."));
        view.resize(500, 100);
        view.show();
        // Word positions are needed below, and they are reliable only once the window is shown and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTextBrowser *browser = browserOf(view);
        QVERIFY(!(browser->textInteractionFlags() & Qt::TextSelectableByMouse));
        QVERIFY(!(browser->textInteractionFlags() & Qt::TextSelectableByKeyboard));
        QWidget *surface = browser->viewport();
        // The browser receives the mouse on its viewport, while pointOf() answers in the view's
        // coordinates, so the points are mapped back.
        const QPoint from = surface->mapFrom(&view, pointOf(view, "Some"));
        const QPoint to = surface->mapFrom(&view, pointOf(view, "them"));
        // A full drag across the sentence checks the behaviour itself, beyond the interaction
        // flags tested above.
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        QVERIFY(!browser->textCursor().hasSelection());
    }

    void heightFollowsContent()
    {
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("word ");
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *view = new MarkdownKitView(text, &host);
        layout->addWidget(view);
        // The stretch takes up the spare height of the host, so the view's height comes from its
        // text and not from the layout filling the window.
        layout->addStretch();
        host.resize(600, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Rounds up, since cutting off a fraction of a pixel would clip the last line. It reads
        // the document afresh at each call because width and content change between calls.
        const auto contentHeight = [&] { return int(std::ceil(view->document()->size().height())); };
        QTRY_COMPARE(view->height(), contentHeight());
        const int wide = view->height();
        host.resize(200, 400);
        // At 200 pixels the same words wrap into more lines, so the view must grow. The resize may
        // take effect only after events are processed, hence the retrying check.
        QTRY_VERIFY(view->height() > wide);
        QCOMPARE(view->height(), contentHeight());
        QCOMPARE(view->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        const int narrow = view->height();
        view->setContent(text + QStringLiteral("\n\n# More\n\nand more"));
        QTRY_VERIFY(view->height() > narrow);
        QCOMPARE(view->height(), contentHeight());
    }

    void wheelReachesTheScrollArea()
    {
        QScrollArea area;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *view = new MarkdownKitView(QString("Paragraph\n\n").repeated(60), content);
        layout->addWidget(view);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Sixty paragraphs exceed the 300-pixel area, so there is something for the outer scroll
        // bar to scroll.
        QVERIFY(area.verticalScrollBar()->maximum() > 0);
        // The text never scrolls itself: it leaves the wheel to the scroll area around it
        // (Qt passes an ignored window-system wheel event on to the parents).
        QTextBrowser *browser = browserOf(*view);
        QWidget *surface = browser->viewport();
        const QPoint at(20, 20);
        // -240 is two downward notches of 120 each. An event sent directly is not passed on by the
        // window system, so the test checks that it comes back ignored, not that the area moved.
        QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(browser->verticalScrollBar()->value(), 0);
        QCOMPARE(view->height(), int(std::ceil(view->document()->size().height())));
    }

    void colourSchemeSwitchRecolours()
    {
        MarkdownKitView view(QStringLiteral("```\nreturn 1\n```"));
        QCOMPARE(view.colorScheme(), ColorScheme::light);
        // Looks the word up again on each call, because a change of scheme restyles the content.
        // The step of one makes charFormat() describe the word's first letter.
        const auto keywordColour = [&] {
            const QTextCursor found = view.document()->find("return");
            QTextCursor c(found.document());
            c.setPosition(found.selectionStart() + 1);
            return c.charFormat().foreground().color();
        };
        QCOMPARE(keywordColour(), CodeColorTheme::light().tokenColors.value(TokenKind::keyword));
        // The view works out its scheme from its palette, so a dark window colour with light text
        // is enough to switch it. The checks follow directly, without waiting for events.
        QPalette dark = view.palette();
        dark.setColor(QPalette::Window, QColor(20, 20, 20));
        dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
        view.setPalette(dark);
        QCOMPARE(view.colorScheme(), ColorScheme::dark);
        QCOMPARE(keywordColour(), CodeColorTheme::dark().tokenColors.value(TokenKind::keyword));
        view.setPalette(QPalette());
        QCOMPARE(view.colorScheme(), ColorScheme::light);
        QCOMPARE(keywordColour(), CodeColorTheme::light().tokenColors.value(TokenKind::keyword));
    }

    void onlyWebPicturesAreFetched()
    {
        FakeFetcher fake;
        MarkdownKitView view;
        view.setImageFetcher(fake.fetcher());
        view.setContent(QStringLiteral("![a](https://img.test/a.png) ![b](http://img.test/b.png) ![again](https://img.test/a.png)\n"
                                       "![r](relative.png) ![f](file:///etc/passwd) ![d](data:image/png;base64,AAAA) "
                                       "![j](javascript:alert(1)) ![n]() ![h](https:///nohost.png)"));
        // Nine pictures lead to two requests: a.png appears twice but is asked for once, and b.png
        // is the other. The relative, file, data, javascript, empty and hostless addresses are not
        // passed to the fetcher.
        QCOMPARE(fake.requests->size(), 2);
        QCOMPARE(fake.requests->at(0).url, QUrl("https://img.test/a.png"));
        QCOMPARE(fake.requests->at(1).url, QUrl("http://img.test/b.png"));
        QCOMPARE(fake.requests->at(0).size, QSize(200, 150));
        QCOMPARE(fake.requests->at(0).owner.data(), &view);
        const MarkdownTextObjects *objects = MarkdownTextObjects::of(view.document());
        QVERIFY(objects->hasPendingImages());
        // A refused address counts as failed at once, so it does not stay pending for an answer
        // that cannot come.
        QVERIFY(objects->imageState("relative.png").failed);
        QVERIFY(objects->imageState("file:///etc/passwd").failed);
    }

    void arrivalsFillTheirPictures()
    {
        FakeFetcher fake;
        MarkdownKitView view;
        view.setImageFetcher(fake.fetcher());
        view.setContent(QStringLiteral("![a](https://img.test/a.png)\n\n![b](https://img.test/b.png)"));
        QCOMPARE(fake.requests->size(), 2);
        const MarkdownTextObjects *objects = MarkdownTextObjects::of(view.document());

        // Nothing to drag before the picture is there.
        std::unique_ptr<QMimeData> before(view.createImageMimeData("https://img.test/a.png"));
        QVERIFY(!before->hasImage());

        fake.requests->at(0).done(picture(Qt::red));
        // A null image is how a fetcher reports failure. It settles the request, so nothing is
        // pending afterwards although only one picture arrived.
        fake.requests->at(1).done(QImage()); // failed load
        QCOMPARE(objects->imageState("https://img.test/a.png").image.pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(objects->imageState("https://img.test/b.png").failed);
        QVERIFY(!objects->hasPendingImages());
        // It fades in over a quarter of a second.
        QVERIFY(objects->imageState("https://img.test/a.png").opacity < 1.0);
        QTRY_COMPARE(objects->imageState("https://img.test/a.png").opacity, 1.0);

        std::unique_ptr<QMimeData> after(view.createImageMimeData("https://img.test/a.png"));
        QVERIFY(after->hasImage());
        QCOMPARE(qvariant_cast<QImage>(after->imageData()).pixelColor(0, 0), QColor(Qt::red));
        std::unique_ptr<QMimeData> failed(view.createImageMimeData("https://img.test/b.png"));
        QVERIFY(!failed->hasImage());
        std::unique_ptr<QMimeData> none(view.createImageMimeData(QString()));
        QVERIFY(!none->hasImage());
    }

    void staleArrivalsAreIgnored()
    {
        FakeFetcher fake;
        // Held by pointer so that the test can destroy the view while a request is still open.
        auto view = std::make_unique<MarkdownKitView>();
        view->setImageFetcher(fake.fetcher());
        view->setContent(QStringLiteral("![a](https://img.test/a.png)"));
        QCOMPARE(fake.requests->size(), 1);
        // New content: the old request's answer must not land in the new document.
        view->setContent(QStringLiteral("![a](https://img.test/a.png) again"));
        QCOMPARE(fake.requests->size(), 2);
        // Both requests have the same address, so the address cannot tell the old answer from the
        // new one. The blue picture must be dropped, and only the green one accepted.
        fake.requests->at(0).done(picture(Qt::blue));
        const MarkdownTextObjects *objects = MarkdownTextObjects::of(view->document());
        QVERIFY(objects->imageState("https://img.test/a.png").image.isNull());
        fake.requests->at(1).done(picture(Qt::green));
        QCOMPARE(objects->imageState("https://img.test/a.png").image.pixelColor(0, 0), QColor(Qt::green));

        // A restyle keeps the pictures it has instead of asking again.
        QPalette dark;
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::WindowText, Qt::white);
        view->setPalette(dark);
        // Still two requests: the change of scheme restyled the content without fetching again.
        QCOMPARE(fake.requests->size(), 2);
        QCOMPARE(MarkdownTextObjects::of(view->document())->imageState("https://img.test/a.png").image.pixelColor(0, 0),
                 QColor(Qt::green));

        // An answer after the view is gone is harmless.
        view->setContent(QStringLiteral("![c](https://img.test/c.png)"));
        // The callback is copied out first, so it can be called after the view has been destroyed.
        const auto late = fake.requests->back().done;
        view.reset();
        late(picture(Qt::red));
    }

    void defaultFetcherIsUsed()
    {
        FakeFetcher fake;
        MarkdownKitView::setDefaultImageFetcher(fake.fetcher());
        MarkdownKitView view(QStringLiteral("![a](https://img.test/default.png)"));
        QCOMPARE(fake.requests->size(), 1);
        // The default applies to the whole process, so it is cleared again. A view made afterwards
        // has no fetcher, sends no request and marks its picture as failed.
        MarkdownKitView::setDefaultImageFetcher({});
        MarkdownKitView other(QStringLiteral("![a](https://img.test/default.png)"));
        QCOMPARE(fake.requests->size(), 1);
        QVERIFY(MarkdownTextObjects::of(other.document())->imageState("https://img.test/default.png").failed);
    }

    void pictureUnderThePointer()
    {
        FakeFetcher fake;
        MarkdownKitView view;
        view.setImageFetcher(fake.fetcher());
        view.setContent(QStringLiteral("Intro\n\n![a](https://img.test/a.png)\n\nOutro"));
        view.resize(500, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The picture has not been answered yet, so its address must be found from the space
        // reserved for it. The text above and below gives an empty string.
        QCOMPARE(view.imageUrlAt(pictureCentre(view)), QStringLiteral("https://img.test/a.png"));
        QCOMPARE(view.imageUrlAt(pointOf(view, "Intro")), QString());
        QCOMPARE(view.imageUrlAt(pointOf(view, "Outro")), QString());
    }

    void linksOpenOnlyWebAndMail_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://site.test/page" << true;
        QTest::newRow("http") << "http://site.test/page" << true;
        QTest::newRow("mailto") << "mailto:me@site.test" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("app scheme") << "tovix://logout" << false;
        QTest::newRow("login scheme") << "drovane://login?token=x" << false;
        QTest::newRow("relative") << "other/page" << false;
    }
    void linksOpenOnlyWebAndMail()
    {
        QFETCH(QString, href);
        QFETCH(bool, opened);
        MarkdownKitView view(QStringLiteral("[link](%1)").arg(href));
        QList<QUrl> opens;
        view.setLinkOpener([&](const QUrl &url) { opens << url; });
        QSignalSpy activated(&view, &MarkdownKitView::linkActivated);
        // Emitting the browser's signal directly tests the decision about schemes without needing
        // a shown window or a click position.
        Q_EMIT browserOf(view)->anchorClicked(QUrl(href));
        // The signal is emitted for each address, while the opener is called only for https, http
        // and mailto, so a listener also learns of links that were not opened.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(opens.size(), opened ? 1 : 0);
    }

    void clickingALinkOpensIt()
    {
        MarkdownKitView view(QStringLiteral("Go to [the site](https://site.test/) now."));
        QList<QUrl> opens;
        view.setLinkOpener([&](const QUrl &url) { opens << url; });
        view.resize(400, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget *surface = browserOf(view)->viewport();
        const QPoint at = surface->mapFrom(&view, pointOf(view, "the site"));
        // A real click covers the path from the mouse through the browser to the opener, which the
        // emitted signal in the previous test skips.
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        QCOMPARE(opens, QList<QUrl>{QUrl("https://site.test/")});
    }

    void globalKeysShareSheet()
    {
        MarkdownKitGlobalKeys &keys = MarkdownKitGlobalKeys::shared();
        // Comparing addresses shows that shared() hands out one object. Its state therefore
        // persists between tests, and this one starts by checking that it is unset.
        QCOMPARE(&keys, &MarkdownKitGlobalKeys::shared());
        QVERIFY(!keys.shouldShowShareSheet());
        QVERIFY(!keys.shareSheetContent().isValid());
        QSignalSpy willChange(&keys, &MarkdownKitGlobalKeys::objectWillChange);
        QSignalSpy flag(&keys, &MarkdownKitGlobalKeys::shouldShowShareSheetChanged);

        keys.setShareSheetContent(QStringLiteral("text to share"));
        QVERIFY(keys.shouldShowShareSheet());
        QCOMPARE(flag.count(), 1);
        // Setting content changes two things, the content and the flag, so at least two
        // announcements are expected; the exact number is left open.
        QVERIFY(willChange.count() >= 2);

        keys.setShareSheetContent(QVariant()); // absent: the flag stays
        QVERIFY(keys.shouldShowShareSheet());
        keys.setShouldShowShareSheet(false);
        QVERIFY(!keys.shouldShowShareSheet());
        keys.setShareSheetContent(QImage(1, 1, QImage::Format_RGB32));
        QVERIFY(keys.shouldShowShareSheet());
        // Puts the shared object back to its initial state, with the flag off and no content.
        keys.setShouldShowShareSheet(false);
        keys.setShareSheetContent(QVariant());
    }
};

QTEST_MAIN(tst_MarkdownKitView)
#include "tst_MarkdownKitView.moc"
