/*
 * Stores the progress of the first-run hints and moves it forward. CurrentIntroStep reads and
 * writes one settings entry and passes its changes on to observers. advanceIntroStep() reads that
 * entry, then leaves the next write to the scheduler it is given, so the pause between hints is
 * simply a time with no step stored.
 */
#include "app/shell/IntroStep.h"

#include "AppBasic/AppSettings.h"
#include "signin/AppEnviroment.h"
#include "signin/SettingsKeys.h"

#include <QObject>

namespace {

constexpr double kFirstStepDelay = 3.0;
constexpr double kNextStepDelay = 1.0;

} // namespace

QString hintText(IntroStep step)
{
    switch (step) {
    case IntroStep::newAvatar:
        return QStringLiteral("点击上传新头像");
    case IntroStep::newBody:
        return QStringLiteral("点击上传新垫图");
    case IntroStep::scrollAvatar:
        return QStringLiteral("滑动选择头像");
    case IntroStep::scrollBody:
        return QStringLiteral("滑动选择垫图");
    case IntroStep::delAvatar:
        return QStringLiteral("长按删除我的头像");
    case IntroStep::delBody:
        return QStringLiteral("长按删除我的垫图");
    case IntroStep::done:
        // There is no default case, so compilers can warn when a new step is not handled; done
        // takes the text after the switch.
        break;
    }
    return QStringLiteral("已完成");
}

QString localizationKey(IntroStep step)
{
    switch (step) {
    case IntroStep::newAvatar:
        return QStringLiteral("FirstIntronewAvatar");
    case IntroStep::newBody:
        return QStringLiteral("FirstIntronewBody");
    case IntroStep::scrollAvatar:
        return QStringLiteral("FirstIntroscrollAvatar");
    case IntroStep::scrollBody:
        return QStringLiteral("FirstIntroscrollBody");
    case IntroStep::delAvatar:
        return QStringLiteral("FirstIntrodelAvatar");
    case IntroStep::delBody:
        return QStringLiteral("FirstIntrodelBody");
    case IntroStep::done:
        break;
    }
    return QStringLiteral("FirstIntrodelDone");
}

std::optional<IntroStep> introStepFromRaw(int raw)
{
    // The check comes before the cast because casting an int to the enum checks nothing: 6 gives
    // done, 7 gives no step.
    if (raw < int(IntroStep::newAvatar) || raw > int(IntroStep::done))
        return std::nullopt;
    return IntroStep(raw);
}

std::optional<IntroStep> CurrentIntroStep::value()
{
    const QVariant stored = AppSettings::shared().value(AppEnviroment::sharedDefaults(), key());
    // A missing entry is an invalid QVariant and fails here too, as does a number stored as a
    // number rather than as text.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const int raw = stored.toString().toInt(&ok);
    // Text such as "abc" fails the conversion; "7" converts but is refused by the range check.
    return ok ? introStepFromRaw(raw) : std::nullopt;
}

void CurrentIntroStep::setValue(std::optional<IntroStep> step)
{
    if (step)
        AppSettings::shared().setValue(AppEnviroment::sharedDefaults(), key(), QString::number(int(*step)));
    else
        AppSettings::shared().remove(AppEnviroment::sharedDefaults(), key());
}

QMetaObject::Connection CurrentIntroStep::observe(const QObject *context, std::function<void()> onChange)
{
    return QObject::connect(&AppSettings::shared(), &AppSettings::changed, context,
                            [onChange = std::move(onChange)](AppSettings::Suite suite, const QString &changed) {
                                // The signal covers other settings as well, so both suite and key
                                // must match.
                                if (suite == AppEnviroment::sharedDefaults() && changed == key())
                                    onChange();
                            });
}

void advanceIntroStep(const Scheduler &schedule)
{
    if (!SettingsKeys::mainUser())
        return;
    const std::optional<IntroStep> current = CurrentIntroStep::value();
    // An empty optional never equals done, so having no step passes on to the next test.
    if (current == IntroStep::done)
        return;
    if (!current) {
        schedule(kFirstStepDelay, [] { CurrentIntroStep::setValue(IntroStep::newAvatar); });
        return;
    }
    // With done ruled out above, adding one stays inside the enum: delBody is 5 and becomes done,
    // 6.
    const IntroStep next = IntroStep(int(*current) + 1);
    // Clears the entry during the pause. The next step is therefore worked out first and captured
    // by value, as the entry can no longer tell it.
    CurrentIntroStep::setValue(std::nullopt);
    schedule(kNextStepDelay, [next] { CurrentIntroStep::setValue(next); });
}
