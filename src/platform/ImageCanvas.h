#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

// A rounded rectangle path, its corner radius held between 0 and half the shorter side.
QPainterPath roundedRectPath(const QRectF &rect, qreal radius);

// The picture on a transparent canvas of exactly `pixels`: fitted whole (letterboxed) or, with
// Qt::KeepAspectRatioByExpanding, filling it (centre cropped), the picture's corners rounded by
// `radiusPixels` (a fitted picture's own corners, inside its bars).
// The canvas's device pixel ratio is 1; callers set theirs.
QImage imageOnCanvas(const QImage &image, QSize pixels, Qt::AspectRatioMode mode, qreal radiusPixels);
