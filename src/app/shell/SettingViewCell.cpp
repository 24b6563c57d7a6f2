/*
 * Lays out every possible part of a settings row once and then shows, hides or fills the parts
 * from the model. The constructor, setModel() and a palette change all end in render(), which can
 * be repeated without harm. The right view is the exception: it is made on demand by the model's
 * closure and kept until setModel() sees a different one. Clicks read the current model, so the
 * connection survives a change of model.
 */
#include "app/shell/SettingViewCell.h"

#include "UIKit/KitStyles.h"
#include "UIKit/RemoteImageView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>

namespace {

constexpr qreal kEmojiSize = 16;
constexpr qreal kTextSize = 17;
constexpr qreal kSubTextSize = 15;
constexpr qreal kPictureRadius = 18;
constexpr int kPictureInset = 6;
constexpr int kRowHeight = 44;

QPixmap iconPixmap(const QIcon &icon, QSize size, const QWidget *widget)
{
    // The size is in logical pixels: on a screen with ratio 2, a 22 × 22 icon is asked for at 44 ×
    // 44 device pixels and stays sharp.
    return icon.pixmap(size, widget->devicePixelRatioF());
}

} // namespace

SettingViewCell::SettingViewCell(const SettingCellModel &model, QWidget *parent)
    : QAbstractButton(parent), m_model(model), m_layout(new QHBoxLayout(this)), m_icon(new QLabel(this)),
      m_picture(new RemoteImageView(this)), m_emoji(new QLabel(this)), m_text(new QLabel(this)),
      m_subText(new QLabel(this)), m_trailing(new QLabel(this))
{
    setObjectName(QStringLiteral("SettingViewCell"));
    setCursor(Qt::PointingHandCursor);
    m_layout->setContentsMargins(12, 0, 12, 0);
    m_icon->setFixedSize(iconSide, iconSide);
    m_icon->setAlignment(Qt::AlignCenter);
    m_picture->setFixedSize(pictureSide, pictureSide);
    m_picture->setPlaceholderSymbol(QStringLiteral("person.circle"));
    m_picture->setCornerRadius(kPictureRadius);
    m_emoji->setFixedSize(iconSide, iconSide);
    m_emoji->setAlignment(Qt::AlignCenter);
    m_emoji->setFont(roundedSystemFont(kEmojiSize));
    m_text->setFont(roundedSystemFont(kTextSize));
    m_subText->setFont(roundedSystemFont(kSubTextSize));
    m_trailing->setAlignment(Qt::AlignCenter);
    // The order of this list is the order on screen, from the left; the stretch after it pushes
    // the remaining parts to the right edge.
    for (QWidget *part : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_picture),
                          static_cast<QWidget *>(m_emoji), static_cast<QWidget *>(m_text)})
        m_layout->addWidget(part, 0, Qt::AlignVCenter);
    m_layout->setAlignment(m_picture, Qt::AlignVCenter);
    m_layout->addStretch(1);
    m_layout->addWidget(m_subText, 0, Qt::AlignVCenter);
    // The right view goes here, before the trailing icon.
    m_layout->addWidget(m_trailing, 0, Qt::AlignVCenter);
    // The action and its function are tested separately, since an action can be present with an
    // empty closure, and calling that would throw.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_model.action && m_model.action->closure)
            m_model.action->closure();
    });
    render();
}

void SettingViewCell::setModel(const SettingCellModel &model)
{
    // Compared before m_model is overwritten, as the old right view is needed for the test.
    const bool newRightView = model.rightView != m_model.rightView;
    m_model = model;
    if (newRightView && m_rightView) {
        // deleteLater() leaves the widget alive until the event loop runs, so it is hidden at
        // once. Clearing the pointer lets render() make the successor, or none if the new model
        // has no right view.
        m_rightView->hide();
        m_rightView->deleteLater(); // it may be the one that asked for this change
        m_rightView = nullptr;
    }
    render();
}

void SettingViewCell::render()
{
    m_icon->setVisible(m_model.icon.has_value());
    if (m_model.icon)
        m_icon->setPixmap(iconPixmap(*m_model.icon, QSize(iconSide, iconSide), this));

    // An address that does not parse shows nothing at all, not even the placeholder.
    const QUrl pictureURL = m_model.iconURL ? QUrl(*m_model.iconURL, QUrl::StrictMode) : QUrl();
    // A relative text such as "avatar.png" can parse as a valid URL, so a scheme is required as
    // well.
    const bool picture = pictureURL.isValid() && !pictureURL.scheme().isEmpty();
    m_picture->setVisible(picture);
    // With a picture the row needs 6 + 36 + 6 = 48 pixels; without one the insets are 0 and
    // sizeHint() supplies the minimum of 44.
    m_layout->setContentsMargins(12, picture ? kPictureInset : 0, 12, picture ? kPictureInset : 0);
    // render() also runs for palette and text changes; the comparison avoids setting the same
    // address again.
    if (picture && m_picture->url() != pictureURL)
        m_picture->setUrl(pictureURL);

    m_emoji->setVisible(m_model.emoji.has_value());
    m_emoji->setText(m_model.emoji.value_or(QString()));
    m_text->setText(m_model.text);
    m_subText->setVisible(m_model.subText.has_value());
    m_subText->setText(m_model.subText.value_or(QString()));

    // An existing right view is kept as it is. If the closure returned null, the pointer stays
    // null and the next render() asks again.
    if (!m_rightView && m_model.rightView && m_model.rightView->closure) {
        m_rightView = m_model.rightView->closure(this);
        // Looking up the trailing label's index keeps the right view directly before it: the label
        // sits at 6 after four parts, the stretch and the sub-text, so the view takes 6 and the
        // label moves to 7.
        if (m_rightView)
            m_layout->insertWidget(m_layout->indexOf(m_trailing), m_rightView, 0, Qt::AlignVCenter);
    }

    const std::optional<SettingCellModel::Trailing> trailing = m_model.trailingIcon();
    m_trailing->setVisible(trailing.has_value());
    if (trailing) {
        // The size changes with the kind of icon, 17 × 17 or 6 × 10, so it is set on each render.
        m_trailing->setFixedSize(trailing->size);
        m_trailing->setPixmap(iconPixmap(trailing->icon, trailing->size, this));
    }
    setToolTip(m_model.text);
    update();
}

QSize SettingViewCell::sizeHint() const
{
    // Raises only the height to at least 44; the width of 0 leaves the layout's own width in
    // force.
    return m_layout->sizeHint().expandedTo(QSize(0, kRowHeight));
}

void SettingViewCell::paintEvent(QPaintEvent *)
{
    // Flat: only a hint of the press, for a row that does something.
    if (!m_model.action || !isDown())
        return;
    QPainter p(this);
    QColor pressed = palette().color(QPalette::Highlight);
    // The highlight colour is mostly transparent, so the fill tints the row without hiding what
    // lies beneath.
    pressed.setAlphaF(0.12);
    p.fillRect(rect(), pressed);
}

void SettingViewCell::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The icons are drawn in the palette's colours: draw them again for a new scheme.
    if (event->type() == QEvent::PaletteChange)
        render();
}
