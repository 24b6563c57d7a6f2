/*
 * Turns a task's status into a colour, a title and a symbol, and shows them in two widgets. The
 * tag paints its own rounded background and fills two labels, going through refresh for a new
 * status as well as a new language. The bar paints nothing here: it translates the status into the
 * arguments of its base class.
 */
#include "app/emoji/EmojiStateViews.h"

#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "language/Localized.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSizePolicy>

namespace {

void fillRow(QLabel *icon, QLabel *title, EmojiTaskStatus status, int pointSize)
{
    const int side = QFontMetrics(title->font()).height();
    icon->setPixmap(kitIcon(symbolName(status), Qt::white).pixmap(QSize(side, side)));
    title->setText(emojiStateTitle(status));
    QFont font = title->font();
    font.setPointSize(pointSize);
    title->setFont(font);
}

// Also turns the title white through WindowText, the palette role a QLabel draws its text with.
QHBoxLayout *rowLayout(QWidget *owner, QLabel *icon, QLabel *title, const QMargins &margins)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(3);
    layout->addWidget(icon);
    layout->addWidget(title);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    return layout;
}

} // namespace

QColor emojiStateColor(EmojiTaskStatus status)
{
    switch (status) {
    case EmojiTaskStatus::processing:
        return Color::appGray180();
    case EmojiTaskStatus::InQueue:
        return Color::appOrange();
    case EmojiTaskStatus::RemovingBKG:
        return Color::appSkyBlue();
    case EmojiTaskStatus::Done:
        return Color::appGreen();
    case EmojiTaskStatus::Failed:
        return Color::appRed();
    }
    // Reached only by a value outside the listed states; it gets the same grey as processing.
    return Color::appGray180();
}

QString emojiStateTitle(EmojiTaskStatus status)
{
    return localized(titleKey(status));
}

EmojiStateTag::EmojiStateTag(EmojiTaskStatus status, int pointSize, QWidget *parent)
    : QWidget(parent), m_status(status), m_icon(new QLabel(this)), m_title(new QLabel(this)), m_pointSize(pointSize)
{
    setObjectName(QStringLiteral("emojiStateTag"));
    rowLayout(this, m_icon, m_title, QMargins(5, 3, 5, 3));
    // Maximum keeps the tag from growing past its content when a layout has width to spare.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    refresh();
}

void EmojiStateTag::setStatus(EmojiTaskStatus status)
{
    m_status = status;
    refresh();
}

QString EmojiStateTag::text() const
{
    return m_title->text();
}

void EmojiStateTag::refresh()
{
    fillRow(m_icon, m_title, m_status, m_pointSize);
    update();
}

// A parent paints before its children, so the icon and title labels land on top of this
// background.
void EmojiStateTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(emojiStateColor(m_status));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

void EmojiStateTag::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The title was translated when it was set, so a language change has to fetch it again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

EmojiStatusFluidGradientBar::EmojiStatusFluidGradientBar(EmojiTaskStatus status, QWidget *parent)
    : FluidStatusBar(parent), m_status(status)
{
    setObjectName(QStringLiteral("emojiStatusBar"));
    // Storing m_status alone shows nothing; this call hands the state to the base class.
    setStatus(status);
}

void EmojiStatusFluidGradientBar::setStatus(EmojiTaskStatus status)
{
    m_status = status;
    // Takes the title's key, not its translated text. Done alone sets the first flag and
    // processing alone the second, so the other states pass false for both.
    setState(::symbolName(status), titleKey(status), status == EmojiTaskStatus::Done,
             status == EmojiTaskStatus::processing);
}
