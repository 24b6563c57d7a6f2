#pragma once

#include <QProxyStyle>

// The app's widget style: Fusion, with the kit's own symbols where Fusion would read a bitmap. A
// bitmap icon is read through the image plugins, and the first such read loads every installed
// plugin (with their codec libraries): the menu bar asks for its extension arrow as it is built,
// which put that load on the way to the first frame.
class KitStyle : public QProxyStyle
{
    Q_OBJECT
public:
    KitStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    // Scroll bars and splitter handles run the height of a column: drawn in bands (see
    // RasterBands.h), as their gradients would otherwise go to Qt's shared pool at every repaint;
    // a scroll bar is kept as a picture of its look.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
