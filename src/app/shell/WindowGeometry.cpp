/*
 * Computes window sizes in pure functions of scale and available area; the QScreen overloads only
 * gather those inputs and pass them on.
 */
#include "app/shell/WindowGeometry.h"

#include <QScreen>

#include <cmath>

namespace WindowGeometry {

namespace {

QSize bounded(QSize size, const QSize &available)
{
    // Without a usable area the size stays unbounded; bounding to an empty one would shrink the
    // window to nothing.
    if (available.isValid() && !available.isEmpty())
        size = size.boundedTo(available);
    return size;
}

QSize availableSize(const QScreen *screen)
{
    return screen ? screen->availableGeometry().size() : QSize();
}

} // namespace

QSize minimumSize(std::optional<qreal> scale, const QSize &available)
{
    // A missing, zero or negative scale counts as 1.0, which also avoids dividing by zero. Scale 2
    // gives 800×350.
    const qreal s = scale && *scale > 0 ? *scale : 1.0;
    const QSize scaled(int(std::lround(designMinimum.width() / s)), int(std::lround(designMinimum.height() / s)));
    return bounded(scaled, available);
}

QSize initialSize(const QSize &minimum, const QSize &available)
{
    // The area is applied last and so wins over the minimum.
    return bounded(defaultSize.expandedTo(minimum), available);
}

QSize minimumSize(const QScreen *screen)
{
    return minimumSize(screen ? std::optional<qreal>(screen->devicePixelRatio()) : std::nullopt, availableSize(screen));
}

QSize initialSize(const QScreen *screen)
{
    return initialSize(minimumSize(screen), availableSize(screen));
}

} // namespace WindowGeometry
