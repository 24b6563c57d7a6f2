// Draws the app's SVG icon as a square PNG of each given size, for the desktop's icon theme.
//     tovix-icon-renderer <icon.svg> <out-folder> <size>...  →  <out-folder>/<size>/app.tovix.Tovix.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Renders one SVG into a transparent square image per size argument and saves each in a folder
// named after its size, made when absent. It runs in order and stops at the first failure, so
// files written before it stay. The exit status is 2 for too few arguments, 1 for an unreadable
// SVG or a failed write, 0 otherwise.
int main(int argc, char *argv[])
{
    // Must come before the application object, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: tovix-icon-renderer <icon.svg> <out-folder> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int side = QByteArray(argv[i]).toInt();
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // Drawing is finished here so that the image is complete when it is saved below.
        painter.end();
        const QString folder = QStringLiteral("%1/%2").arg(QString::fromLocal8Bit(argv[2])).arg(side);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/app.tovix.Tovix.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
