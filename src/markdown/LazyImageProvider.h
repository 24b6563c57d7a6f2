#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
struct MarkdownPalette;

// How a picture of the document is shown: a 4:3 frame filled by the picture, or while it is not
// there (and after a failed load) a grey placeholder with a spinner.
struct LazyImageProvider
{
    bool isLoadingImage = false;
    double aspectRatio = 4.0 / 3.0;
    QSizeF idealSize{200, 100};
    std::optional<QString> failerror;

    static constexpr qreal cornerRadius = 10;

    // The frame: the aspect ratio grown until it covers the ideal size.
    QSizeF frameSize() const;

    // Paints the view for one picture into `frame`. A null `image` paints the placeholder;
    // `opacity` fades the picture in; `spinnerTurn` (0…1) turns the spinner.
    void paint(QPainter *painter, const QRectF &frame, const QImage &image, qreal opacity, qreal spinnerTurn,
               const MarkdownPalette &palette) const;

    // The text of the failure label, when a failure is set.
    QString failureText() const;
};

// A spinner of twelve spokes centred in `box`, the brightest at `turn`.
void paintSpinner(QPainter *painter, const QRectF &box, qreal turn, const QColor &colour);
