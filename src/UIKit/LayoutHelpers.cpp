/*
 * Free functions that size, hide, watch and centre widgets and add a refresh action. The watcher
 * and the action are children of the widget passed in and are destroyed with it.
 */
#include "UIKit/LayoutHelpers.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QVBoxLayout>

QSizeF keyWindowIdealSize()
{
    QSizeF size(1000, 1400);
    if (QWidget *window = QApplication::activeWindow()) {
        QWidget *content = window;
        if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
            content = main->centralWidget();
        size = content->size();
    }
    // The default gives about 667 × 933; a content of 1200 × 900 gives 800 × 600.
    return size / 1.5;
}

void setShown(QWidget *widget, bool visible)
{
    QSizePolicy policy = widget->sizePolicy();
    // Without this flag the layout would give a hidden widget's room to its neighbours.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->setVisible(visible);
}

namespace {
class SizeWatcher : public QObject
{
public:
    SizeWatcher(QWidget *widget, std::function<void(QSize)> action) : QObject(widget), m_action(std::move(action))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_action(static_cast<QResizeEvent *>(event)->size());
        // The event goes on to the widget, whose own resizeEvent runs after the action.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QSize)> m_action;
};
} // namespace

void measureSize(QWidget *widget, std::function<void(QSize)> action) { new SizeWatcher(widget, std::move(action)); }

QWidget *centredIn(QWidget *content, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    // With an alignment the layout keeps the content near its size hint instead of stretching it
    // over the cell.
    layout->addWidget(content, 0, Qt::AlignCenter);
    return holder;
}

QAction *addRefreshShortcuts(QWidget *owner, std::function<void()> refresh)
{
    auto *action = new QAction(owner);
    // A sequence built from a standard key holds just the platform's primary binding, so Ctrl+R is
    // added by itself.
    action->setShortcuts({QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::CTRL | Qt::Key_R)});
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, owner, std::move(refresh));
    owner->addAction(action);
    return action;
}
