#pragma once

#include "app/shell/Scheduler.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// The face-swap page's first-run hints, one gesture at a time, in this order.
enum class IntroStep : int { newAvatar = 0, newBody, scrollAvatar, scrollBody, delAvatar, delBody, done };

// "点击上传新头像" … "已完成".
QString hintText(IntroStep step);
// "FirstIntro" and the step's name ("FirstIntrodelDone" for done).
QString localizationKey(IntroStep step);
// The step with that raw value; nothing outside 0 to 6.
std::optional<IntroStep> introStepFromRaw(int raw);

// The current step, "currentIntroStep" in the shared suite: the raw value as decimal text; nothing
// stored (a new installation) is no step, and so is any text that is not a step's.
class CurrentIntroStep
{
public:
    CurrentIntroStep() = delete;

    static QString key() { return QStringLiteral("currentIntroStep"); }
    static std::optional<IntroStep> value();
    // No step removes the entry.
    static void setValue(std::optional<IntroStep> step);
    // Calls `onChange` after each write, for as long as `context` lives.
    static QMetaObject::Connection observe(const QObject *context, std::function<void()> onChange);
};

// Moves the hints on, while a user is signed in and the steps are not done: from no step, the first
// step 3 s later; otherwise no step at once and the next step 1 s later. The step to store is fixed
// now; the scheduled store checks nothing and is never cancelled. GUI thread.
void advanceIntroStep(const Scheduler &schedule = mainQueueScheduler());
