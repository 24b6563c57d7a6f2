#pragma once

// What the task-list suites share: tasks made on the local service, scrolling as a wheel does,
// and the footer's visible text.

#include "UIKit/LoadMoreView.h"
#include "UIKit/RecyclingListView.h"

#include "FaceSwapTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

// Adds tasks for the signed-in user until it has `count` (the newest first, as the service lists
// them), made from the pictures of its first task. Gives the tasks as the service lists them.
inline std::vector<FaceTask> seedTasks(int count)
{
    auto page = awaitTask(NetworkAPIInteractor::shared().faceSwapTasks(0, 500));
    if (!page || !*page || !(*page)->data)
        return {};
    std::vector<FaceTask> tasks = *(*page)->data;
    if (tasks.empty())
        return tasks;
    const FaceTask model = tasks.back(); // the oldest: its pictures are the service's own
    for (int i = int(tasks.size()); i < count; ++i)
        awaitTask(NetworkAPIInteractor::shared().addTask(model.TargetURL->toString(), model.Source->toString()));
    page = awaitTask(NetworkAPIInteractor::shared().faceSwapTasks(0, 500));
    return page && *page && (*page)->data ? *(*page)->data : std::vector<FaceTask>();
}

// The offsets of the "/tasks" requests the service saw from `from` on.
inline QList<int> taskPageOffsets(ServiceProbe &probe, qsizetype from = 0)
{
    QList<int> out;
    const QList<QJsonObject> all = probe.requests(QStringLiteral("/tasks"));
    for (qsizetype i = from; i < all.size(); ++i)
        out << all.at(i).value("queryItems").toObject().value("offset").toString().toInt();
    return out;
}

// Turns the mouse wheel over the list until it is at its end (or `notches` have been turned).
inline void wheelToEnd(RecyclingListView *list, int notches = 400)
{
    QScrollBar *bar = list->verticalScrollBar();
    const QPointF at(list->viewport()->width() / 2.0, list->viewport()->height() / 2.0);
    for (int i = 0; i < notches && bar->value() < bar->maximum(); ++i) {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
        QTest::qWait(1);
    }
}

// The footer's text as the user sees it: the hint, the end text, or nothing while loading.
inline QString footerText(LoadMoreView *footer)
{
    for (QLabel *label : footer->findChildren<QLabel *>()) {
        if (label->isVisible())
            return label->text();
    }
    return {};
}
