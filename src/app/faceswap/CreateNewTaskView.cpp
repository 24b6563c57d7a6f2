#include "app/faceswap/CreateNewTaskView.h"

#include "app/faceswap/CreateNewStackStatusBarView.h"

#include <QVBoxLayout>

CreateNewTaskView::CreateNewTaskView(QWidget *parent)
    : QWidget(parent), m_statusBar(new CreateNewStackStatusBarView(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(m_statusBar);
}
