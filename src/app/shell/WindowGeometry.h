#pragma once

#include <QSize>

#include <optional>

class QScreen;

// The window's sizes as functions of the screen, so they can be tested as tables.
namespace WindowGeometry {

inline constexpr QSize defaultSize{1200, 1000};
inline constexpr QSize designMinimum{1600, 700}; // in pixels of a 1× screen

// designMinimum divided by the screen's scale factor (1.0 without a screen), never larger than
// the screen's available area: a 1600-pixel minimum would not fit a 1366-pixel screen.
QSize minimumSize(std::optional<qreal> scale, const QSize &available);

// The size a new window opens at: the default, at least the minimum, at most the available area.
QSize initialSize(const QSize &minimum, const QSize &available);

// The two for a screen (none: no screen at all).
QSize minimumSize(const QScreen *screen);
QSize initialSize(const QScreen *screen);

} // namespace WindowGeometry
