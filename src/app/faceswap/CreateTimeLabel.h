#pragma once

#include "UIKit/GlyphPrimer.h"
#include "UIKit/GradientText.h"

#include <QDateTime>

#include <optional>

// "创建于 5 minutes ago": when a task was made, in its largest unit and the app's language, or
// "暂无" when the service sent no time. Worked out again whenever it is shown or the language
// changes.
class CreateTimeLabel : public GradientText
{
    Q_OBJECT
public:
    explicit CreateTimeLabel(QWidget *parent = nullptr);

    void setDate(const std::optional<QDateTime> &date);
    const std::optional<QDateTime> &date() const { return m_date; }

    static QString textFor(const std::optional<QDateTime> &date, const QDateTime &now);
    // Its font with a text of the kind it shows, to draw ahead of a first list of tasks.
    static QList<PrimedText> textsAhead();
    static constexpr int fontSize = 14;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslateUi();
    std::optional<QDateTime> m_date;
};
