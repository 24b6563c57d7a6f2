// Draws the seed pictures of the local service at build time: template scenes, portraits and a
// body picture, all plain shapes. Usage: tovix-seed-images <output folder> <name>.png...
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// For 360 x 480 the head is 108 wide, centred at (180, 129.6), and ends near y = 190; the body
// starts near y = 197, leaving a narrow gap. The body is a full picture height tall, so it runs
// off the lower edge and its bottom corners never show.
void drawFigure(QPainter& p, int w, int h, const QColor& colour)
{
    // Head where the face-swap badge lands (centre, 27 % down), shoulders and body below.
    const double head = qMin(w, h) * 0.30;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(w / 2.0, h * 0.27), head / 2, head / 2 * 1.12);
    p.drawRoundedRect(QRectF(w / 2.0 - head * 0.85, h * 0.27 + head * 0.62, head * 1.7, h), head * 0.4, head * 0.4);
}

// Every value drawn from random moves the sequence on, so adding, removing or reordering a draw
// changes everything drawn after it for the same name. A kind other than beach or city falls
// through to the space scene.
QImage scene(const QString& kind, QRandomGenerator& random)
{
    const int w = 360, h = 480;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Ranges over 0 to 39 and is used differently by each scene: sky hue 200 to 219, night
    // brightness 60 to 99, planet hue 20 to 293.
    const int hueShift = random.bounded(40);
    if (kind == "beach") {
        QLinearGradient sky(0, 0, 0, h * 0.55);
        sky.setColorAt(0, QColor::fromHsv(200 + hueShift / 2, 120, 255));
        sky.setColorAt(1, QColor::fromHsv(190, 40, 255));
        p.fillRect(0, 0, w, h, sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 214, 90));
        // The centre lies between 15 % and 84 % of the width, x = 54 to 302, so the disc of radius
        // 34 is never cut off at the sides.
        p.drawEllipse(QPointF(w * (0.15 + random.bounded(70) / 100.0), h * 0.12), 34, 34);
        // Sea and sand are painted over the sky, which filled the whole picture: sea from y = 264
        // to 360, sand from there down.
        p.fillRect(QRectF(0, h * 0.55, w, h * 0.2), QColor::fromHsv(195, 200, 210));
        p.fillRect(QRectF(0, h * 0.75, w, h * 0.25), QColor(238, 214, 160));
        drawFigure(p, w, h, QColor(70, 60, 80));
    } else if (kind == "city") {
        p.fillRect(0, 0, w, h, QColor::fromHsv(235, 160, 60 + hueShift));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 240, 210));
        p.drawEllipse(QPointF(w * 0.8, h * 0.1), 22, 22);
        // Eight towers, 42 wide with gaps of 3, the last ending at x = 357. Their tops fall
        // between y = 160 and 319, and each row has three windows, of which about one in three is
        // lit.
        for (int x = 0; x < w; x += 45) {
            const int top = h / 3 + random.bounded(h / 3);
            p.fillRect(QRect(x, top, 42, h - top), QColor(30, 30, 50));
            for (int wy = top + 10; wy < h - 10; wy += 18)
                for (int wx = x + 6; wx < x + 36; wx += 12)
                    if (random.bounded(3) == 0)
                        p.fillRect(QRect(wx, wy, 6, 9), QColor(255, 220, 120));
        }
        drawFigure(p, w, h, QColor(15, 15, 25));
    } else { // space
        p.fillRect(0, 0, w, h, QColor(8, 8, 24));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 120; ++i) {
            p.setBrush(QColor(255, 255, 255, 80 + random.bounded(175)));
            p.drawEllipse(QPointF(random.bounded(w), random.bounded(h)), 1.2, 1.2);
        }
        p.setBrush(QColor::fromHsv((20 + hueShift * 7) % 360, 150, 220));
        p.drawEllipse(QPointF(w * 0.85, h * 0.75), 70, 70);
        drawFigure(p, w, h, QColor(225, 225, 235));
    }
    return image;
}

QImage portrait(QRandomGenerator& random)
{
    const int s = 320;
    QImage image(s, s, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(random.bounded(360), 40, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(20 + random.bounded(10), 90 + random.bounded(60), 150 + random.bounded(90)).darker(120));
    // Drawn back to front: the face covers the lower part of this ellipse, leaving hair 30 pixels
    // high above it and a rim at the sides.
    p.drawEllipse(QRectF(70, 40, 180, 150)); // hair
    p.setBrush(QColor::fromHsv(25, 80 + random.bounded(60), 230 - random.bounded(60)));
    p.drawEllipse(QRectF(90, 70, 140, 180)); // face
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QRectF(125, 135, 18, 14));
    p.drawEllipse(QRectF(177, 135, 18, 14));
    p.setPen(QPen(QColor(150, 60, 60), 6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // 200° to 340° passes through the bottom and gives a smile.
    p.drawArc(QRectF(130, 170, 60, 40), 200 * 16, 140 * 16);
    return image;
}

QImage body(QRandomGenerator& random)
{
    QImage image(360, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(random.bounded(360), 30, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawFigure(p, 360, 480, QColor::fromHsv(random.bounded(360), 120, 140));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tovix-seed-images <folder> <name>.png...\n");
        return 2;
    }
    QDir().mkpath(args.first());
    for (const QString& name : args.mid(1)) {
        // The text before the first underscore: "beach_2.png" gives "beach", but "beach.png" stays
        // whole and matches no kind.
        const QString kind = name.section('_', 0, 0);
        quint32 seed = 2166136261u; // FNV-1a of the name: the same pictures on every machine
        // Hashing runs over the UTF-8 bytes, taken as unsigned so that non-ASCII ones are not
        // sign-extended, and the product wraps modulo 2^32.
        for (const char byte : name.toUtf8())
            seed = (seed ^ quint8(byte)) * 16777619u;
        QRandomGenerator random(seed);
        QImage image;
        if (kind == "beach" || kind == "city" || kind == "space")
            image = scene(kind, random);
        else if (kind == "portrait")
            image = portrait(random);
        else if (kind == "body")
            image = body(random);
        // An unknown kind leaves the image null and ends here as well. The first failure stops the
        // run with a nonzero code; pictures already saved stay in the folder.
        if (image.isNull() || !image.save(args.first() + '/' + name, "PNG")) {
            std::fprintf(stderr, "cannot draw %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
