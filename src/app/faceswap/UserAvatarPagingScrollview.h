#pragma once

#include "app/shell/JIN.h"

#include <QWidget>

#include <QCoroTask>

class CreateTaskViewModel;
class GlobalKeys;
class ImageUploadView;
class PagingStrip;
class QAbstractButton;

// The strip of the user's portraits at the top of the new-task page: one round page each, the
// one resting in the middle ring is the portrait chosen for the next task (GlobalKeys.selectedMe)
// and the others are blurred. Dragging, a sideways scroll, the chevrons or the arrow keys page
// through them; "删除" in a portrait's context menu (or the Delete key) deletes it on the service
// after asking. Each time it is shown it loads the portraits if none are held and chooses the
// first.
class UserAvatarPagingScrollview : public QWidget
{
    Q_OBJECT
public:
    explicit UserAvatarPagingScrollview(QWidget *parent = nullptr);
    UserAvatarPagingScrollview(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent = nullptr);

    // The page in the middle slot: -1 when the pager is made, and at the start of every step.
    int selectedPageIndex() const { return m_selectedPageIndex; }
    PagingStrip *strip() const { return m_strip; }
    QAbstractButton *backButton() const { return m_back; }
    QAbstractButton *forwardButton() const { return m_forward; }
    // The page widget of portrait `index`, once it has come near the screen.
    ImageUploadView *page(int index) const;
    bool showsQuestionMark() const;

    void stepBack();
    void stepForward();
    // Asks, then deletes portrait `index` on the service, reloads the portraits and steps back.
    void requestDelete(int index);
    // Reloads the portraits from the service; when they changed, chooses the one now in the middle.
    QCoro::Task<> reload();

    static constexpr qreal pageLength = 80;
    static constexpr qreal pageSpacing = 20;
    // The strip and the room above and below it.
    static constexpr int stripHeight = 80;
    static constexpr int stripPadding = 10;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class SlotMark;
    QCoro::Task<> loadOnShow();
    void askToDelete(JIN portrait, int index);
    QCoro::Task<> deletePortrait(JIN portrait);
    void setSelectedPageIndex(int index);
    void followAvatars();
    void updateChevrons();
    static std::optional<QUrl> pageAddress(const JIN &portrait);

    CreateTaskViewModel &m_viewModel;
    GlobalKeys &m_keys;
    int m_selectedPageIndex = -1;
    PagingStrip *m_strip;
    SlotMark *m_mark;
    QAbstractButton *m_back;
    QAbstractButton *m_forward;
};
