/*
 * Makes the account row a single button: a banner widget in its layout supplies the content, while
 * the button takes the input and paints the hover, press and focus looks around it. Mouse and
 * keyboard both end in the clicked signal, whose handler opens the profile when there is a main
 * user and the login otherwise. The texts are set at construction and again whenever the language
 * changes.
 */
#include "AppAccountLogin/AccountBannerButton.h"

#include "AppAccountLogin/LoginSheets.h"
#include "AppAccountLogin/ModuleBundle.h"
#include "app/shell/UserBannerPlaceholder.h"
#include "language/LanguageSettings.h"
#include "signin/SettingsKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
constexpr int kPadding = 6;
constexpr qreal kRadius = 8;
} // namespace

AccountBannerButton::AccountBannerButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("AccountBannerButton"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints the button when the pointer enters or leaves; the underMouse() test in paintEvent()
    // relies on that.
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_banner = new UserBannerPlaceholder(this);
    // The whole row takes the press.
    m_banner->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_banner);
    connect(this, &QAbstractButton::clicked, this, [] {
        // Looked up at each click, so signing in or out needs no update of the button.
        if (SettingsKeys::mainUser())
            showProfile(true);
        else
            showLogin(true);
    });
    retranslateUi();
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

QSize AccountBannerButton::sizeHint() const
{
    return layout()->sizeHint();
}

void AccountBannerButton::retranslateUi()
{
    setToolTip(accountLocalized(QStringLiteral("个人资料")));
    setAccessibleName(accountLocalized(QStringLiteral("个人资料")));
}

void AccountBannerButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(isDown() ? 0.25 : 0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void AccountBannerButton::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton does not click on these keys by itself. Going through click() keeps them on
    // the same path as the mouse.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
