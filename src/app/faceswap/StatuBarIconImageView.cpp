/*
 * Shows a circular picture in two layers: the outer widget paints the shadow, and an inner remote
 * image view paints the picture or placeholder with the ring on top. The inner view reads the
 * address, symbol and tint straight from its owner, so a setter that changes one of them must also
 * repaint the inner view. Loading is left to the base image view, whose loaded signal is passed on
 * as pictureLoaded.
 */
#include "app/faceswap/StatuBarIconImageView.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/KitIcon.h"
#include "UIKit/RemoteImageView.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

const QColor kShadowGrey(0x8E, 0x8E, 0x93, int(255 * 0.3));

} // namespace

// The picture itself: the placeholder symbol fills the frame until the picture has arrived, and
// the ring is drawn over a picture with an address.
class StatuBarIconImageView::Picture : public RemoteImageView
{
public:
    explicit Picture(StatuBarIconImageView *owner) : RemoteImageView(owner), m_owner(owner)
    {
        setPlaceholderSymbol(QString());
        setContentMode(ContentMode::Fill);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents); // clicks belong to the slot
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (state() == State::Loaded) {
            RemoteImageView::paintEvent(event);
        } else if (!m_owner->m_symbol.isEmpty()) {
            QPainter p(this);
            const QImage symbol = kitIconImage(m_owner->m_symbol, size(), devicePixelRatioF(), m_owner->m_tint);
            p.drawImage(rect(), symbol);
        }
        // The ring depends on the address alone, so it also surrounds the placeholder while
        // loading or after a failure. It gets a painter of its own because the base class has by
        // now finished with its own on this widget.
        if (m_owner->m_url) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, ringWidth));
            p.setBrush(Qt::NoBrush);
            // Half the pen width keeps the stroke inside the frame: 2.5 wide, inset by 1.25.
            const qreal inset = ringWidth / 2;
            p.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        }
    }

private:
    StatuBarIconImageView *m_owner;
};

StatuBarIconImageView::StatuBarIconImageView(qreal imgSizeRadius, QWidget *parent)
    : QWidget(parent), m_edge(imgSizeRadius), m_picture(new Picture(this))
{
    // An edge of 30 puts the picture at (5, 5), 30 by 30, in a widget of 40 by 40.
    const int edge = qRound(m_edge);
    m_picture->setGeometry(shadowMargin, shadowMargin, edge, edge);
    m_picture->setCornerRadius(m_edge / 2);
    setFixedSize(sizeHint());
    connect(m_picture, &RemoteImageView::loaded, this, [this] {
        update();
        Q_EMIT pictureLoaded();
    });
    connect(m_picture, &RemoteImageView::failed, this, [this] { update(); });
}

void StatuBarIconImageView::setUrl(const std::optional<QUrl> &url)
{
    // Setting the same address again does nothing, so it does not retry a failed load.
    if (url == m_url)
        return;
    m_url = url;
    if (!url || url->isEmpty())
        m_picture->clear();
    else if (url->isLocalFile())
        m_picture->setPickedFile(url->toLocalFile());
    else
        m_picture->setUrl(*url);
    // Both layers depend on the address, the shadow here and the ring in the inner view, so both
    // are repainted.
    update();
    m_picture->update();
}

void StatuBarIconImageView::setPlaceholder(const QString &symbolName, const QColor &tint)
{
    if (symbolName == m_symbol && tint == m_tint)
        return;
    m_symbol = symbolName;
    m_tint = tint;
    m_picture->update();
}

bool StatuBarIconImageView::showsPicture() const
{
    return m_picture->state() == RemoteImageView::State::Loaded;
}

QRect StatuBarIconImageView::pictureRect() const
{
    return m_picture->geometry();
}

QSize StatuBarIconImageView::sizeHint() const
{
    const int side = qRound(m_edge) + 2 * shadowMargin;
    return QSize(side, side);
}

void StatuBarIconImageView::paintEvent(QPaintEvent *)
{
    if (!m_url)
        return; // an empty frame casts no shadow
    // The soft shadow around the circle: grey at 30 % fading out over the margin. Drawn once per
    // size and copied, since an antialiased ellipse goes to Qt's pool (see RasterBands.h).
    const QRectF circle = QRectF(pictureRect());
    // The key names the circle's position and width; any further value the drawing comes to depend
    // on belongs in it too, or a stale shadow would be reused.
    const QString key = QStringLiteral("picture shadow %1,%2 %3").arg(circle.x()).arg(circle.y()).arg(circle.width());
    QPainter p(this);
    RasterBands::drawShapesPicture(p, key, size(), devicePixelRatioF(), [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        // For a circle of 30 the shadow's radius is 15 + 5 = 20 and the inner stop 15 / 20 = 0.75:
        // full grey up to the picture's rim, then a fade that ends at the widget's edge.
        const qreal radius = circle.width() / 2 + shadowMargin;
        QRadialGradient shadow(circle.center(), radius);
        const qreal inner = (circle.width() / 2) / radius;
        shadow.setColorAt(0, kShadowGrey);
        shadow.setColorAt(inner, kShadowGrey);
        shadow.setColorAt(1, Qt::transparent);
        q.setPen(Qt::NoPen);
        q.setBrush(shadow);
        q.drawEllipse(circle.center(), radius, radius);
    });
}
