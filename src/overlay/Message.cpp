/*
 * Turns a toast's plain values into what a container asks for, a configuration and a factory for
 * the card, plus a line of text for the log; no widget exists until the factory runs.
 */
#include "overlay/Message.h"

#include "overlay/HUDView.h"

namespace {
QString quotedOrNil(const std::optional<QString> &text)
{
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("nil");
}
} // namespace

ContainerViewConfiguration Message::configuration() const
{
    ContainerViewConfiguration c;
    c.dismissGesture = ContainerViewDismissGesture::tap();
    c.transition = ContainerTransition::fade().combined(ContainerTransition::move(Qt::TopEdge));
    // A loading toast has no timer, so `delay` counts only when `loading` is false.
    c.autoDismiss = loading ? ContainerViewAutoDismiss::disable() : ContainerViewAutoDismiss::seconds(delay);
    return c;
}

AnyContainerView Message::containerView() const
{
    // The factory holds copies of the three values, so it can run after the message itself is
    // gone.
    return {QStringLiteral("Message<Material>"),
            [title = title, subTitle = subTitle, imageInfo = imageInfo](QWidget *parent) -> QWidget * {
                return new HUDView(title, subTitle, imageInfo, parent);
            }};
}

QString Message::description() const
{
    const QString image = imageInfo.image.isNull()
        ? QStringLiteral("nil")
        : QStringLiteral("%1x%2").arg(imageInfo.image.width()).arg(imageInfo.image.height());
    const QString tint = imageInfo.tint ? imageInfo.tint->name(QColor::HexArgb) : QStringLiteral("nil");
    // A single `arg` call fills all nine places in one pass, so a title that contains "%1" is
    // printed unchanged.
    return QStringLiteral("Message<Material>(height: %1, background: %2, title: \"%3\", subTitle: %4, "
                          "textColor: %5, imageInfo: (%6, %7), loading: %8, delay: %9)")
        .arg(QString::number(height), background, title, quotedOrNil(subTitle),
             textColor.isValid() ? textColor.name(QColor::HexArgb) : QStringLiteral("nil"), image, tint,
             loading ? QStringLiteral("true") : QStringLiteral("false"), QString::number(delay));
}
