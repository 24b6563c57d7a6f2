#include "AppAccountLogin/UserBanner.h"

#include "AppAccountLogin/AccountAvatar.h"
#include "AppAccountLogin/AccountFigures.h"
#include "AppAccountLogin/AccountPanel.h"
#include "AppAccountLogin/LoginSheets.h"
#include "AppAccountLogin/ModuleBundle.h"
#include "AppBasic/RasterBands.h"
#include "UIKit/Color.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "overlay/SheetHost.h"
#include "signin/AppEnviroment.h"
#include "signin/SettingsKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

namespace {

QLabel *whiteLabel(int pointSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    // White on the card in either scheme and state. A palette of its own keeps the colour through
    // scheme changes, and unlike a style sheet costs no polish of its own on the way to a frame.
    // The role is named, as labels inside a button take the button's text colour otherwise.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

UserBanner::UserBanner(const QIcon &logo, QString subtitleKey, QWidget *parent)
    : QAbstractButton(parent), m_logo(logo), m_subtitleKey(std::move(subtitleKey))
{
    setObjectName(QStringLiteral("UserBanner"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_stack = new QStackedLayout(this);
    m_signIn = whiteLabel(20, QFont::Medium, this);
    m_signIn->setContentsMargins(12, 12, 12, 12);
    auto *signedInPage = new QWidget(this);
    signedInPage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(signedInPage);
    row->setContentsMargins(6, 6, 10, 6);
    m_avatar = new AccountAvatar(40, false, logo, signedInPage);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_name = whiteLabel(20, QFont::Bold, signedInPage);
    m_name->setMinimumWidth(0);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_invitations = whiteLabel(16, QFont::Normal, signedInPage);
    m_tokens = whiteLabel(16, QFont::Normal, signedInPage);
    column->addWidget(m_name);
    column->addWidget(m_invitations);
    column->addWidget(m_tokens);
    row->addLayout(column, 1);
    m_stack->addWidget(m_signIn);
    m_stack->addWidget(signedInPage);

    connect(this, &QAbstractButton::clicked, this, [this] { showAccountSheet(true, m_logo); });
    SettingsKeys::observe(SettingsKeys::Key::mainUser, this, [this] { refresh(); });
    retranslateOnLanguageChange(this, [this] { refresh(); }); // runs it now too
}

void UserBanner::refresh()
{
    const MainUserPtr user = SettingsKeys::mainUser();
    const QStringList texts = accountBannerLines(user, localized(m_subtitleKey));
    if (!user) {
        m_signIn->setText(texts.value(0));
        m_stack->setCurrentIndex(0);
    } else {
        m_avatar->setAddress(accountAvatarAddress(user));
        m_fullName = texts.value(0);
        elideName();
        m_invitations->setText(texts.value(1));
        m_tokens->setText(texts.value(2));
        m_stack->setCurrentIndex(1);
    }
    setAccessibleName(texts.join(QLatin1Char('\n')));
    setToolTip(user ? accountLocalized(QStringLiteral("个人资料")) : QString());
    updateGeometry();
}

QStringList UserBanner::lines() const
{
    if (m_stack->currentIndex() == 0)
        return {m_signIn->text()};
    return {m_fullName, m_invitations->text(), m_tokens->text()};
}

void UserBanner::elideName()
{
    // A long name ends in "…" rather than running past the card; the tooltip has it whole.
    const int room = qMax(0, width() - m_name->geometry().left() - 10);
    m_name->setText(m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, room));
    m_name->setToolTip(m_fullName);
}

void UserBanner::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    elideName();
}

QSize UserBanner::sizeHint() const
{
    return QSize(200, qMax(m_stack->currentWidget()->sizeHint().height(), 60));
}

void UserBanner::paintEvent(QPaintEvent *)
{
    // The card is drawn once per size, colours and press, and copied: under its round clip, the
    // gradient and the watermark would go to Qt's pool at every repaint (see RasterBands.h).
    const qreal scale = isDown() ? 0.96 : 1.0;
    const QColor from = Color::appSlate(), to = Color::appDeepTeal();
    const QString key = QStringLiteral("user banner %1 %2 %3 %4")
                            .arg(from.name(QColor::HexArgb), to.name(QColor::HexArgb))
                            .arg(m_logo.cacheKey())
                            .arg(scale);
    const auto inCard = [this, scale](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 10, 10);
        return card;
    };
    QPainter p(this);
    RasterBands::drawPicture(p, key, size(), devicePixelRatioF(), [&](QPainter &q) {
        const QPainterPath card = inCard(q);
        q.setClipPath(card);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        q.fillPath(card, gradient);
        // The watermark, partly past the top-trailing edge.
        q.setOpacity(0.3);
        m_logo.paint(&q, QRect(width() - 120 + 20, -30, 120, 120));
    });
    if (hasFocus()) {
        const QPainterPath card = inCard(p);
        p.setPen(QPen(Color::appThemeColor(), 2));
        p.drawPath(card);
    }
}

void UserBanner::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QWidget *currentUserSheetContent(const QIcon &logo)
{
    if (SettingsKeys::mainUser())
        return new AccountPanel({}, logo);
    return makeAccountWebPage(QUrl(loginPageURL(), QUrl::StrictMode), AppEnviroment::AvaliableSchemes(),
                              [] { AppHUDGlobalKeys::shared().dismissSheet(); });
}

void showAccountSheet(bool show, const QIcon &logo)
{
    AppHUDGlobalKeys &keys = AppHUDGlobalKeys::shared();
    if (!show) {
        keys.setShowSheetModel(std::make_shared<ShowSheetModel>(false));
        return;
    }
    // Signed out it is the login sheet itself, built the way every login sheet is.
    if (!SettingsKeys::mainUser()) {
        showLogin(true);
        return;
    }
    keys.presentSheet([logo] { return currentUserSheetContent(logo); });
}
