#pragma once

#include "overlay/ContainerEnvironment.h"
#include "overlay/ContainerViewDecoration.h"
#include "overlay/IdentifiableContainerView.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;

// A background behind shown views: the container's (row and column) or one view's (stacking). It
// fades with its presence and, when asked, dismisses on a tap. A clear one takes no clicks.
class ContainerBackgroundLayer : public QWidget
{
    Q_OBJECT
public:
    ContainerBackgroundLayer(const ContainerBackgroundStyle &style, ContainerBackgroundTransitionStyle transition,
                             std::function<void()> onTap, QWidget *parent);

    // Fades to shown or hidden with the animation (at once for the identity transition).
    void setPresent(bool present, const ContainerAnimation &animation);
    bool isPresent() const { return m_present; }
    double opacity() const { return m_opacity; }
    bool takesInput() const { return m_present && m_style.isOpaqueToInput(); }

Q_SIGNALS:
    void opacityChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyOpacity(double value);

    ContainerBackgroundStyle m_style;
    ContainerBackgroundTransitionStyle m_transition;
    std::function<void()> m_onTap;
    QWidget *m_view = nullptr;
    QVariantAnimation *m_fade = nullptr;
    double m_opacity = 0;
    bool m_present = false;
    bool m_pressed = false;
};

// One shown view inside its container, with its decoration: shadow, transition, dismiss gesture,
// automatic dismissal, presentation flag observer, and (stacking) its own background layer.
class DecoratedItem : public QWidget
{
    Q_OBJECT
public:
    DecoratedItem(const IdentifiableContainerView &view, const ContainerConfiguration &container,
                  std::function<void()> dismissAction, QWidget *parent);
    ~DecoratedItem() override;

    const IdentifiableContainerView &view() const { return m_view; }
    QWidget *content() const { return m_content; }
    const ResolvedViewDecoration &decoration() const { return m_decoration; }
    ContainerBackgroundLayer *backgroundLayer() const { return m_background; }
    const std::function<void()> &dismissAction() const { return m_dismiss; }
    ContainerEnvironment environment() const { return m_environment; }
    void setEnvironment(const ContainerEnvironment &environment);

    // The content's size when it may be at most `maxWidth` wide.
    QSizeF contentSize(double maxWidth) const;
    // Moves the content to `rect` (in the parent's coordinates), animated or at once.
    void place(const QRectF &rect, const ContainerAnimation &animation);
    // Starts the insertion transition, the automatic dismissal and the appear actions.
    void enter(const ContainerAnimation &animation);
    // Runs the removal transition; `left` follows when it is over.
    void leave(const ContainerAnimation &animation);
    bool isLeaving() const { return m_leaving; }
    // Where the item paints (and takes clicks), in the parent's coordinates.
    QRect visibleRect() const;
    // The box the layout gave it, in the parent's coordinates (a card's shadow paints outside it).
    QRectF layoutRect() const { return m_layoutRect; }

Q_SIGNALS:
    void left();
    void visibleRectChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyGeometry();
    void setProgress(double p);
    void runTransition(double from, double to, const ContainerAnimation &animation, std::function<void()> done);
    int shadowMargin() const;
    QMargins overflow() const;

    IdentifiableContainerView m_view;
    ResolvedViewDecoration m_decoration;
    std::function<void()> m_dismiss;
    ContainerEnvironment m_environment;
    QWidget *m_content = nullptr;
    QPointer<ContainerBackgroundLayer> m_background;
    std::unique_ptr<QObject> m_gesture;
    QVariantAnimation *m_move = nullptr;
    QVariantAnimation *m_transition = nullptr;
    QRectF m_layoutRect;
    double m_progress = 1;
    QPixmap m_snapshot;
    bool m_leaving = false;
};
