#include "AppAccountLogin/AccountAvatar.h"

#include "AppAccountLogin/ModuleBundle.h"
#include "AppBasic/RasterBands.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "platform/ImageLoader.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int kShadow = 10; // the shadow's reach around the badge
constexpr qreal kStroke = 2.5;

// The pencil on a disc of the window's colour.
class PencilButton : public QAbstractButton
{
public:
    explicit PencilButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The disc is drawn once per colour and copied (see RasterBands.h).
        const QColor disc = palette().color(QPalette::Window);
        RasterBands::drawShapesPicture(p, QStringLiteral("pencil disc ") + disc.name(QColor::HexArgb), size(), devicePixelRatioF(),
                                       [&](QPainter &q) {
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            q.setBrush(disc);
            q.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        });
        p.setRenderHint(QPainter::Antialiasing);
        kitIcon(QStringLiteral("pencil.line"), Color::appRed()).paint(&p, rect().adjusted(10, 10, -10, -10));
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
};

} // namespace

AccountAvatar::AccountAvatar(int diameter, bool editable, const QIcon &logo, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_logo(logo), m_fade(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    m_fade->setDuration(300);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    if (editable) {
        auto *pencil = new PencilButton(this);
        pencil->setAccessibleName(accountLocalized(QStringLiteral("修改资料")));
        const QRectF badge = badgeRect();
        pencil->move(int(badge.right() - pencil->width() + 4), int(badge.bottom() - pencil->height() + 4));
        connect(pencil, &QAbstractButton::clicked, this, &AccountAvatar::editRequested);
        m_edit = pencil;
    }
}

QSize AccountAvatar::sizeHint() const
{
    return {m_diameter + 2 * kShadow, m_diameter + 2 * kShadow};
}

QRectF AccountAvatar::badgeRect() const
{
    return QRectF(kShadow, kShadow, m_diameter, m_diameter);
}

void AccountAvatar::setAddress(const QUrl &url, bool userPickedFile)
{
    if (url == m_url && (!m_image.isNull() || m_ticket))
        return;
    ImageLoader &loader = ImageLoader::shared();
    if (m_ticket)
        loader.cancel(m_ticket);
    m_ticket = 0;
    m_url = url;
    m_image = {};
    update();
    if (url.isEmpty() || !ImageLoader::isLoadableUrl(url, userPickedFile))
        return;
    ImageRequest request = userPickedFile ? ImageRequest::pickedFile(url.toLocalFile()) : ImageRequest::remote(url);
    request.pointSize = QSize(m_diameter, m_diameter);
    request.devicePixelRatio = devicePixelRatioF();
    request.aspectMode = Qt::KeepAspectRatioByExpanding;
    request.canvas = true;
    request.cornerRadius = m_diameter / 2.0;
    m_ticket = loader.load(request, this, [this](const ImageResult &result) {
        if (result.status == ImageResult::Status::OwnerGone)
            return;
        m_ticket = 0;
        if (!result.ok())
            return; // the placeholder stays
        m_image = result.image;
        if (result.fromMemoryCache) {
            m_opacity = 1.0;
            update();
        } else {
            m_fade->start();
        }
    });
}

void AccountAvatar::paintEvent(QPaintEvent *)
{
    // Drawn once into a picture and copied after: the shadow's rings and the round clip would
    // otherwise be worked out again at every repaint of what lies over or beside the badge.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_drawn.size() != pixels || m_drawnOpacity != m_opacity || m_drawnImage != m_image.cacheKey()) {
        m_drawn = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_drawn.setDevicePixelRatio(ratio);
        m_drawn.fill(Qt::transparent);
        QPainter into(&m_drawn);
        paintBadge(into);
        m_drawnOpacity = m_opacity;
        m_drawnImage = m_image.cacheKey();
    }
    QPainter p(this);
    RasterBands::drawImage(p, QPoint(0, 0), m_drawn);
}

void AccountAvatar::paintBadge(QPainter &p) const
{
    // Antialiased circles go to Qt's pool at every drawing (see RasterBands.h): the shadow, the
    // logo on white and the ring are the same for every badge of a size, so they are drawn once
    // for all of them and copied in here, unscaled.
    const qreal ratio = devicePixelRatioF();
    const QRectF badge = badgeRect();
    const QString diameter = QString::number(m_diameter);
    // A look without the logo's icon is shapes only, drawn in the engine's pool (see RasterBands.h).
    const auto copy = [&](const QString &key, bool shapesOnly, const std::function<void(QPainter &)> &look) {
        const auto drawPicture = shapesOnly ? &RasterBands::drawShapesPicture : &RasterBands::drawPicture;
        drawPicture(p, key, this->size(), ratio, [&](QPainter &q) {
            q.setRenderHint(QPainter::Antialiasing);
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            look(q);
        });
    };
    QPainterPath circle;
    circle.addEllipse(badge);
    // The shadow: grey at 30 %, fading out over its reach.
    copy(QStringLiteral("avatar shadow ") + diameter, true, [&](QPainter &q) {
        q.setPen(Qt::NoPen);
        for (int i = kShadow; i > 0; i -= 2) {
            q.setBrush(QColor(128, 128, 128, int(0.3 * 255 * (1.0 - qreal(i) / kShadow) / 3)));
            q.drawEllipse(badge.adjusted(-i, -i, i, i));
        }
    });
    if (m_image.isNull() || m_opacity < 1.0) {
        copy(QStringLiteral("avatar logo %1 %2").arg(diameter).arg(m_logo.cacheKey()), false, [&](QPainter &q) {
            q.setClipPath(circle);
            q.fillRect(badge, Qt::white);
            const qreal side = m_diameter * 0.7;
            const QRectF logo(badge.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            m_logo.paint(&q, logo.toRect(), Qt::AlignCenter);
        });
    }
    if (!m_image.isNull()) {
        p.setOpacity(m_opacity);
        if (m_image.deviceIndependentSize() == badge.size()) {
            // The loader rounds the picture's corners: copied as it is, it needs no clip.
            p.drawImage(badge.topLeft(), m_image);
        } else {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setClipPath(circle);
            p.drawImage(badge, m_image);
            p.restore();
        }
        p.setOpacity(1.0);
    }
    copy(QStringLiteral("avatar ring ") + diameter, true, [&](QPainter &q) {
        q.setPen(QPen(Qt::white, kStroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        q.setBrush(Qt::NoBrush);
        q.drawEllipse(badge);
    });
}
