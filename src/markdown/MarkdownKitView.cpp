/*
 * Shows markdown in a text browser that is always as tall as its document, so the surrounding area
 * does the scrolling. A change of content, font, light or dark appearance or image fetcher
 * rebuilds the whole document and then requests its pictures. Answers arrive later through a
 * callback and count only if their generation number still matches the current document. Pictures
 * fade in, a timer turns the spinner while some are pending, and loaded ones are kept by address
 * so that a restyle need not fetch them again. Pointer events on pictures can start a drag, while
 * clicked links are filtered by scheme before they are opened.
 */
#include "markdown/MarkdownKitView.h"

#include "AppBasic/WebAddress.h"
#include "markdown/MarkdownDocumentBuilder.h"
#include "markdown/MarkdownFormat.h"
#include "markdown/MarkdownTextObjects.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Empty until setDefaultImageFetcher is called. It is read each time pictures are loaded, so
// replacing it does not affect documents that are already built.
MarkdownImageFetcher &defaultImageFetcher()
{
    static MarkdownImageFetcher fetcher;
    return fetcher;
}

} // namespace

// The text browser under the view: loads no resources of its own and lets wheel events reach
// the scroll area around the view, since it never scrolls itself.
class MarkdownTextBrowser : public QTextBrowser
{
public:
    explicit MarkdownTextBrowser(MarkdownKitView *view)
        : QTextBrowser(view)
        , m_view(view)
    {
    }

    QVariant loadResource(int, const QUrl &) override { return {}; }

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressPoint = event->position().toPoint();
        // imageUrlAt expects view coordinates, so the viewport position is mapped first. A null
        // string means that no drag can start from this press.
        m_pressedImage = event->button() == Qt::LeftButton ? m_view->imageUrlAt(viewport()->mapTo(m_view, m_pressPoint))
                                                           : QString();
        QTextBrowser::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The distance is horizontal plus vertical travel: with a start distance of 10, moving 6
        // right and 4 down is enough.
        if (!m_pressedImage.isNull() && (event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            auto *drag = new QDrag(this);
            drag->setMimeData(m_view->createImageMimeData(m_pressedImage));
            // Cleared before exec, which runs its own event loop until the drop, so that later
            // moves cannot start a second drag for the same press.
            m_pressedImage.clear();
            drag->exec(Qt::CopyAction);
            return;
        }
        QTextBrowser::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_pressedImage.clear();
        QTextBrowser::mouseReleaseEvent(event);
    }

private:
    MarkdownKitView *m_view;
    QPoint m_pressPoint;
    QString m_pressedImage;
};

MarkdownKitView::MarkdownKitView(QWidget *parent)
    : QWidget(parent)
    , m_browser(new MarkdownTextBrowser(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_browser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The browser must not navigate by itself, as that would replace the document; it still emits
    // anchorClicked, and openLink decides what happens.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    // Links work with pointer and keyboard; text cannot be selected.
    m_browser->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_browser->viewport()->setAutoFillBackground(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &MarkdownKitView::openLink);

    // Twelve steps of 83 ms make one turn in about a second; fmod wraps the turn back to the start
    // after each full round.
    m_spinnerTimer.setInterval(83);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_spinnerTurn = std::fmod(m_spinnerTurn + 1.0 / 12.0, 1.0);
        if (MarkdownTextObjects *objects = m_objects.data())
            objects->setSpinnerTurn(m_spinnerTurn);
        m_browser->viewport()->update();
    });

    // Must be set before the first rebuild, which takes its style from it.
    m_colorScheme = colorSchemeOf(palette());
    rebuild();
}

MarkdownKitView::MarkdownKitView(const QString &content, QWidget *parent)
    : MarkdownKitView(parent)
{
    setContent(content);
}

MarkdownKitView::~MarkdownKitView() = default;

const QTextDocument *MarkdownKitView::document() const
{
    return m_browser->document();
}

