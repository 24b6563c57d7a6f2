#pragma once

#include <QImage>
#include <QSize>

// The face-swap screens' own two pictures, drawn here rather than shipped as files: the
// "wall-clock" beside a task's time and the "success_stamp" of a finished task. Each is made once
// per size and pixel ratio and kept.
namespace TaskArtwork {

QImage wallClock(QSize points, qreal devicePixelRatio);
QImage successStamp(QSize points, qreal devicePixelRatio);

// The stamp's own size before the card (1.2) or the detail page (2.2) scales it.
constexpr int stampSide = 56;

} // namespace TaskArtwork
