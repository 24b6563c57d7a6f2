/*
 * Provides the logo in two ways: an icon made once and shared, or fixed-size pictures drawn on a
 * worker thread and turned into an icon on the main thread.
 */
#include "app/shell/AppLogo.h"

#include "AppBasic/Dispatch.h"
#include "UIKit/KitIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>
#include <QThreadPool>

namespace {
const QString kLogoPath = QStringLiteral(":/shell/app_main_logo.svg");
} // namespace

const QIcon &appMainLogo()
{
    static const QIcon logo = svgPictureIcon(kLogoPath);
    return logo;
}

void renderWindowLogo(QObject *context, std::function<void(const QIcon &)> done)
{
    QPointer<QObject> alive(context);
    workPool().start([alive, done = std::move(done)] {
        // The sizes the window system asks a scalable icon for; with them all in the icon, setting
        // it only copies pixels.
        QList<QImage> images;
        QSvgRenderer renderer(kLogoPath);
        for (const int side : {16, 32, 64, 128}) {
            // QImage may be painted off the GUI thread; the QPixmap copies are made later, on the
            // main thread.
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // If the SVG cannot be loaded, the images stay transparent and done still gets an
            // icon.
            if (renderer.isValid()) {
                QPainter painter(&image);
                renderer.render(&painter);
            }
            images << image;
        }
        runOnMain([alive, done, images] {
            // Tested here because context may be destroyed while the worker draws.
            if (!alive)
                return;
            QIcon icon;
            for (const QImage &image : images)
                icon.addPixmap(QPixmap::fromImage(image));
            done(icon);
        });
    });
}
