#pragma once

#include <QColor>
#include <QSizeF>
#include <QWidget>

// The translucent materials of the desktop kit become translucent palette fills here.
class EffectView : public QWidget
{
    Q_OBJECT
public:
    enum class Material {
        titlebar = 3, selection = 4, menu = 5, popover = 6, sidebar = 7, headerView = 10, sheet = 11,
        windowBackground = 12, hudWindow = 13, fullScreenUI = 15, toolTip = 17, contentBackground = 18,
        underWindowBackground = 21, underPageBackground = 22
    };
    enum class BlendingMode { behindWindow, withinWindow };

    EffectView(Material material, BlendingMode blendingMode, bool emphasized, QWidget *parent = nullptr);

    // Changes the material and blending; the emphasis stays as made.
    void update(Material material, BlendingMode blendingMode);
    Material material() const { return m_material; }
    bool emphasized() const { return m_emphasized; }

    // The fill for a material in the current palette, as the window's active state has it.
    QColor fillColor() const;
    static QColor fillColor(Material material, BlendingMode blending, bool emphasized, const QPalette &palette,
                            bool active);

    // A selection highlight when `selected`, else a widget that draws nothing.
    static QWidget *selectionBackground(bool selected, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Material m_material;
    BlendingMode m_blending;
    bool m_emphasized;
};

// The kit's empty-state picture, at a fixed height with its aspect ratio kept.
class OutOfBoxEmptyView : public QWidget
{
    Q_OBJECT
public:
    explicit OutOfBoxEmptyView(double height, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Where the picture is drawn inside the widget.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_height;
};

// A filled dot with a white ring centred on its edge. Half of the ring lies outside the dot, so
// the widget is the dot's size plus the border width (the dot is centred in it).
class RedDotWithWhiteBorder : public QWidget
{
    Q_OBJECT
public:
    RedDotWithWhiteBorder(const QColor &dotColor = QColor(0xEF, 0x3A, 0x3A), QSizeF dotFrame = QSizeF(10, 10),
                          qreal borderWidth = 2, QWidget *parent = nullptr);
    void setDotColor(const QColor &color);
    void setDotFrame(QSizeF frame);
    void setBorderWidth(qreal width);
    QRectF dotRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QSizeF m_frame;
    qreal m_border;
};
