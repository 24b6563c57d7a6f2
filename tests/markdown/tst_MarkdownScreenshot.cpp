/*
 * Renders one Markdown sample through MarkdownKitView in a light and a dark palette, saves each
 * result as a PNG and checks its size, text and some pixels. The data method supplies the dark
 * flag; the test builds a host window from it, installs an image fetcher that answers from memory,
 * and then sets the content. The size and pixel checks come after the waits because the picture
 * arrives through the event loop.
 */
#include "markdown/MarkdownKitView.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The md delimiter is needed: the Swift return line contains a closing bracket followed by a
// quote, which would end a plain raw string there.
const char *const sample = R"md(# Markdown look

Body text with *emphasis*, **strong words**, ~~struck~~, `inline code`, a [link](https://example.com)
and an autolink www.example.com. 中文与 emoji 🚀 work too.

## Lists

- First level
  - Second level
    - Third level
      - Fourth level
- Back at the top

3. Third
4. Fourth, with a long line that wraps around to show that the text hangs beside its number marker
5. Fifth

- [x] A finished task
- [ ] An open task

> A quoted paragraph, in small capitals,
> with a bar on its leading edge.

```swift
import Foundation
// Greets someone
func greet(_ name: String) -> String {
    let count = 42
    return "Hello, \(name)! #\(count)"
}
let view = UIView(); view.frame.size.width = .zero
```

| Left | Centre | Right |
|:-----|:------:|------:|
| a    | b      | c     |
| long cell text | **bold** | 3.14 |

---

![A picture](https://images.test/landscape.png)
![Missing](https://images.test/missing.png)

<script>alert("never runs")</script>
)md";

QImage landscape()
{
    // QImage leaves its pixels uninitialised, so the fill over the whole rect has to come before
    // the hill.
    QImage image(400, 260, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 260);
    sky.setColorAt(0, QColor(80, 160, 230));
    sky.setColorAt(1, QColor(250, 200, 120));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(40, 110, 60));
    p.setPen(Qt::NoPen);
    // The ellipse spans x -100 to 500 and y 170 to 390, so the 400 by 260 picture shows just its
    // upper cap.
    p.drawEllipse(QRectF(-100, 170, 600, 220));
    return image;
}

// Also gives the expected background colour in the pixel check, so the host and the check stay in
// step.
QPalette paletteFor(bool dark)
{
    QPalette p = QApplication::palette();
    if (dark) {
        p.setColor(QPalette::Window, QColor(30, 30, 30));
        p.setColor(QPalette::WindowText, QColor(235, 235, 235));
        p.setColor(QPalette::Base, QColor(30, 30, 30));
        p.setColor(QPalette::Text, QColor(235, 235, 235));
    }
    return p;
}

} // namespace

class tst_MarkdownScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeScreenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void writeScreenshots()
    {
        QFETCH(bool, dark);
        QWidget host;
        host.setPalette(paletteFor(dark));
        host.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&host);
        auto *view = new MarkdownKitView(&host);
        layout->addWidget(view);
        layout->addStretch();
        view->setImageFetcher([](const QUrl &url, QSize, qreal, QObject *owner, std::function<void(const QImage &)> done) {
            const QImage image = url.path().contains("missing") ? QImage() : landscape();
            // Queued on owner, so done runs from the event loop after the fetcher has returned,
            // and is dropped if owner is destroyed first.
            if (!url.path().contains("missing"))
                QMetaObject::invokeMethod(owner, [done, image] { done(image); }, Qt::QueuedConnection);
            // The missing picture never answers: it keeps its placeholder.
        });
        view->setContent(QString::fromUtf8(sample));
        QCOMPARE(view->colorScheme(), dark ? ColorScheme::dark : ColorScheme::light);
        host.resize(720, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::qWait(400); // picture arrives and fades in
        // The height is read after the picture has had time to load; the width stays 720, so the
        // text does not wrap anew.
        host.resize(720, view->height() + 24);
        QTest::qWait(50);

        // The view is as tall as its content at its width.
        QCOMPARE(view->height(), int(std::ceil(view->document()->size().height())));
        QVERIFY(!view->document()->toPlainText().contains("never runs"));

        const QImage shot = host.grab().toImage();
        const QString path = QDir::current().filePath(dark ? "markdown-dark.png" : "markdown-light.png");
        QVERIFY(shot.save(path));
        qInfo() << "wrote" << path;
        // The background follows the palette; some pixels carry the quote bar's colour.
        QCOMPARE(shot.pixelColor(2, 2), paletteFor(dark).color(QPalette::Window));
        bool bar = false;
        // Both loop conditions test bar, so the scan of the left 60 columns stops at the first
        // exact match.
        for (int y = 0; y < shot.height() && !bar; y += 2) {
            for (int x = 0; x < 60 && !bar; ++x)
                bar = shot.pixelColor(x, y) == QColor(254, 93, 95);
        }
        QVERIFY(bar);
    }
};

QTEST_MAIN(tst_MarkdownScreenshot)
#include "tst_MarkdownScreenshot.moc"
