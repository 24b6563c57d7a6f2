#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

// The view the share-as-picture action pictures by default (the screen marked exportable last).
QPointer<QWidget> &exportHostView();
// Marks a screen as the one to export.
void setExportable(QWidget *view);

// Pictures `view` at the primary screen's scale, cuts the plain bands at its top and bottom down
// to 50 pixel rows, adds the footer "分享自 Velnoria Mac 版" with `icon` and the QR code in the
// bottom-right corner, and returns it as JPEG would keep it (transparent parts on white).
// A null image when there is no view or it has no size.
QImage exportViewImage(QWidget *view, const QImage &icon);

// The parts, in pixels of the picture; `scale` is the screen's backing scale (2 on a HiDPI screen).
QImage croppedWithFooter(const QImage &image, const QString &text, const QImage &icon, double margin, qreal scale);
QImage footerBanner(const QString &text, const QFont &font, const QColor &textColor, const QColor &background,
                    const QImage &icon, qreal scale);

// Rows of one colour (RGB as stored premultiplied; alpha not compared) from the top and from the
// bottom, up to the first row that is not.
int uniformRowsFromTop(const QImage &image);
int uniformRowsFromBottom(const QImage &image);

QString exportFooterText();
