/*
 * Lays out the logo beside a name above a subtitle, and leaves both texts to refresh(). That
 * method is the callback for the stored user and for the language, because the texts mix user data
 * with translated words; it reads the user afresh on each call.
 */
#include "app/shell/UserBannerPlaceholder.h"

#include "app/shell/AppLogo.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "signin/SettingsKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kLogoSize = 36;
} // namespace

UserBannerPlaceholder::UserBannerPlaceholder(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_logo = new QLabel(this);
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    // The pixel ratio is passed along so that the 36-unit logo stays sharp on a high-density
    // screen.
    m_logo->setPixmap(appMainLogo().pixmap(QSize(kLogoSize, kLogoSize), devicePixelRatioF()));
    row->addWidget(m_logo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new QLabel(this);
    QFont bold = m_name->font();
    bold.setWeight(QFont::DemiBold);
    m_name->setFont(bold);
    m_subtitle = new QLabel(this);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_name);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    SettingsKeys::observe(SettingsKeys::Key::mainUser, this, [this] { refresh(); });
    retranslateOnLanguageChange(this, [this] { refresh(); });
}

QString UserBannerPlaceholder::nameText() const
{
    return m_name->text();
}

void UserBannerPlaceholder::refresh()
{
    const MainUserPtr user = SettingsKeys::mainUser();
    const VelnoriaUser record = user ? user->velnoriaUser() : VelnoriaUser();
    // The user name comes first, then the email, then the app's name. Only an absent value moves
    // on to the next: a user name that is present but empty is shown empty.
    m_name->setText(record.UserName.value_or(record.Email.value_or(localized(QStringLiteral("app_name")))));
    QString subtitle = localized(QStringLiteral("剩余额度"));
    // With 120 tokens the label is followed by " 120"; without a count the label stands alone.
    if (record.Tokens)
        subtitle += QStringLiteral(" %1").arg(*record.Tokens);
    m_subtitle->setText(subtitle);
}
