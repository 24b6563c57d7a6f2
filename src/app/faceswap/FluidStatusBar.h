#pragma once

#include "app/faceswap/FluidGradientView.h"

#include <QImage>
#include <QString>

// A task state in a pill: its symbol and text in white over the moving status colours, ringed in
// translucent white. A bar of a finished state hugs its content; any other bar fills the width it
// is given; only a running state moves its colours. The face-swap and emoji bars differ only in
// the states they show.
class FluidStatusBar : public FluidGradientView
{
    Q_OBJECT
public:
    explicit FluidStatusBar(QWidget *parent = nullptr);

    // `textKey` is looked up through localized() now and on every language change.
    void setState(const QString &symbolName, const QString &textKey, bool finished, bool running);
    QString symbolName() const { return m_symbol; }
    QString text() const { return m_text; }
    bool isStretched() const { return !m_finished; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The nine status colours, in their order.
    static const QList<QColor> &statusColorPool();
    static constexpr qreal runningSpeed = 1.5;
    // Twenty frames a second: the colours drift slowly, and a list may show several bars at once.
    static constexpr int frameMs = 50;
    static constexpr qreal padding = 6;
    static constexpr qreal cornerRadius = 22;
    static constexpr qreal strokeWidth = 3;
    static constexpr qreal fontSize = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslateUi();
    QSize contentSize() const;
    void refreshLayers();

    QString m_symbol;
    QString m_textKey;
    QString m_text;
    bool m_finished = false;
    // Kept between frames: the pill's shape, and the symbol, text and ring drawn over the colours.
    QImage m_mask;
    QImage m_overlay;
    QString m_layersFor;
};
