/*
 * Holds a toast's look and state as values for views to read. The model settles a missing
 * dismissal time once, at construction, and the setters defined here report their changes through
 * changed(). It only stores the time and the dismiss action: it runs no timer and never calls the
 * action.
 */
#include "overlay/AppToast.h"

#include "language/Localized.h"

namespace {
QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

AppToastViewStyle::AppToastViewStyle(const std::optional<QString> &text, std::optional<bool> isLoading,
                                     const QImage &image)
    : text(text ? std::optional<QString>(localized(*text)) : std::nullopt), isLoading(isLoading), image(image)
{
}

QString AppToastViewStyle::id() const
{
    // An unset loading flag reads as false here, though operator== tells the two apart; the image
    // plays no part.
    return text.value_or(QString()) + flag(isLoading.value_or(false));
}

QString AppToastViewStyle::description() const
{
    return QStringLiteral("AppToastViewStyle(text: %1, isLoading: %2, image: %3)")
        .arg(text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("nil"),
             isLoading ? flag(*isLoading) : QStringLiteral("nil"),
             image.isNull() ? QStringLiteral("nil") : QString::number(image.cacheKey()));
}

bool AppToastViewStyle::operator==(const AppToastViewStyle &other) const
{
    return text == other.text && isLoading == other.isLoading && image.cacheKey() == other.image.cacheKey();
}

// m_style must stay declared before m_dismissAfter: the default reads the loading flag from the
// member, since the parameter has been moved from by then.
AppToastModel::AppToastModel(bool presented, AppToastViewStyle style, std::optional<double> dismissAfter,
                             bool isUserInteractionEnabled, std::function<void()> onDismiss, QObject *parent)
    : QObject(parent), m_presented(presented), m_style(std::move(style)),
      m_dismissAfter(dismissAfter ? dismissAfter
                                  : (m_style.isLoading.value_or(false) ? std::nullopt : std::optional(2.0))),
      m_isUserInteractionEnabled(isUserInteractionEnabled), m_onDismiss(std::move(onDismiss))
{
}

void AppToastModel::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    emit changed();
}

void AppToastModel::setStyle(const AppToastViewStyle &style)
{
    // The dismissal time is left as it was, even when the loading flag changes; call
    // setDismissAfter to alter it.
    m_style = style;
    emit changed();
}

void AppToastModel::setDismissAfter(std::optional<double> seconds)
{
    m_dismissAfter = seconds;
    emit changed();
}

void AppToastModel::setUserInteractionEnabled(bool enabled)
{
    if (enabled == m_isUserInteractionEnabled)
        return;
    m_isUserInteractionEnabled = enabled;
    emit changed();
}

QString AppToastModel::id() const
{
    // A whole number still reads with its decimal point, as "2.0".
    const double after = m_dismissAfter.value_or(0.0);
    QString number = QString::number(after, 'g', 16);
    // The 'g' format drops a trailing ".0": 2.0 comes out as "2" and is mended, while 0.5 and
    // 1e+20 stay as they are.
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    return flag(m_presented) + m_style.description() + number + flag(m_isUserInteractionEnabled);
}

bool AppToastModel::sameAs(const AppToastModel &other) const
{
    // The dismiss action is left out, as std::function values cannot be compared.
    return m_presented == other.m_presented && m_style == other.m_style && m_dismissAfter == other.m_dismissAfter
        && m_isUserInteractionEnabled == other.m_isUserInteractionEnabled;
}
