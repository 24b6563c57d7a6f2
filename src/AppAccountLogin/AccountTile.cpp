/*
 * Draws one button tile, a caption over a value, and animates a burst of flying pieces on a press.
 * A press goes through pressed(), which counts it, calls burst() if the model has confetti, then
 * runs the model's action. While pieces exist a timer asks for repaints, and each frame works out
 * their places afresh from the time elapsed. paintLook() draws the tile for both routes of
 * paintEvent(): directly while it is held down or bursting, else through a picture stored under a
 * key.
 */
#include "AppAccountLogin/AccountTile.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimer>
#include <QtMath>

namespace {

constexpr int kPieces = 20;
constexpr qreal kPieceSize = 10;
constexpr qreal kFall = 600;     // points a piece falls over the burst
constexpr qreal kRadius = 300;   // how far the pieces are thrown
// Throw, fall, spin and fade are all measured against this whole time, so changing it alters the
// pace of a burst but not its paths.
constexpr int kBurstMs = 1000;
constexpr qreal kDot = 10;
constexpr int kValueMargin = 8;

// The size is set in pixels, so the text keeps its proportion to the tile's fixed side.
QFont sized(QFont font, int pointSize, QFont::Weight weight)
{
    font.setPixelSize(pointSize);
    font.setWeight(weight);
    return font;
}

constexpr int kCaptionTop = 20;

// Below the caption, within the margins: where the value goes.
QRectF valueArea(const QRectF &tile, const QFontMetricsF &caption)
{
    // With a caption 26 high, the tile of 165 leaves 149 by 107: 165 - 16 across and 165 - 50 - 8
    // down.
    return tile.adjusted(kValueMargin, kCaptionTop + caption.height() + 4, -kValueMargin, -kValueMargin);
}

int symbolSideIn(const QRectF &valueArea)
{
    // The shorter side decides, so the symbol stays square and inside: 149 by 107 gives int(64.2)
    // = 64.
    return int(qMin(valueArea.width(), valueArea.height()) * 0.6);
}

} // namespace

int AccountTile::symbolSide(const QFont &base)
{
    // Uses the same helpers as paintLook(), so the answer matches what is painted as long as
    // `base` is the tile's own font.
    return symbolSideIn(valueArea(QRectF(0, 0, side, side), QFontMetricsF(captionFont(base))));
}

QFont AccountTile::captionFont(const QFont &base)
{
    return sized(base, 22, QFont::Medium);
}

QFont AccountTile::valueFontAt(const QFont &base, int pixelSize)
{
    return sized(base, pixelSize, QFont::Medium);
}

AccountTile::AccountTile(AccountTileModel model, QWidget *parent)
    : QAbstractButton(parent), m_model(std::move(model)), m_frames(new QTimer(this))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The argument has been moved from by now; only m_model still holds the name.
    setAccessibleName(m_model.name);
    m_frames->setInterval(16);
    connect(m_frames, &QTimer::timeout, this, [this] {
        if (m_burstClock.elapsed() >= kBurstMs) {
            // Cleared before the update() below, so the last frame already shows the tile without
            // pieces.
            m_pieces.clear();
            m_frames->stop();
        }
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &AccountTile::pressed);
}

void AccountTile::setShownText(const std::optional<QString> &text)
{
    if (m_model.text == text)
        return;
    m_model.text = text;
    // The cached font was fitted to the old text; kept, it would leave a longer text cut and a
    // shorter one too small.
    m_valueFont.reset();
    update();
}

void AccountTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_valueFont.reset();
    QAbstractButton::changeEvent(event);
}

