#include "UIKit/RepaintBatch.h"

#include <QCoreApplication>
#include <QHash>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace {
// Fewer siblings than this repaint on their own: nothing to gain from merging.
constexpr int kMergeFrom = 4;
// Grid spacing and margins up to this many pixels are painted with the cells around them.
constexpr int kGap = 16;

// Joins neighbours along one axis: `less` orders the rects, `same` tells two of one run, and `join`
// grows the run by the next one or says it lies too far off.
template <typename Same, typename Less, typename Join>
QList<QRect> joinRuns(QList<QRect> rects, Less less, Same same, Join join)
{
    std::sort(rects.begin(), rects.end(), less);
    QList<QRect> out;
    for (const QRect &r : std::as_const(rects)) {
        if (!out.isEmpty() && same(out.last(), r) && join(out.last(), r))
            continue;
        out.append(r);
    }
    return out;
}
} // namespace

RepaintBatch &RepaintBatch::shared()
{
    static RepaintBatch batch;
    return batch;
}

void RepaintBatch::add(QWidget *widget)
{
    m_widgets.insert(widget);
    if (std::exchange(m_posted, true))
        return;
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [this] { flush(); }, Qt::QueuedConnection);
}

void RepaintBatch::remove(QWidget *widget) { m_widgets.remove(widget); }

QList<QRect> RepaintBatch::merged(QList<QRect> rects, int gap)
{
    const auto rows = joinRuns(
        std::move(rects),
        [](const QRect &a, const QRect &b) {
            return std::tuple(a.top(), a.height(), a.left()) < std::tuple(b.top(), b.height(), b.left());
        },
        [](const QRect &a, const QRect &b) { return a.top() == b.top() && a.height() == b.height(); },
        [gap](QRect &run, const QRect &r) {
            if (r.left() > run.right() + 1 + gap)
                return false;
            run.setRight(std::max(run.right(), r.right()));
            return true;
        });
    return joinRuns(
        rows,
        [](const QRect &a, const QRect &b) {
            return std::tuple(a.left(), a.width(), a.top()) < std::tuple(b.left(), b.width(), b.top());
        },
        [](const QRect &a, const QRect &b) { return a.left() == b.left() && a.width() == b.width(); },
        [gap](QRect &run, const QRect &r) {
            if (r.top() > run.bottom() + 1 + gap)
                return false;
            run.setBottom(std::max(run.bottom(), r.bottom()));
            return true;
        });
}

void RepaintBatch::flush()
{
    m_posted = false;
    const QSet<QWidget *> widgets = std::exchange(m_widgets, {});
    QHash<QWidget *, QList<QWidget *>> byParent;
    for (QWidget *w : widgets) {
        if (!w->isVisible())
            continue;
        // A window, a native one, or a widget whose effect paints outside its box repaints on its own.
        if (w->isWindow() || w->testAttribute(Qt::WA_NativeWindow) || w->graphicsEffect() || !w->parentWidget())
            w->update();
        else
            byParent[w->parentWidget()].append(w);
    }
    for (auto it = byParent.cbegin(); it != byParent.cend(); ++it) {
        if (it->size() < kMergeFrom) {
            for (QWidget *w : *it)
                w->update();
            continue;
        }
        QList<QRect> rects;
        rects.reserve(it->size());
        for (QWidget *w : *it)
            rects.append(w->geometry());
        for (const QRect &r : merged(std::move(rects), kGap))
            it.key()->update(r);
    }
}
