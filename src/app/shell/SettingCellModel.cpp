/*
 * Decides a row's trailing icon and defines when two rows are the same. Equality and hash cover
 * the same eight fields, so equal rows hash equally; a field added to one must be added to the
 * other.
 */
#include "app/shell/SettingCellModel.h"

#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"

namespace {

bool sameIcon(const std::optional<QIcon> &a, const std::optional<QIcon> &b)
{
    if (!a || !b)
        return !a && !b;
    // Copies of one QIcon share a cache key, but two icons loaded separately from the same picture
    // differ.
    return a->cacheKey() == b->cacheKey();
}

// A presence marker, then the value when there is one.
template <class T, class Hash>
size_t hashOptional(size_t seed, const std::optional<T> &value, Hash hash)
{
    // The marker keeps an absent value distinct from a present one: absent mixes in false and
    // stops, present mixes in true and then the value's hash.
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, hash(*value)) : seed;
}

} // namespace

std::optional<SettingCellModel::Trailing> SettingCellModel::trailingIcon() const
{
    // Without an action even a set rightIcon is ignored.
    if (!action)
        return std::nullopt;
    if (rightIcon)
        return Trailing{*rightIcon, rightIconSize, false};
    // The last member, true here, tells callers that this is the default chevron and not the row's
    // own icon.
    return Trailing{kitIcon(QStringLiteral("chevron.right"), Color::appGray180()), chevronSize, true};
}

bool operator==(const SettingCellModel &a, const SettingCellModel &b)
{
    return a.emoji == b.emoji && sameIcon(a.icon, b.icon) && a.iconURL == b.iconURL && a.text == b.text
        && a.subText == b.subText && sameIcon(a.rightIcon, b.rightIcon) && a.rightView == b.rightView
        && a.action == b.action;
}

size_t qHash(const SettingCellModel &row, size_t seed)
{
    const auto text = [](const QString &s) { return qHash(s); };
    const auto icon = [](const QIcon &i) { return qHash(i.cacheKey()); };
    const auto closure = [](const auto &c) { return qHash(c); };
    seed = hashOptional(seed, row.emoji, text);
    seed = hashOptional(seed, row.icon, icon);
    seed = hashOptional(seed, row.iconURL, text);
    seed = qHashMulti(seed, row.text);
    seed = hashOptional(seed, row.subText, text);
    seed = hashOptional(seed, row.rightIcon, icon);
    seed = hashOptional(seed, row.rightView, closure);
    return hashOptional(seed, row.action, closure);
}
