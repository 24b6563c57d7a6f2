#pragma once

#include "overlay/ContainerConfiguration.h"
#include "overlay/IdentifiableContainerView.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// An icon and its tint (green when none is given). A QImage, so a message can be built on any thread.
struct HUDImageInfo
{
    QImage image;
    std::optional<QColor> tint;
};

// One toast: at once the view a container shows (a HUDView) and that view's own configuration
// (tap to dismiss, fade with a move from the top edge, gone after `delay` unless loading).
struct Message
{
    double height = 50;
    QString background = QStringLiteral("regular"); // the material asked for; the card paints its own
    QString title;
    std::optional<QString> subTitle;
    QColor textColor;
    HUDImageInfo imageInfo;
    bool loading = false;
    double delay = 2.5;

    ContainerViewConfiguration configuration() const;
    AnyContainerView containerView() const;
    // Type and fields with their values, for the "HUD:" line.
    QString description() const;
};
