#pragma once

#include "signin/MainUser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// What the account views show of the stored user, apart from the widgets that show it.

// "<label>：<count>", the count in decimal without grouping; absent counts as 0.
QString accountCountLine(const QString &label, std::optional<qint64> count);

// The banner's lines: "点击登录" signed out; else the name (or "昵称"), the invitation line and the
// `subtitle` line with the tokens.
QStringList accountBannerLines(const MainUserPtr &user, const QString &subtitle);

// The user's picture address when its text forms an absolute URL; else the empty address, which
// the avatar shows as its local placeholder without fetching anything.
QUrl accountAvatarAddress(const MainUserPtr &user);

// One piece kind of a tile's confetti burst: a standard shape, or a short text drawn as a piece.
struct ConfettiKind
{
    enum class Shape { circle, triangle, square, slimRectangle, roundedCross, text };
    Shape shape = Shape::circle;
    QString text;

    static ConfettiKind piece(const QString &text) { return {Shape::text, text}; }
    static QList<ConfettiKind> standardShapes();
};

// One tile of the account panel. Equal by caption and value text; the caption is its identity.
struct AccountTileModel
{
    QString name;
    QString iconName;            // a kit symbol; shown instead of `text` when set
    std::optional<QString> text;
    std::optional<QList<ConfettiKind>> confettiTypes;
    std::function<void()> action;

    bool hasConfetti() const { return confettiTypes && !confettiTypes->isEmpty(); }
};
bool operator==(const AccountTileModel &a, const AccountTileModel &b);
size_t qHash(const AccountTileModel &model, size_t seed = 0);

// The panel's tiles for `user`: quota, then `extras` in reverse order, then the invitation link,
// invitations, the two rewards and sign-out. The two actions are the link tile's and sign-out's.
QList<AccountTileModel> accountTileModels(const MainUserPtr &user, const QList<AccountTileModel> &extras,
                                          std::function<void()> copyInviteLink,
                                          std::function<void()> openProfilePage);

// `loginURL` + "/?code=" + the code, percent-encoded so that "&", "#" or a blank cannot break it.
QString accountInviteLink(const QString &loginURL, const QString &code);

// Copies the stored user's invitation link (confirmed by "拷贝成功") and returns it; without a
// user or a code, the toast "暂无邀请码" and nothing copied.
std::optional<QString> copyAccountInviteLink();
