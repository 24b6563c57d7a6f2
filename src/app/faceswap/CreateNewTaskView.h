#pragma once

#include <QWidget>

#include <QCoroTask>

class CreateNewStackStatusBarView;
class CreateTaskViewModel;
class GlobalKeys;
class TempletGridSwitchView;
class UserAvatarPagingScrollview;

// The new-task page of the content column, where the user puts a face-swap task together: the
// strip of their portraits at the top, the template tabs below it (a notch on their top edge points
// at the portrait in the middle ring), and the status bar over the bottom edge with the chosen pair
// and "开始". F5 or Ctrl+R reloads the portraits, the categories and the templates on show.
class CreateNewTaskView : public QWidget
{
    Q_OBJECT
public:
    explicit CreateNewTaskView(QWidget *parent = nullptr);
    CreateNewTaskView(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent = nullptr);

    CreateNewStackStatusBarView *statusBar() const { return m_statusBar; }
    UserAvatarPagingScrollview *avatarPager() const { return m_avatars; }
    TempletGridSwitchView *templatePager() const { return m_templates; }
    // The notch over the template tabs, in the page's coordinates.
    QRect notchRect() const;

    QCoro::Task<> refresh();

    static constexpr qreal pagerCornerRadius = 10;
    static constexpr QSize notchSize = QSize(30, 15);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Notch;
    class Corners;
    void placeOverlays();

    CreateTaskViewModel &m_viewModel;
    GlobalKeys &m_keys;
    UserAvatarPagingScrollview *m_avatars;
    TempletGridSwitchView *m_templates;
    CreateNewStackStatusBarView *m_statusBar;
    Notch *m_notch;
    Corners *m_corners;
};
