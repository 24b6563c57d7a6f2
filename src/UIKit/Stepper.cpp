/*
 * Lets the user pick a count with plus and minus, animates each change and hands the chosen count
 * to a callback. A press computes a fresh StepperStep from the current one and passes it to
 * setStep, which stores it, refreshes the minus button, starts slideTo and then emits stepChanged.
 * The edge travels with the count, so slideTo knows where the new number enters.
 * ChangeActionCountView wraps a Stepper in a coloured panel and reads its count when the confirm
 * button is clicked. It holds its ActionCount by reference, so that object must outlive the panel.
 */
#include "UIKit/Stepper.h"

#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "UIKit/KitText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <limits>

StepperStep StepperStep::plus(StepperStep step, qint64 min)
{
    step.direction = Edge::bottom;
    // At the top of the range the count stays put, since adding one would be signed overflow. The
    // floor is applied afterwards and lifts a count far below it in one go: with min 1, -5 gives
    // -4 and so 1.
    const qint64 next = step.count == std::numeric_limits<qint64>::max() ? step.count : step.count + 1;
    step.count = std::max(next, min);
    return step;
}

StepperStep StepperStep::minus(StepperStep step, qint64 min)
{
    step.direction = Edge::top;
    // The check keeps the subtraction from overflowing. With min 1, a count of 1 becomes 0 here
    // and the floor returns it to 1.
    const qint64 next = step.count == std::numeric_limits<qint64>::min() ? step.count : step.count - 1;
    step.count = std::max(next, min);
    return step;
}

namespace {

QToolButton *stepButton(const QString &symbol, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(kitIcon(symbol, Qt::white));
    b->setIconSize(QSize(26, 26));
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    return b;
}

QFont countFont()
{
    // Digits of one width, so a changing count does not shift.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(70);
    f.setBold(true);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace

Stepper::Stepper(StepperStep step, qint64 min, QWidget *parent) : QWidget(parent), m_step(step), m_min(min)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_plus = stepButton(QStringLiteral("plus.circle"), this);
    m_minus = stepButton(QStringLiteral("minus.circle"), this);
    m_window = new QWidget(this);
    m_window->setFixedSize(180, 90);
    m_current = new QLabel(m_window);
    m_current->setFont(countFont());
    m_current->setAlignment(Qt::AlignCenter);
    m_current->setStyleSheet(QStringLiteral("color: white;"));
    m_current->setGeometry(m_window->rect());
    m_current->setText(QString::number(m_step.count));
    row->addWidget(m_plus);
    row->addWidget(m_window);
    row->addWidget(m_minus);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(450);
    m_slide->setEasingCurve(QEasingCurve::OutCubic); // a critically damped spring does not overshoot
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);

    connect(m_plus, &QToolButton::clicked, this, [this] { setStep(StepperStep::plus(m_step, m_min)); });
    connect(m_minus, &QToolButton::clicked, this, [this] { setStep(StepperStep::minus(m_step, m_min)); });
    m_minus->setEnabled(m_step.count > m_min);
}

QString Stepper::shownText() const { return m_current->text(); }

void Stepper::setStep(StepperStep step)
{
    // Equality covers the edge as well as the count, so the same number with another edge still
    // slides and emits.
    const bool changed = !(step == m_step);
    m_step = step;
    m_minus->setEnabled(m_step.count > m_min);
    if (!changed)
        return;
    slideTo(QString::number(m_step.count), m_step.direction);
    Q_EMIT stepChanged(m_step);
}

void Stepper::slideTo(const QString &text, StepperStep::Edge from)
{
    // The previous valueChanged lambda holds raw pointers to the labels of the last slide, so it
    // must be disconnected before one of them is deleted. Stopping midway emits no finished
    // signal, so m_leaving may be left over from an interrupted slide; otherwise it is null and
    // the delete does nothing.
    m_slide->stop();
    m_slide->disconnect(this);
    delete m_leaving;
    m_leaving = m_current;
    m_current = new QLabel(text, m_window);
    m_current->setFont(countFont());
    m_current->setAlignment(Qt::AlignCenter);
    m_current->setStyleSheet(QStringLiteral("color: white;"));
    m_current->show();
    const QRect home = m_window->rect();
    const int h = home.height(), w = home.width();
    QPoint offset;
    switch (from) {
    case StepperStep::Edge::bottom: offset = QPoint(0, h); break;
    case StepperStep::Edge::top: offset = QPoint(0, -h); break;
    case StepperStep::Edge::leading: offset = QPoint(-w, 0); break;
    case StepperStep::Edge::trailing: offset = QPoint(w, 0); break;
    }
    auto *inFade = new QGraphicsOpacityEffect(m_current);
    m_current->setGraphicsEffect(inFade);
    auto *outFade = new QGraphicsOpacityEffect(m_leaving);
    m_leaving->setGraphicsEffect(outFade);
    QLabel *leaving = m_leaving, *arriving = m_current;
    // Both labels move by the same offset, so they stay one window apart. From the bottom with a
    // height of 90, t = 0.5 puts the new number at y = 45 and the old one at y = -45, each at half
    // opacity.
    const auto place = [=](qreal t) {
        arriving->setGeometry(home.translated(offset * (1 - t)));
        leaving->setGeometry(home.translated(-offset * t));
        inFade->setOpacity(t);
        outFade->setOpacity(1 - t);
    };
    place(0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [place](const QVariant &v) { place(v.toDouble()); });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        delete m_leaving;
        m_leaving = nullptr;
        // Dropping the effect also deletes it, and the resting number is painted directly again.
        m_current->setGraphicsEffect(nullptr);
    });
    m_slide->start();
}

ChangeActionCountView::ChangeActionCountView(const ActionCount &action, EndBlock endBlock, QWidget *parent)
    : QWidget(parent), m_action(action), m_endBlock(std::move(endBlock))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->addStretch(1);
    m_stepper = new Stepper(StepperStep{1, StepperStep::Edge::bottom}, 1, this);
    column->addWidget(m_stepper, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_confirm = new QPushButton(this);
    m_confirm->setFixedHeight(50);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { border-radius: 25px; background: rgba(255,255,255,0.9); "
                                            "color: black; font-weight: 600; }"));
    column->addWidget(m_confirm, 0, Qt::AlignHCenter);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        setFlipped(false);
        if (m_endBlock)
            m_endBlock(m_action, m_stepper->step().count);
    });
    retranslateUi();
    onLanguageChanged(this, [this] { retranslateUi(); });
}

void ChangeActionCountView::retranslateUi() { m_confirm->setText(kitLocalized(QStringLiteral("确定"))); }

void ChangeActionCountView::setFlipped(bool flipped)
{
    if (flipped == m_flipped)
        return;
    m_flipped = flipped;
    Q_EMIT flippedChanged(flipped);
}

void ChangeActionCountView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout centres the button but does not tie its width to the panel's, so it is set on
    // each resize. A width of 333 gives 266, the fraction being cut off.
    m_confirm->setFixedWidth(int(width() * 0.8));
}

void ChangeActionCountView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::fromHex(m_action.backgroundColorHex()));
    p.drawPath(roundedRectPath(rect(), 20));
}
