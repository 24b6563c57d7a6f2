#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPushButton>

#include <functional>
#include <optional>

class CachedShadowEffect;
class QPainter;
class QVariantAnimation;

// A round button: an icon (or short text) on a disc, with a shadow (black 33 %, radius 10) that
// goes while the pointer is over it, turning once every 2 seconds while loading.
class CircleButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading WRITE setLoading NOTIFY loadingChanged)
public:
    CircleButton(std::function<void()> action, const QColor &bkgColor, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    bool isHovering() const { return m_hovering; }
    qreal rotation() const { return m_rotation; }
    qreal shadowRadius() const;
    QSize sizeHint() const override { return QSize(44, 44); }

Q_SIGNALS:
    void loadingChanged(bool loading);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_color;
    bool m_loading = false;
    bool m_hovering = false;
    qreal m_rotation = 0;
    QVariantAnimation *m_spin;
    CachedShadowEffect *m_shadow;
    static constexpr qreal shadowBlur = 10;
};

// Text on a filled rounded rectangle (radius 6, padding 7 × 12), 15-point text unless a font is
// given; disabled while `shouldDisabled`.
class SolidColorButton : public QPushButton
{
    Q_OBJECT
public:
    SolidColorButton(const QString &text, const QColor &textColor, const QColor &bkgColor, bool shouldDisabled = false,
                     std::optional<QFont> font = std::nullopt, std::function<void()> tapAction = {},
                     QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_textColor;
    QColor m_bkgColor;
};

// A solid colour behind content of `content`: drawsOutside grows the fill beyond the content by
// the insets (the content's own size stays); otherwise the content is padded by them. Returns the
// rectangle filled.
QRectF solidColorBackground(QPainter &painter, const QRectF &content, bool drawsOutside, const QColor &color,
                            qreal cornerRadius, const QMarginsF &insets);
// The panel form: the fill, then content padded by the insets, clipped as a whole to radius 6.
QRectF solidColorPanel(QPainter &painter, const QRectF &content, const QColor &color, const QMarginsF &insets);