QFont AccountTile::valueFont(const QString &text) const
{
    // The cache does not look at `text`: it holds for m_model.text alone, so a call with another
    // text would get the wrong size.
    if (m_valueFont)
        return *m_valueFont;
    // Widths grow about in step with the size, so the width at 50 tells where to start stepping
    // down: a few sizes are measured, not all.
    const qreal room = width() - 2 * kValueMargin;
    QFont value = valueFontAt(font(), fullValueSize);
    const qreal full = QFontMetricsF(value).horizontalAdvance(text);
    if (full > room) {
        // A text 298 wide at size 50, in a room of 149, is guessed at 25; adding 4 and clearing
        // the lowest bit starts the steps at 28, above the guess because widths do not scale
        // exactly. The bound keeps the start between 12 and 48, as 50 was just found too wide.
        int size = qBound(12, (int(fullValueSize * room / full) + 4) & ~1, fullValueSize - 2);
        // 12 is the floor and is taken unmeasured; paintLook() elides a text still too wide there.
        for (; size > 12; size -= 2) {
            value.setPixelSize(size);
            if (QFontMetricsF(value).horizontalAdvance(text) <= room)
                break;
        }
        value.setPixelSize(size);
    }
    m_valueFont = value;
    return value;
}

void AccountTile::pressed()
{
    // Counted first, so showsDot() is already false when the burst's frames are drawn.
    ++m_count;
    if (m_model.hasConfetti())
        burst();
    if (m_model.action)
        m_model.action();
}

void AccountTile::burst()
{
    static const QList<QColor> colors{Qt::blue, Qt::red, Qt::green, Qt::yellow, QColor(255, 105, 180),
                                      QColor(128, 0, 128), QColor(255, 165, 0)};
    QRandomGenerator *random = QRandomGenerator::global();
    m_pieces.clear();
    for (int i = 0; i < kPieces; ++i) {
        // Thrown upwards within the opening (60°) to closing (120°) angles.
        const qreal angle = qDegreesToRadians(60.0 + random->bounded(60.0));
        // From 120 up to 300 points over the whole burst, so the pieces spread out instead of
        // flying as one ring.
        const qreal speed = kRadius * (0.4 + random->bounded(0.6));
        // Kinds and colours repeat by remainder: with 7 colours, piece 7 is blue again. The list
        // of kinds must not be empty, which is why pressed() asks hasConfetti() first. The sine is
        // negated because y grows downwards.
        m_pieces.append({m_model.confettiTypes->at(i % m_model.confettiTypes->size()), colors.at(i % colors.size()),
                         QPointF(std::cos(angle) * speed, -std::sin(angle) * speed), random->bounded(720.0) - 360});
    }
    m_burstClock.start();
    m_frames->start();
}

void AccountTile::paintPiece(QPainter &p, const Piece &piece, qreal t) const
{
    const QPointF origin(width() / 2.0, height() / 2.0);
    // `t` runs from 0 to 1. A piece thrown straight up at 200 is 50 below the centre at half time
    // (-100 + 150) and 400 below at the end (-200 + 600), outside the tile, where the widget clips
    // it.
    const QPointF at = origin + piece.velocity * t + QPointF(0, kFall * t * t);
    p.save();
    // Moved before it is turned, so each shape, laid out around (0, 0), spins about its own
    // middle.
    p.translate(at);
    p.rotate(piece.spin * t);
    p.setOpacity(1.0 - t);
    p.setPen(Qt::NoPen);
    p.setBrush(piece.color);
    const qreal s = kPieceSize;
    switch (piece.kind.shape) {
    case ConfettiKind::Shape::circle:
        p.drawEllipse(QRectF(-s / 2, -s / 2, s, s));
        break;
    case ConfettiKind::Shape::triangle:
        p.drawPolygon(QPolygonF({QPointF(0, -s / 2), QPointF(s / 2, s / 2), QPointF(-s / 2, s / 2)}));
        break;
    case ConfettiKind::Shape::square:
        p.drawRect(QRectF(-s / 2, -s / 2, s, s));
        break;
    case ConfettiKind::Shape::slimRectangle:
        p.drawRect(QRectF(-s / 2, -s / 8, s, s / 4));
        break;
    case ConfettiKind::Shape::roundedCross:
        p.drawRoundedRect(QRectF(-s / 2, -s / 6, s, s / 3), s / 6, s / 6);
        p.drawRoundedRect(QRectF(-s / 6, -s / 2, s / 3, s), s / 6, s / 6);
        break;
    case ConfettiKind::Shape::text:
        p.setFont(sized(font(), int(s), QFont::Normal));
        // Text needs a pen, which was switched off above; the piece's colour plays no part in it.
        p.setPen(Qt::black);
        p.drawText(QRectF(-s, -s, 2 * s, 2 * s), Qt::AlignCenter, piece.kind.text);
        break;
    }
    p.restore();
}

void AccountTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (isDown() || !m_pieces.isEmpty()) {
        // Pressed it shrinks, and the pieces fly over it: drawn afresh.
        p.setRenderHint(QPainter::Antialiasing);
        const qreal scale = isDown() ? 0.8 : 1.0;
        // Scaling about the centre takes a translation there and back: at 0.8 the tile spans 16.5
        // to 148.5 instead of 0 to 165.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        paintLook(p);
        // A frame can come later than the burst's end; without the limit the opacity would fall
        // below 0.
        const qreal t = qMin(1.0, m_burstClock.elapsed() / qreal(kBurstMs));
        for (const Piece &piece : m_pieces)
            paintPiece(p, piece, t);
        return;
    }
    // At rest a tile looks the same whenever its texts, dot and focus do, in every panel made:
    // drawn once and copied (the rounded fill and the large texts cost most of a panel's first frame).
    const QChar apart(0x1F); // in no caption or value
    // Whatever paintLook() reads that can vary must be in this key, or a tile would show another's
    // picture. The has_value() entry tells a missing text from an empty one.
    const QString key = QStringList{QStringLiteral("account tile"), m_model.name, m_model.text.value_or(QString()),
                                    QString::number(m_model.text.has_value()), m_model.iconName, font().key(),
                                    QString::number(showsDot()), QString::number(hasFocus()),
                                    Color::appDeepTeal().name(QColor::HexArgb), Color::appThemeColor().name(QColor::HexArgb),
                                    Color::appRed().name(QColor::HexArgb)}
                            .join(apart);
    RasterBands::drawPicture(p, key, size(), devicePixelRatioF(), [this](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        paintLook(q);
    });
}

void AccountTile::paintLook(QPainter &p) const
{
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 15, 15);
    p.fillPath(tile, Color::appDeepTeal());
    if (hasFocus()) {
        p.setPen(QPen(Color::appThemeColor(), 2));
        p.drawPath(tile);
    }

    // The caption, with the dot just past its end.
    const QFont caption = captionFont(font());
    const QFontMetricsF captionMetrics(caption);
    // 165 - 20 - 8 leaves the caption at most 137, so the centred text keeps space beside it for
    // the dot.
    const QString captionText = captionMetrics.elidedText(m_model.name, Qt::ElideRight, width() - 2 * kDot - 8);
    const qreal captionWidth = captionMetrics.horizontalAdvance(captionText);
    const QRectF captionRect((width() - captionWidth) / 2, kCaptionTop, captionWidth, captionMetrics.height());
    p.setFont(caption);
    p.setPen(Qt::white);
    p.drawText(captionRect, Qt::AlignCenter, captionText);
    if (showsDot()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Color::appRed());
        p.drawEllipse(QRectF(captionRect.right() + kDot - kDot / 2, captionRect.top() - 5, kDot, kDot));
    }

    // The value fills the rest; a long text shrinks down to a fifth of its size.
    const QRectF valueRect = valueArea(QRectF(rect()), captionMetrics);
    // A symbol wins over a text; with neither, only the caption shows.
    if (!m_model.iconName.isEmpty()) {
        const int iconSide = symbolSideIn(valueRect);
        const QRect iconRect(QPoint(int(valueRect.center().x() - iconSide / 2.0), int(valueRect.center().y() - iconSide / 2.0)),
                             QSize(iconSide, iconSide));
        kitIcon(m_model.iconName, Qt::white).paint(&p, iconRect);
    } else if (m_model.text) {
        const QFont value = valueFont(*m_model.text);
        p.setFont(value);
        p.setPen(Qt::white);
        p.drawText(valueRect, Qt::AlignCenter,
                   QFontMetricsF(value).elidedText(*m_model.text, Qt::ElideRight, valueRect.width()));
    }
}
