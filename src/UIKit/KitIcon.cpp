/*
 * Turns bundled symbols and SVG files into icons and images, keeping what is costly to make. For a
 * symbol, the name leads through the file table to SVG text, which is tinted, parsed and rendered
 * at device pixels. Icons go through CachedIconEngine, which looks in Qt's pixmap cache and asks
 * its subclass for a key and a rendering on a miss. kitIconImage skips the icon engines and keeps
 * its own images behind a mutex. Picture icons share a parsed renderer among their copies and are
 * not tinted.
 */
#include "UIKit/KitIcon.h"

#include "AppBasic/Guarded.h"
#include "AppBasic/RasterBands.h"

#include <QCache>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// From this height in device pixels up, a symbol is drawn in the engine's pool (see RasterBands.h).
constexpr int kPooledRows = 48;

// Symbol name → bundled file (under :/icons/).
const QHash<QString, QString> &symbolFiles()
{
    // A name works when it has a row here and the file is in the resources: "trash" reads
    // :/icons/trash-2.svg. A name without a row yields an empty file name, which svgSource turns
    // into empty data.
    static const QHash<QString, QString> table = {
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("rotate-ccw")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh-cw")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        {QStringLiteral("chevron.right.2"), QStringLiteral("chevrons-right")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("plus.circle"), QStringLiteral("circle-plus")},
        {QStringLiteral("minus.circle"), QStringLiteral("circle-minus")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("share")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("download")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("circle-check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("fill-circle-check")},
        {QStringLiteral("xmark"), QStringLiteral("x")},
        {QStringLiteral("xmark.circle"), QStringLiteral("circle-x")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("fill-circle-x")},
        {QStringLiteral("circle"), QStringLiteral("circle")},
        {QStringLiteral("circle.fill"), QStringLiteral("fill-circle")},
        {QStringLiteral("square"), QStringLiteral("square")},
        {QStringLiteral("square.fill"), QStringLiteral("fill-square")},
        {QStringLiteral("sun.min"), QStringLiteral("sun")},
        {QStringLiteral("sun.min.fill"), QStringLiteral("fill-sun")},
        {QStringLiteral("moon"), QStringLiteral("moon")},
        {QStringLiteral("moon.fill"), QStringLiteral("fill-moon")},
        {QStringLiteral("questionmark"), QStringLiteral("question-mark")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("circle-question-mark")},
        {QStringLiteral("questionmark.app.dashed"), QStringLiteral("square-dashed-question")},
        {QStringLiteral("tray.2.fill"), QStringLiteral("inbox")},
        {QStringLiteral("sparkles.rectangle.stack.fill"), QStringLiteral("gallery-vertical-end")},
        {QStringLiteral("sparkles"), QStringLiteral("sparkles")},
        {QStringLiteral("sparkle"), QStringLiteral("sparkle")},
        {QStringLiteral("hands.sparkles.fill"), QStringLiteral("hand-heart")},
        {QStringLiteral("bubbles.and.sparkles.fill"), QStringLiteral("bubbles")},
        {QStringLiteral("figure.stand.line.dotted.figure.stand"), QStringLiteral("users")},
        {QStringLiteral("person"), QStringLiteral("user")},
        {QStringLiteral("person.circle"), QStringLiteral("circle-user-round")},
        {QStringLiteral("pencil.line"), QStringLiteral("pencil-line")},
        {QStringLiteral("door.right.hand.open"), QStringLiteral("door-open")},
        {QStringLiteral("hourglass"), QStringLiteral("hourglass")},
        {QStringLiteral("eraser"), QStringLiteral("eraser")},
        {QStringLiteral("trash"), QStringLiteral("trash-2")},
        {QStringLiteral("photo"), QStringLiteral("image")},
        {QStringLiteral("error-404"), QStringLiteral("error-404")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("images")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("copy")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("external-link")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
        {QStringLiteral("ellipsis"), QStringLiteral("ellipsis")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("triangle-alert")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("circle-arrow-down")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("heart"), QStringLiteral("heart")},
        {QStringLiteral("star"), QStringLiteral("star")},
        {QStringLiteral("envelope"), QStringLiteral("mail")},
        {QStringLiteral("lock"), QStringLiteral("lock")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("wand-sparkles")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("log-out")},
        {QStringLiteral("arrowtriangle.down.fill"), QStringLiteral("arrowtriangle-down-fill")},
    };
    return table;
}

// The SVG text of a symbol, read once.
QByteArray svgSource(const QString &symbolName)
{
    static Guarded<QHash<QString, QByteArray>> cache;
    return cache.with([&symbolName](QHash<QString, QByteArray> &read) {
        if (auto it = read.constFind(symbolName); it != read.constEnd())
            return *it;
        QByteArray data;
        const QString file = symbolFiles().value(symbolName);
        if (!file.isEmpty()) {
            QFile f(QStringLiteral(":/icons/%1.svg").arg(file));
            if (f.open(QIODevice::ReadOnly))
                data = f.readAll();
        }
        // Failures are stored too, as empty data, so an unknown name or a missing file is not
        // looked up again.
        read.insert(symbolName, data);
        return data;
    });
}

void renderSymbol(QPainter &painter, const QByteArray &source, const QRectF &target, const QColor &color)
{
    QByteArray tinted = source;
    // HexRgb leaves out the alpha, which is applied as painter opacity further down. The
    // replacement works on a copy, so the cached text keeps its placeholder for other tints.
    tinted.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(tinted);
    if (!renderer.isValid())
        return;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    painter.save();
    // Multiplied into the painter's own opacity: a half-transparent tint on a painter at 0.8 draws
    // at 0.4. The save and restore around it keep the change from reaching the caller.
    if (color.alphaF() < 1.0)
        painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, target);
    painter.restore();
}

QImage renderPixels(const QString &symbolName, const QSize &pixels, const QColor &tint)
{
    const QByteArray source = svgSource(symbolName);
    // Unknown symbols and empty sizes end here with a null image, before a painter is opened.
    if (source.isEmpty() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so the background must be cleared before a symbol is
    // blended over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderSymbol(painter, source, QRectF(QPointF(0, 0), QSizeF(pixels)), tint.isValid() ? tint : QColor(Qt::black));
    painter.end();
    return image;
}

// Paints through Qt's pixmap cache, a picture per size, colour and ratio: parsing an SVG on every
// paint is far too slow for lists that show the same picture many times.
class CachedIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The painter's device sets the ratio, so the same icon is sharp on screens of different
        // density: a 24 by 24 rect at ratio 1.5 is rendered at 36 by 36 pixels and drawn back into
        // the 24 by 24 rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize pixels = (QSizeF(rect.size()) * ratio).toSize();
        painter->drawPixmap(rect, scaledPixmap(pixels, mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon hands over the size already in device pixels here.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (size.isEmpty())
            return {};
        // The pixmap cache is shared by the whole application, so the subclass key must set the
        // picture apart from other entries. Size and ratio are added here, as the same pixels at
        // another ratio are a different pixmap. The icon state is left out because it does not
        // affect the drawing.
        const QString key = QStringLiteral("%1:%2x%3:%4").arg(cacheKey(mode)).arg(size.width()).arg(size.height()).arg(scale);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        QImage image = render(size, mode);
        // The ratio goes on after rendering, which works in plain pixels, and before the
        // conversion, so that the cached pixmap carries it.
        image.setDevicePixelRatio(scale > 0 ? scale : 1.0);
        pixmap = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

protected:
    // What tells this picture apart from every other in `mode`, whatever its size.
    virtual QString cacheKey(QIcon::Mode mode) const = 0;
    // Gets the size in device pixels and is called on a cache miss. Whatever it draws differently
    // by mode must also show in cacheKey, or one mode would be given another's picture.
    virtual QImage render(const QSize &pixels, QIcon::Mode mode) const = 0;
};

// Draws a named symbol in a single colour. It holds just the name and the tint; the colour is
// worked out anew for each key and each rendering.
class KitIconEngine final : public CachedIconEngine
{
public:
    KitIconEngine(QString name, QColor tint) : m_name(std::move(name)), m_tint(std::move(tint)) {}

    QColor colorFor(QIcon::Mode mode) const
    {
        if (m_tint.isValid()) {
            if (mode != QIcon::Disabled)
                return m_tint;
            QColor c = m_tint;
            // Disabled tints fade and keep their hue: an opaque tint drops to an alpha of 0.4, one
            // at 0.5 to 0.2.
            c.setAlphaF(c.alphaF() * 0.4f);
            return c;
        }
        // Read at the time of the call and not stored, so an icon made before a theme switch gets
        // the new colours. A default palette stands in while there is no application object.
        const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        if (mode == QIcon::Selected)
            return palette.color(QPalette::HighlightedText);
        return palette.color(QPalette::WindowText);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QString key() const override { return QStringLiteral("tovix-kit-icon"); }
    // QIcon clones the engine when a shared icon has to be detached; name and tint are the whole
    // state to copy.
    QIconEngine *clone() const override { return new KitIconEngine(m_name, m_tint); }
    QString iconName() override { return m_name; }
    bool isNull() override { return svgSource(m_name).isEmpty(); }

protected:
    QString cacheKey(QIcon::Mode mode) const override
    {
        // Holds the resolved colour, not the mode. After a palette change the key differs and a
        // new picture is made, while modes that resolve to the same colour share one.
        return QStringLiteral("tovix-kit-icon:%1:%2").arg(m_name).arg(colorFor(mode).rgba(), 0, 16);
    }
    QImage render(const QSize &pixels, QIcon::Mode mode) const override { return renderPixels(m_name, pixels, colorFor(mode)); }

private:
    QString m_name;
    QColor m_tint;
};

// A picture icon's state, shared by its copies.
struct Picture {
    QSvgRenderer renderer;
    QString cacheKey;
};

class PictureIconEngine final : public CachedIconEngine
{
public:
    explicit PictureIconEngine(std::shared_ptr<Picture> picture) : m_picture(std::move(picture)) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The largest size with the file's proportions that fits the request: a 200 by 100 picture
        // asked for 48 by 48 reports 48 by 24.
        return m_picture->renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    }
    QString key() const override { return QStringLiteral("tovix-picture-icon"); }
    QIconEngine *clone() const override { return new PictureIconEngine(m_picture); }
    bool isNull() override { return false; }

protected:
    // The mode is ignored here and in render alike, so a disabled icon looks the same as a normal
    // one and both use one cached picture.
    QString cacheKey(QIcon::Mode) const override { return m_picture->cacheKey; }
    QImage render(const QSize &pixels, QIcon::Mode) const override
    {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // A full-colour picture has many antialiased shapes, each a hand-off where it is drawn.
        RasterBands::inRasterPool([&] {
            QPainter painter(&image);
            // Without a target rectangle the renderer fills the painter's viewport, here the whole
            // image.
            m_picture->renderer.render(&painter);
        });
        return image;
    }

private:
    // Shared with the clones, so copying an icon does not parse the file again. The pointer does
    // not pass const on to the Picture, which lets the const render() use the renderer's non-const
    // drawing call.
    std::shared_ptr<Picture> m_picture;
};

} // namespace

QIcon svgPictureIcon(const QString &path)
{
    // Allocated on its own so that the renderer, which cannot be copied, can be shared by the
    // engine and its later clones. On a failed load it is dropped on return.
    auto picture = std::make_shared<Picture>();
    if (!picture->renderer.load(path) || !picture->renderer.isValid())
        return {};
    picture->cacheKey = QStringLiteral("tovix-picture-icon:%1").arg(quintptr(picture.get()), 0, 16);
    return QIcon(new PictureIconEngine(std::move(picture)));
}

bool hasKitIcon(const QString &symbolName) { return !svgSource(symbolName).isEmpty(); }

QImage kitIconImage(const QString &symbolName, const QSize &size, qreal devicePixelRatio, const QColor &tint)
{
    // Kept: views draw their symbols from here in every paint, and drawing an SVG takes
    // milliseconds where copying the picture takes nothing.
    static QMutex lock;
    // The limit is 4 MiB, counted in image bytes. A 24 by 24 symbol at ratio 2 takes 48 × 48 × 4 =
    // 9216 bytes, so about 455 of them fit before the least recently used ones are dropped.
    static QCache<QString, QImage> images(4 * 1024 * 1024);
    // A zero or negative ratio counts as 1, and the corrected value goes into the key, so such
    // requests share the entry for ratio 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QString key = QStringLiteral("%1:%2x%3@%4:%5")
                            .arg(symbolName).arg(size.width()).arg(size.height()).arg(ratio).arg(tint.rgba(), 0, 16);
    {
        // The copy is made while the lock is held, because an insert from another thread could
        // delete the kept image. The copy shares its pixels and costs little. The lock is then
        // released for the rendering, so two threads may draw the same symbol at once; the later
        // insert replaces the earlier.
        QMutexLocker locked(&lock);
        if (const QImage *kept = images.object(key))
            return *kept;
    }
    // Rounded to whole pixels: 10 at ratio 1.25 is 12.5 and becomes 13. The pooled path below
    // starts at 48 rows, so a 24-high symbol takes it at ratio 2 but not at ratio 1.
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    QImage image;
    // A large symbol's strokes go to the engine's pool one by one; a small one's are blended in place.
    if (pixels.height() >= kPooledRows)
        RasterBands::inRasterPool([&] { image = renderPixels(symbolName, pixels, tint); });
    else
        image = renderPixels(symbolName, pixels, tint);
    image.setDevicePixelRatio(ratio);
    QMutexLocker locked(&lock);
    // The cache owns the new object and may delete it at once if it costs more than the limit. The
    // local image is a separate handle, so what is returned stays valid.
    images.insert(key, new QImage(image), int(std::min<qint64>(image.sizeInBytes(), INT_MAX)));
    return image;
}

QIcon kitIcon(const QString &symbolName, const QColor &tint)
{
    // Reads the SVG text on the first request for the name, so a missing symbol shows up here as a
    // null icon and not later as an empty drawing.
    if (!hasKitIcon(symbolName))
        return {};
    return QIcon(new KitIconEngine(symbolName, tint));
}
