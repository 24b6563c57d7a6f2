/*
 * Turns the stored user into what the account views show: banner lines, picture address and tile
 * models, plus the invitation link. Except for copyAccountInviteLink, the functions get their data
 * from the caller and keep no state, so a view can simply call them again after a change. A
 * missing user or field ends as a placeholder text, a 0 or an empty address. copyAccountInviteLink
 * reads the stored user itself and then acts, filling the clipboard or showing a toast.
 */
#include "AppAccountLogin/AccountFigures.h"

#include "AppAccountLogin/ModuleBundle.h"
#include "AppBasic/PasteBoard.h"
#include "overlay/ContainerManager.h"
#include "signin/Config.h"
#include "signin/SettingsKeys.h"

#include <QHashFunctions>

namespace {

QString countText(std::optional<qint64> count)
{
    return QString::number(count.value_or(0));
}

} // namespace

QString accountCountLine(const QString &label, std::optional<qint64> count)
{
    return label + QStringLiteral("：") + countText(count);
}

QStringList accountBannerLines(const MainUserPtr &user, const QString &subtitle)
{
    if (!user)
        return {accountLocalized(QStringLiteral("点击登录"))};
    const VelnoriaUser record = user->velnoriaUser();
    return {record.UserName.value_or(accountLocalized(QStringLiteral("昵称"))),
            accountCountLine(accountLocalized(QStringLiteral("邀请人数")), record.Invitations),
            accountCountLine(subtitle, record.Tokens)};
}

QUrl accountAvatarAddress(const MainUserPtr &user)
{
    if (!user)
        return {};
    const std::optional<QString> text = user->velnoriaUser().Avatar;
    if (!text || text->isEmpty() || text->contains(QLatin1Char(' ')))
        return {};
    const QUrl url(*text, QUrl::StrictMode);
    // A relative text such as "img/a.png" parses as a valid QUrl but has no scheme, so it gives
    // the empty address too.
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

QList<ConfettiKind> ConfettiKind::standardShapes()
{
    return {{Shape::circle, {}}, {Shape::triangle, {}}, {Shape::square, {}}, {Shape::slimRectangle, {}},
            {Shape::roundedCross, {}}};
}

// Icon, confetti and action stay out of the comparison; a std::function cannot be compared in any
// case. qHash below must read the same two fields.
bool operator==(const AccountTileModel &a, const AccountTileModel &b)
{
    return a.name == b.name && a.text == b.text;
}

size_t qHash(const AccountTileModel &model, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, model.name);
    // Absent and empty text compare unequal, so the presence flag is mixed in before the text
    // itself.
    seed = combine(seed, model.text ? 1 : 0);
    return model.text ? combine(seed, *model.text) : seed;
}

QList<AccountTileModel> accountTileModels(const MainUserPtr &user, const QList<AccountTileModel> &extras,
                                          std::function<void()> copyInviteLink,
                                          std::function<void()> openProfilePage)
{
    // Without a user a default record stands in, so the same list of tiles is built signed in or
    // out.
    const VelnoriaUser record = user ? user->velnoriaUser() : VelnoriaUser();
    const auto number = [](std::optional<qint64> value) { return std::optional<QString>(countText(value)); };
    QList<AccountTileModel> tiles{
        {accountLocalized(QStringLiteral("邀请链接")), {}, record.code, ConfettiKind::standardShapes(),
         std::move(copyInviteLink)},
        {accountLocalized(QStringLiteral("邀请人数")), {}, number(record.Invitations), {}, {}},
        {accountLocalized(QStringLiteral("邀请奖励")), {}, number(record.inviteReward), {}, {}},
        {accountLocalized(QStringLiteral("返现奖励")), {}, number(record.payReward), {}, {}},
        {accountLocalized(QStringLiteral("退出登录")), QStringLiteral("door.right.hand.open"), {}, {},
         std::move(openProfilePage)},
    };
    // Prepending one at a time reverses the extras: A, B comes out as B, A ahead of the link tile.
    for (const AccountTileModel &extra : extras)
        tiles.prepend(extra);
    const QList<ConfettiKind> notes{ConfettiKind::piece(QStringLiteral("💵")), ConfettiKind::piece(QStringLiteral("💶")),
                                    ConfettiKind::piece(QStringLiteral("💷")), ConfettiKind::piece(QStringLiteral("💴"))};
    // Prepended after the extras so that the quota leads: quota, B, A, link and the rest.
    tiles.prepend({accountLocalized(QStringLiteral("可用额度")), {}, number(record.Tokens), notes, {}});
    return tiles;
}

QString accountInviteLink(const QString &loginURL, const QString &code)
{
    // Percent-encoded text is plain ASCII, so fromLatin1 loses nothing; the code "a&b" becomes
    // "a%26b".
    return loginURL + QStringLiteral("/?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

std::optional<QString> copyAccountInviteLink()
{
    const MainUserPtr user = SettingsKeys::mainUser();
    const std::optional<QString> code = user ? user->velnoriaUser().code : std::nullopt;
    if (!code) {
        ContainerManager::showHUD(accountLocalized(QStringLiteral("暂无邀请码")));
        return std::nullopt;
    }
    const QString link = accountInviteLink(Config::loginURL(), *code);
    PasteBoard::copy(link);
    return link;
}
