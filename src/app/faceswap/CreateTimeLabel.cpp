/*
 * Shows a task's age as a gradient caption. The constructor's language hook, setDate and showEvent
 * all lead to retranslateUi, which formats the stored date against the current time, so the age is
 * as of the latest such call.
 */
#include "app/faceswap/CreateTimeLabel.h"

#include "AppBasic/DateUtilities.h"
#include "UIKit/Color.h"
#include "UIKit/KitStyles.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

CreateTimeLabel::CreateTimeLabel(QWidget *parent) : GradientText(parent)
{
    setFont(roundedSystemFont(fontSize));
    setGradient(LinearGradient::appPurpleBlueCyan());
    // Keeps its whole text beside a stretching status bar.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

QString CreateTimeLabel::textFor(const std::optional<QDateTime> &date, const QDateTime &now)
{
    const QString age = date ? kit::relativeAgeText(*date, now, LanguageSettings::shared().locale()).text
                             : localized(QStringLiteral("暂无"));
    return localized(QStringLiteral("创建于")) + QLatin1Char(' ') + age;
}

QList<PrimedText> CreateTimeLabel::textsAhead()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Joins two samples, 300 seconds (5 minutes) and two days old, so the glyphs of both the
    // minute and the day wording are covered.
    return {{roundedSystemFont(fontSize), textFor(now.addSecs(-300), now) + textFor(now.addDays(-2), now), true}};
}

void CreateTimeLabel::setDate(const std::optional<QDateTime> &date)
{
    m_date = date;
    retranslateUi();
}

void CreateTimeLabel::retranslateUi() { setText(textFor(m_date, QDateTime::currentDateTimeUtc())); }

void CreateTimeLabel::showEvent(QShowEvent *event)
{
    GradientText::showEvent(event);
    retranslateUi();
}
