/*
 * Holds navigation state and announces it: each setter stores the value first, then emits, even
 * when nothing changed. The signals carry no value, so a listener reads it back through the
 * getter.
 */
#include "app/shell/AppNavigator.h"

AppNavigator::AppNavigator(QObject *parent)
    : QObject(parent), m_showSheetModel(std::make_shared<ShowSheetModel>())
{
}

void AppNavigator::setPath(QList<AppPage> path)
{
    m_path = std::move(path);
    Q_EMIT pathChanged();
}

void AppNavigator::setShowSheetModel(std::shared_ptr<ShowSheetModel> model)
{
    m_showSheetModel = std::move(model);
    Q_EMIT showSheetModelChanged();
}

void AppNavigator::setShowDimmingViewAction(DimmingBuilder action)
{
    m_showDimmingViewAction = std::move(action);
    Q_EMIT showDimmingViewActionChanged();
}
