#pragma once

#include <QColor>
#include <QWidget>

class CachedShadowEffect;

// A rounded card: the palette's base fill, an outline drawn over the content and a soft shadow
// below (black 30 %, blur 20, 6 down). Content laid into it should keep clear of the corners or
// round itself (RemoteImageView has a corner radius).
class CardFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CardFrame(QWidget *parent = nullptr);
    CardFrame(const QColor &outline, qreal cornerRadius, qreal lineWidth, QWidget *parent = nullptr);

    void setOutline(const QColor &color, qreal lineWidth);
    void setCornerRadius(qreal radius);
    void setFillColor(const QColor &color); // invalid = palette base
    QColor outlineColor() const { return m_outline; }
    qreal cornerRadius() const { return m_radius; }
    qreal lineWidth() const { return m_lineWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    class Outline;
    QColor m_outline;
    QColor m_fill;
    qreal m_radius = 12;
    qreal m_lineWidth = 0;
    Outline *m_outlineLayer = nullptr;
    CachedShadowEffect *m_shadow = nullptr;
};
