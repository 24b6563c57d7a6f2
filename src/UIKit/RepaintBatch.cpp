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

// Joins the rects of one row (same top and height) that lie at most `gap` apart.
QList<QRect> joinRows(QList<QRect> rects, int gap)
{
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) {
        return std::tuple(a.top(), a.height(), a.left()) < std::tuple(b.top(), b.height(), b.left());
    });
    QList<QRect> out;
    for (const QRect &r : std::as_const(rects)) {
        if (!out.isEmpty()) {
            QRect &run = out.last();
            if (run.top() == r.top() && run.height() == r.height() && r.left() <= run.right() + 1 + gap) {
                run.setRight(std::max(run.right(), r.right()));
                continue;
            }
        }
        out.append(r);
    }
    return out;
}

// Mirrored across the diagonal, so that columns are joined as rows.
QList<QRect> transposed(QList<QRect> rects)
{
    for (QRect &r : rects)
        r = QRect(r.top(), r.left(), r.height(), r.width());
    return rects;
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
    return transposed(joinRows(transposed(joinRows(std::move(rects), gap)), gap));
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
