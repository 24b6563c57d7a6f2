#pragma once

#include <QWidget>

class CreateNewStackStatusBarView;

// The new-task page of the content column. For now it holds the status bar along its bottom,
// where the user collects a pair from disk and submits it.
class CreateNewTaskView : public QWidget
{
    Q_OBJECT
public:
    explicit CreateNewTaskView(QWidget *parent = nullptr);

    CreateNewStackStatusBarView *statusBar() const { return m_statusBar; }

private:
    CreateNewStackStatusBarView *m_statusBar;
};