void MarkdownKitView::setDefaultImageFetcher(MarkdownImageFetcher fetcher)
{
    defaultImageFetcher() = std::move(fetcher);
}

// Loaded pictures survive this rebuild, so the new fetcher is asked only for those still missing.
void MarkdownKitView::setImageFetcher(MarkdownImageFetcher fetcher)
{
    m_fetcher = std::move(fetcher);
    rebuild();
}

void MarkdownKitView::setLinkOpener(MarkdownLinkOpener opener)
{
    m_linkOpener = std::move(opener);
}

void MarkdownKitView::setContent(const QString &markdown)
{
    m_content = markdown;
    // Drops the kept pictures, so even setting the same text again fetches them anew.
    m_loadedImages.clear();
    rebuild();
}

void MarkdownKitView::rebuild()
{
    ++m_generation; // pictures still on their way belong to the old document
    QPalette colours = m_browser->palette();
    colours.setColor(QPalette::Base, m_themeOption.theme.backgroundColor);
    m_browser->setPalette(colours);

    // A fresh document each time: building into one that is laid out would relayout per change.
    const MarkdownDocumentBuilder builder(MarkdownStyle::make(m_themeOption, m_colorScheme, font()));
    auto *document = new QTextDocument(m_browser);
    const QStringList urls = builder.build(document, m_content);
    m_objects = MarkdownTextObjects::of(document);
    // setDocument may itself delete the old document, in which case the QPointer turns null.
    // Otherwise a document made here still belongs to the browser and is deleted by hand, only
    // after the browser has let go of it.
    const QPointer<QTextDocument> previous = m_browser->document();
    m_browser->setDocument(document);
    if (previous && previous != document && previous->parent() == m_browser)
        delete previous.data();
    // Each document has its own layout, so the connection is made anew for each one and ends with
    // it. The updateHeight call below covers sizes settled before this point.
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MarkdownKitView::updateHeight);
    loadImages(urls);
    updateHeight();
}

void MarkdownKitView::loadImages(const QStringList &urls)
{
    MarkdownTextObjects *objects = m_objects.data();
    const MarkdownImageFetcher fetcher = m_fetcher ? m_fetcher : defaultImageFetcher();
    const QSize pointSize = LazyImageProvider{}.frameSize().toSize();
    QSet<QString> asked;
    for (const QString &address : urls) {
        // Picture state is kept by address, so the list a, b, a leads to two requests, and one
        // answer serves both places.
        if (asked.contains(address))
            continue;
        asked.insert(address);
        const QUrl url(address);
        if (!fetcher || !isWebAddress(url)) {
            objects->setFailed(address); // stays a placeholder
            continue;
        }
        const QImage known = m_loadedImages.value(address);
        if (!known.isNull()) {
            objects->setImage(address, known); // a restyle keeps the pictures it has
            continue;
        }
        // Marked before the request, so that a fetcher answering at once is not overwritten by the
        // pending state.
        objects->setPending(address);
        const quint64 generation = m_generation;
        const QPointer<MarkdownKitView> self(this);
        // The answer may come after the view is gone or after a rebuild. The QPointer covers the
        // first case, and the generation taken here covers the second.
        fetcher(url, pointSize, devicePixelRatio(), this, [self, generation, address](const QImage &image) {
            if (self)
                self->imageArrived(generation, address, image);
        });
    }
    updateSpinner();
}

