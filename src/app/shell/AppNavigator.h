#pragma once

#include "UIKit/EmbedNavigation.h"
#include "app/shell/AppPage.h"
#include "overlay/SheetHost.h"

#include <QList>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

// Navigation state for a stack-based layout of the window: a path of pages, a sheet and a
// dimming layer. The three-column window navigates with its selection store instead, so nothing
// makes one today; it is kept for a layout that pushes pages.
class AppNavigator : public QObject
{
    Q_OBJECT
public:
    // Builds a dimming layer over the window for the window's geometry.
    using DimmingBuilder = std::function<QWidget *(const QRect &windowGeometry)>;

    explicit AppNavigator(QObject *parent = nullptr);

    NavigationStackPathManager &stack() { return m_stack; }

    const QList<AppPage> &path() const { return m_path; }
    void setPath(QList<AppPage> path);

    std::shared_ptr<ShowSheetModel> showSheetModel() const { return m_showSheetModel; }
    void setShowSheetModel(std::shared_ptr<ShowSheetModel> model);

    // Empty when no dimming layer is wanted.
    const DimmingBuilder &showDimmingViewAction() const { return m_showDimmingViewAction; }
    void setShowDimmingViewAction(DimmingBuilder action);

Q_SIGNALS:
    void pathChanged();
    void showSheetModelChanged();
    void showDimmingViewActionChanged();

private:
    NavigationStackPathManager m_stack;
    QList<AppPage> m_path;
    std::shared_ptr<ShowSheetModel> m_showSheetModel;
    DimmingBuilder m_showDimmingViewAction;
};
