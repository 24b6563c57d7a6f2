#pragma once

// What the new-task page suites share: the page and its preview side by side as the window's two
// columns show them, and the ways a person reaches into them (tabs, cells, pages, menus, the
// delete question).

#include "UIKit/MosaicGridView.h"
#include "UIKit/PagingStrip.h"
#include "UIKit/TabStrip.h"
#include "app/faceswap/CreateNewTaskView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/DeleteConfirmation.h"
#include "app/faceswap/PreviewNewTaskView.h"
#include "app/faceswap/TempletGridSwitchView.h"
#include "app/faceswap/TempletGridViewMac.h"
#include "app/faceswap/UserAvatarPagingScrollview.h"
#include "app/shell/GlobalKeys.h"
#include "language/Localized.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <memory>

// The content column's new-task page beside the detail column's preview.
class NewTaskWindow : public QWidget
{
public:
    NewTaskWindow(CreateTaskViewModel &model, GlobalKeys &keys, QSize size = QSize(1100, 760))
    {
        setAutoFillBackground(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        page = new CreateNewTaskView(model, keys, this);
        preview = new PreviewNewTaskView(keys, this);
        row->addWidget(page, 3);
        row->addWidget(preview, 2);
        resize(size);
    }
    // Shows the window as the split view does, and gives it the keyboard.
    bool open()
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    TabStrip *tabs() const { return page->templatePager()->tabBar(); }
    TempletGridViewMac *grid(int index) const { return page->templatePager()->grid(index); }
    TempletGridViewMac *shownGrid() const { return page->templatePager()->currentGrid(); }
    UserAvatarPagingScrollview *portraits() const { return page->avatarPager(); }

    CreateNewTaskView *page;
    PreviewNewTaskView *preview;
};

inline void clickTab(TabStrip *tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center().toPoint());
}

inline void clickCell(TempletGridViewMac *grid, int index)
{
    MosaicGridView *mosaic = grid->mosaic();
    mosaic->scrollToCell(index);
    QTest::mouseClick(mosaic->viewport(), Qt::LeftButton, Qt::NoModifier, mosaic->cellRect(index).center());
}

// The context menu request a right click at a point of a widget makes.
inline void rightClick(QWidget *widget, const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

// The context menu on screen, once it is there.
inline QMenu *openMenu(int timeoutMs = 2000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            return menu;
        QTest::qWait(5);
    }
    return nullptr;
}

inline void chooseMenuItem(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu item %1").arg(text)));
}

// The delete question over the window, once it is up.
inline QMessageBox *deleteQuestion(QWidget *window, int timeoutMs = 2000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (auto *box = window->findChild<QMessageBox *>(QLatin1String(DeleteConfirmation::dialogName));
            box && box->isVisible())
            return box;
        QTest::qWait(5);
    }
    return nullptr;
}

inline void answer(QMessageBox *box, const QString &buttonText)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == buttonText) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button %1").arg(buttonText)));
}

// A right click at a point, then the menu's only item "删除": the delete question it brings up.
inline QMessageBox *chooseDelete(QWidget *target, const QPoint &at, QWidget *window)
{
    rightClick(target, at);
    QMenu *menu = openMenu();
    if (!menu || menu->actions().size() != 1)
        return nullptr;
    chooseMenuItem(menu, localized(QStringLiteral("删除")));
    return deleteQuestion(window);
}

inline QStringList uuids(const QList<JIN> &jins)
{
    QStringList out;
    for (const JIN &jin : jins)
        out << jin.uuid;
    return out;
}