void MarkdownKitView::imageArrived(quint64 generation, const QString &url, const QImage &image)
{
    MarkdownTextObjects *objects = m_objects.data();
    // A late answer is dropped without being kept, because the rebuild that made it stale has
    // already requested the picture again.
    if (generation != m_generation || !objects)
        return;
    if (image.isNull()) {
        objects->setFailed(url);
    } else {
        // Starts fully transparent; the animation below raises the opacity to 1 in 250 ms.
        objects->setImage(url, image, 0);
        m_loadedImages.insert(url, image);
        auto *fade = new QVariantAnimation(this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(250);
        connect(fade, &QVariantAnimation::valueChanged, this, [this, generation, url](const QVariant &value) {
            MarkdownTextObjects *o = m_objects.data();
            // A rebuild during the fade leaves the animation running, but its remaining steps then
            // do nothing.
            if (generation != m_generation || !o)
                return;
            o->setOpacity(url, value.toReal());
            m_browser->viewport()->update();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    updateSpinner();
    m_browser->viewport()->update();
}

// Runs the timer only while the view is visible and a picture is pending. Call it after either may
// have changed.
void MarkdownKitView::updateSpinner()
{
    const MarkdownTextObjects *objects = m_objects.data();
    const bool spin = isVisible() && objects && objects->hasPendingImages();
    // Starting a running timer would begin its interval again and delay the next step, hence the
    // check.
    if (spin && !m_spinnerTimer.isActive())
        m_spinnerTimer.start();
    else if (!spin)
        m_spinnerTimer.stop();
}

void MarkdownKitView::updateHeight()
{
    const QSizeF size = m_browser->document()->documentLayout()->documentSize();
    // Rounded up so the last line is not cut: a document 120.3 high gives 121, plus the frame on
    // both sides.
    const int height = int(std::ceil(size.height())) + 2 * m_browser->frameWidth();
    // Size signals that leave the height unchanged end here, without another round of layout in
    // the parent.
    if (m_browser->height() != height || m_browser->minimumHeight() != height) {
        m_browser->setFixedHeight(height);
        updateGeometry();
    }
}

void MarkdownKitView::openLink(const QUrl &url)
{
    // Listeners hear of every link, including those not opened below, such as a relative address,
    // whose scheme is empty.
    Q_EMIT linkActivated(url);
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http" && scheme != u"mailto")
        return; // other schemes (app callbacks, files, scripts) are never opened from content
    if (m_linkOpener)
        m_linkOpener(url);
    else
        QDesktopServices::openUrl(url);
}

// The caller owns the result. It is never null, but stays empty while the picture has not loaded.
QMimeData *MarkdownKitView::createImageMimeData(const QString &url) const
{
    auto *data = new QMimeData;
    const MarkdownTextObjects *objects = m_objects.data();
    const QImage image = objects ? objects->imageState(url).image : QImage();
    if (!url.isEmpty() && !image.isNull())
        data->setImageData(image);
    return data;
}

QString MarkdownKitView::imageUrlAt(const QPoint &point) const
{
    const QPoint inViewport = m_browser->viewport()->mapFrom(this, point);
    const QPointF inDocument = inViewport + QPointF(m_browser->horizontalScrollBar()->value(),
                                                    m_browser->verticalScrollBar()->value());
    const int position = m_browser->document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    if (position < 0)
        return {};
    // The hit test gives a position between characters, so a picture may lie on either side of it.
    // With a picture at 5 followed by text, its left half gives 5 and its right half 6; trying 6
    // and then 5 still finds it.
    for (int at : {position, position - 1}) {
        if (at < 0)
            continue;
        QTextCursor cursor(m_browser->document());
        cursor.setPosition(at);
        // charFormat describes the character before the cursor, so the cursor first steps over the
        // one at this position. At the end of the document there is none, and the step fails.
        if (!cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor))
            continue;
        const QTextCharFormat format = cursor.charFormat();
        if (format.objectType() == MarkdownFormat::ImageObject)
            return format.stringProperty(MarkdownFormat::ImageUrl);
    }
    return {};
}

void MarkdownKitView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        const ColorScheme scheme = colorSchemeOf(palette());
        // Palette changes that stay within the same scheme need no rebuild.
        if (scheme != m_colorScheme) {
            m_colorScheme = scheme; // the code colours follow the appearance
            rebuild();
        }
    } else if (event->type() == QEvent::FontChange) {
        rebuild();
    }
}

void MarkdownKitView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateSpinner();
}

void MarkdownKitView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateSpinner();
}
