/*
 * Turns a widget into a shareable picture with a footer. exportViewImage() renders the widget,
 * croppedWithFooter() trims the plain bands and stacks the footer and QR code below, and the
 * result then passes through JPEG and back. Sizes inside the composition are in picture pixels, so
 * the screen's scale is passed along and multiplied in. A null image is handed on as the sign of
 * failure up to the JPEG step, where the composed picture is the fallback.
 */
#include "UIKit/ViewImageExport.h"

#include "AppBasic/KitResourceBundle.h"
#include "UIKit/DrawnImage.h"
#include "platform/ImageSaver.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QScreen>
#include <QSvgRenderer>

#include <cmath>

namespace {

qreal screenScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Compares each pixel with the first of its own row, so a band whose rows differ from one another,
// such as a vertical gradient, still counts as uniform. The image must have four bytes per pixel
// with colour in the first three, which asBytes() ensures.
bool rowIsUniform(const QImage &image, int y)
{
    const uchar *row = image.constScanLine(y);
    const int w = image.width();
    for (int x = 1; x < w; ++x) {
        const uchar *p = row + 4 * x;
        if (p[0] != row[0] || p[1] != row[1] || p[2] != row[2])
            return false;
    }
    return true;
}

QImage asBytes(const QImage &image) { return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied); }

} // namespace

QPointer<QWidget> &exportHostView()
{
    // QPointer turns null when the widget is destroyed, so a closed screen leaves no dangling
    // pointer here.
    static QPointer<QWidget> host;
    return host;
}

void setExportable(QWidget *view) { exportHostView() = view; }

QString exportFooterText() { return QStringLiteral("分享自 Velnoria Mac 版"); }

int uniformRowsFromTop(const QImage &source)
{
    const QImage image = asBytes(source);
    // The count stops at the image's height, so a picture made only of uniform rows returns its
    // full height.
    int top = 0;
    while (top < image.height() && rowIsUniform(image, top))
        ++top;
    return top;
}

int uniformRowsFromBottom(const QImage &source)
{
    const QImage image = asBytes(source);
    int bottom = 0;
    while (bottom < image.height() && rowIsUniform(image, image.height() - 1 - bottom))
        ++bottom;
    return bottom;
}

QImage footerBanner(const QString &text, const QFont &font, const QColor &textColor, const QColor &background,
                    const QImage &icon, qreal scale)
{
    const QFontMetricsF metrics(font);
    const QSizeF t(metrics.horizontalAdvance(text), metrics.height());
    const qreal iconSide = 30 * scale, pad = 10 * scale;
    // At scale 2, text 200 by 36 gives 20 + 60 + 20 + 200 + 20 = 320 wide and 60 + 40 = 100 high.
    // The icon's space is kept even when the icon is null.
    const qreal width = pad + iconSide + pad + t.width() + pad;
    const qreal height = std::max(iconSide, t.height()) + 2 * pad;
    return drawnImage(width, height, [&](QPainter &p) {
        if (!icon.isNull())
            p.drawImage(QRectF(pad, (height - iconSide) / 2, iconSide, iconSide), icon);
        const QRectF textRect(pad + iconSide + pad, (height - t.height()) / 2, t.width(), t.height());
        if (background.alpha() > 0)
            p.fillRect(textRect, background);
        p.setFont(font);
        p.setPen(textColor);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    });
}

QImage croppedWithFooter(const QImage &source, const QString &text, const QImage &icon, double margin, qreal scale)
{
    if (source.isNull())
        return {};
    const QImage image = asBytes(source);
    const int w = image.width(), h = image.height();
    const int top = uniformRowsFromTop(image);
    const int bottom = uniformRowsFromBottom(image);
    QImage content;
    if (top >= h) {
        // All one colour: nothing to cut around.
        content = image;
    } else {
        const int m = int(std::trunc(margin));
        // With 1000 rows, 200 plain above, 300 below and a margin of 50, this keeps rows 150 to
        // 749. If only 20 are plain above, the rectangle starts at -30 and the intersection cuts
        // it to row 0, leaving the lower margin intact.
        const QRect crop = QRect(0, top - m, w, (h - top - bottom) + int(std::trunc(2 * margin))).intersected(image.rect());
        if (crop.isEmpty())
            return {};
        content = image.copy(crop);
    }
    // The rendered picture carries the screen's ratio; left in place, drawImage() would draw it
    // smaller by that factor and leave a gap above the footer.
    content.setDevicePixelRatio(1.0);

    QFont font = QApplication::font();
    font.setPixelSize(qMax(1, qRound(15 * scale)));
    font.setWeight(QFont::Medium);
    const QImage footer = footerBanner(text, font, Qt::black, Qt::transparent, icon, scale);
    if (footer.isNull())
        return {};

    QSvgRenderer qr(kitResourceBundle().imagePath(QStringLiteral("velnoria_qrcode")));
    const qreal cw = content.width(), ch = content.height(), fh = footer.height();
    return drawnImage(cw, ch + fh, [&](QPainter &p) {
        p.drawImage(QPointF(0, 0), content);
        p.drawImage(QPointF(0, ch), footer);
        // At scale 2 the code is 60 square, 20 from the right and bottom edges. If the SVG cannot
        // be loaded, the picture goes out without it.
        if (qr.isValid())
            qr.render(&p, QRectF(cw - 30 * scale - 10 * scale, ch + fh - 10 * scale - 30 * scale, 30 * scale, 30 * scale));
    });
}

QImage exportViewImage(QWidget *view, const QImage &icon)
{
    if (!view || view->size().isEmpty())
        return {};
    const qreal s = screenScale();
    QImage rendered((QSizeF(view->size()) * s).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before rendering, so the widget paints in its own units: 400 by 300 at scale 2 fills 800
    // by 600 pixels.
    rendered.setDevicePixelRatio(s);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn.
    rendered.fill(Qt::transparent);
    view->render(&rendered, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The margin of 50 is in pixels and does not scale: at scale 2 it covers 25 of the widget's
    // units.
    const QImage composed = croppedWithFooter(rendered, exportFooterText(), icon, 50, s);
    if (composed.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    // JPEG has no alpha channel, so the picture is flattened first. If encoding or decoding fails,
    // the caller still gets the composed picture.
    if (!writer.write(ImageSaver::flattenedOnWhite(composed)))
        return composed;
    QImage decoded = QImage::fromData(bytes, "JPEG");
    return decoded.isNull() ? composed : decoded;
}
