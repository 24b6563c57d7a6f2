#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

// The number shown and the edge the next number slides in from.
struct StepperStep
{
    enum class Edge { top, leading, bottom, trailing };
    qint64 count = 1;
    Edge direction = Edge::bottom;

    friend bool operator==(const StepperStep &, const StepperStep &) = default;

    // Plus slides in from the bottom, minus from the top; neither goes below `min`, and neither
    // wraps at the ends of the 64-bit range.
    static StepperStep plus(StepperStep step, qint64 min);
    static StepperStep minus(StepperStep step, qint64 min);
};

// A large count between a plus and a minus button; the new number slides in (from below after
// plus, from above after minus) while the old one fades out. Minus is disabled at or below `min`.
class Stepper : public QWidget
{
    Q_OBJECT
public:
    explicit Stepper(StepperStep step = {}, qint64 min = 1, QWidget *parent = nullptr);

    StepperStep step() const { return m_step; }
    void setStep(StepperStep step);
    qint64 minimum() const { return m_min; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }
    QString shownText() const;

Q_SIGNALS:
    void stepChanged(StepperStep step);

private:
    void slideTo(const QString &text, StepperStep::Edge from);

    StepperStep m_step;
    qint64 m_min;
    QToolButton *m_plus;
    QToolButton *m_minus;
    QWidget *m_window;
    QLabel *m_current;
    QLabel *m_leaving = nullptr;
    QVariantAnimation *m_slide;
};

// What a count is chosen for: only its colour is read here.
class ActionCount
{
public:
    virtual ~ActionCount() = default;
    virtual QString name() const = 0;
    virtual QString backgroundColorHex() const = 0;
    virtual qint64 currentCount() const = 0;
};

// A rounded panel in the item's colour holding a Stepper from 1 and a "确定" button. Confirming
// first reports the panel as no longer flipped, then hands the item and the count to `endBlock`.
class ChangeActionCountView : public QWidget
{
    Q_OBJECT
public:
    using EndBlock = std::function<void(const ActionCount &action, qint64 count)>;
    ChangeActionCountView(const ActionCount &action, EndBlock endBlock = {}, QWidget *parent = nullptr);

    Stepper *stepper() const { return m_stepper; }
    QPushButton *confirmButton() const { return m_confirm; }
    bool flipped() const { return m_flipped; }
    void setFlipped(bool flipped);

Q_SIGNALS:
    void flippedChanged(bool flipped);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslateUi();

    const ActionCount &m_action;
    EndBlock m_endBlock;
    Stepper *m_stepper;
    QPushButton *m_confirm;
    bool m_flipped = true;
};
