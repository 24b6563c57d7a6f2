/*
 * Joins a round picture and a delete badge into one focusable slot that mouse and keyboard can
 * operate. Opening the slot runs the file picker, whose answer is brought to the GUI thread and
 * written to the avatar or the template selection in GlobalKeys. The slot does not change its own
 * picture on a pick or a delete: it stores the selection or emits deleteRequested, and its owner
 * calls setUrl to alter what is shown.
 */
#include "app/faceswap/StatuBarIcon.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/JIN.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

constexpr int kBadgeEdge = 18;
constexpr qreal kBadgeRing = 2;
constexpr int kBadgeSymbol = 9;

// The red disc with a white ring and a white cross, over the slot picture's top-trailing corner.
class DeleteBadge : public QAbstractButton
{
public:
    explicit DeleteBadge(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kBadgeEdge, kBadgeEdge);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus); // Delete on the slot does the same from the keyboard
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the disc is inset by half the ring: 18 wide less 1 on
        // each side leaves 16, and the 2-wide stroke then ends exactly at the widget's edge.
        const QRectF disc = QRectF(rect()).adjusted(kBadgeRing / 2, kBadgeRing / 2, -kBadgeRing / 2, -kBadgeRing / 2);
        p.setPen(QPen(Qt::white, kBadgeRing));
        p.setBrush(isDown() ? Color::appRed().darker(120) : Color::appRed());
        p.drawEllipse(disc);
        const QSize symbol(kBadgeSymbol, kBadgeSymbol);
        const QImage cross = kitIconImage(QStringLiteral("xmark"), symbol, devicePixelRatioF(), Qt::white);
        // QRect::center rounds down, to 8 for an edge of 18; 8 - 4.5 + 0.5 = 4 starts the cross on
        // a whole coordinate.
        p.drawImage(QRectF(QPointF(rect().center()) - QPointF(kBadgeSymbol / 2.0, kBadgeSymbol / 2.0) + QPointF(0.5, 0.5),
                           QSizeF(symbol)),
                    cross);
    }
};

} // namespace

StatuBarIcon::StatuBarIcon(bool isAvatar, GlobalKeys &keys, QWidget *parent)
    : QWidget(parent), m_isAvatar(isAvatar), m_keys(keys), m_image(new StatuBarIconImageView(imgSizeW, this)),
      m_delete(new DeleteBadge(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Room above and to the right for the badge, which sits centred on the picture's corner.
    const QRect picture = m_image->pictureRect();
    // With a badge of 18 and a shadow margin of 5, room is 9 - 5 = 4. The 40-wide image view moves
    // to (0, 4) in a slot of 44 by 44, the picture's top-right corner lands at (35, 9) and the
    // badge at (26, 0), so it just fits. A larger badge or smaller margin enlarges the slot by
    // itself.
    const int room = std::max(0, kBadgeEdge / 2 - StatuBarIconImageView::shadowMargin);
    m_image->move(0, room);
    setFixedSize(m_image->width() + room, m_image->height() + room);
    const QPoint corner = m_image->pos() + picture.topLeft() + QPoint(picture.width(), 0);
    m_delete->move(corner.x() - kBadgeEdge / 2, corner.y() - kBadgeEdge / 2);
    m_delete->hide();
    connect(m_delete, &QAbstractButton::clicked, this, &StatuBarIcon::deleteRequested);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
    retranslateUi();
}

void StatuBarIcon::retranslateUi()
{
    const QString kind = m_isAvatar ? localized(QStringLiteral("我的头像")) : localized(QStringLiteral("背景图像"));
    setAccessibleName(kind);
    setToolTip(kind);
    m_delete->setAccessibleName(localized(QStringLiteral("删除")));
    m_delete->setToolTip(localized(QStringLiteral("删除")));
}

void StatuBarIcon::setUrl(const std::optional<QUrl> &url)
{
    m_image->setUrl(url);
    // The badge follows the address, not the loading state, so a picture that fails to load can
    // still be removed.
    m_delete->setVisible(url.has_value());
}

std::optional<QUrl> StatuBarIcon::url() const
{
    return m_image->url();
}

void StatuBarIcon::setPlaceholderTint(const QColor &tint)
{
    m_image->setPlaceholder(QStringLiteral("questionmark.app.dashed"), tint);
}

void StatuBarIcon::openPicker()
{
    MediaPickRequest request;
    request.parent = window();
    request.types = MediaTypeOptions::images();
    request.allowsMultipleSelection = false;
    request.title = localized(QStringLiteral("选择图片"));
    request.filterName = localized(QStringLiteral("图片文件"));
    // The slot may be destroyed while the picker is open. The guarded pointer is tested inside the
    // posted call, right before use, and the result is copied because the reference need not
    // outlive the callback.
    const QPointer<StatuBarIcon> self(this);
    MediaPicker::pick(request, [self](const MediaPickResult &result) {
        // The picker may answer from elsewhere; the choice is made on the GUI thread.
        runOnMain([self, result] {
            if (self)
                self->pickerCompleted(result);
        });
    });
}

void StatuBarIcon::pickerCompleted(const MediaPickResult &result)
{
    // An error leaves the current selection as it was.
    if (result.error) {
        showKitToast(QStringLiteral("❌") + localized(QStringLiteral("相册发生错误")) + QStringLiteral("：") + *result.error);
        return;
    }
    // A copy of the pick-a-file stand-in, with the file when there is one.
    JIN picked = m_isAvatar ? JIN::myNewUploadAvatar() : JIN::myNewUploadBody();
    if (!result.urls.isEmpty())
        picked.localUrl = result.urls.first();
    if (m_isAvatar)
        m_keys.setSelectedMe(picked);
    else
        m_keys.setSelectedJin(picked);
}

void StatuBarIcon::mouseReleaseEvent(QMouseEvent *event)
{
    // The position is tested on release, so a press dragged off the image view opens nothing. The
    // area tested includes the shadow margin around the circle.
    if (event->button() == Qt::LeftButton && m_image->geometry().contains(event->position().toPoint())) {
        openPicker();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void StatuBarIcon::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openPicker();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Both keys are consumed even when the slot has no address; the signal is then left out.
        if (url())
            Q_EMIT deleteRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void StatuBarIcon::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring = palette().color(QPalette::Highlight);
    p.setPen(QPen(ring, 1.5, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The ring is worked out in slot coordinates, from the image view's position plus the
    // picture's place inside it. It lies 3 outside the picture, in the margin, because child
    // widgets paint over what the slot draws here.
    const QRectF picture = QRectF(m_image->geometry().topLeft() + m_image->pictureRect().topLeft(),
                                  QSizeF(m_image->pictureRect().size()));
    p.drawEllipse(picture.adjusted(-3, -3, 3, 3));
}
