#pragma once

#include <QImage>
#include <QPainter>

#include <functional>

// A picture made by running a drawing into a fresh, fully transparent bitmap of trunc(width) ×
// trunc(height) pixels. A null image (and the drawing not run) for a width or height below 1,
// not finite, or too large for one bitmap.
QImage drawnImage(double width, double height, const std::function<void(QPainter &)> &drawing);
