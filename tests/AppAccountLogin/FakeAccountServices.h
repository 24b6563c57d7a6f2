/*
 * Answers the account module's calls from plain fields a test can set, and writes what was asked
 * into one shared record for the test to read afterwards. The token is live state: storeToken()
 * and signOut() change what token() returns and what setHankoCookie() notes next. createUser() and
 * refreshUser() suspend on a timer, so they finish only while an event loop runs. A confirmation
 * stays open until the test calls the stored answer itself.
 */
#pragma once

#include "AppAccountLogin/AccountServices.h"

#include <QStringList>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>
#include <memory>

// Account services that only record what the URL handler asks of them. The records live on the
// heap, so a coroutine that resumes after the fake has gone writes nowhere it should not.
class FakeAccountServices : public AccountServices
{
public:
    struct Record {
        std::optional<QString> token;
        QStringList cookies;     // the token each "hanko" cookie was set from
        QStringList createUser;  // "e-mail|inviter"
        QList<MainUserPtr> saved;
        QStringList toasts;
        QStringList events;      // "go_to_tasks:42", "go_to_emoji_tasks:id=7&x=1"
        QStringList asked;       // the e-mails a confirmation named
        QStringList sequence;    // every call, in order
        int signOuts = 0;
    };
    std::shared_ptr<Record> record = std::make_shared<Record>();

    // What "/createUser" gives, and how long it takes.
    std::optional<APIResonse<VelnoriaUser>> reply;
    // Read when createUser() starts, so a change made during the wait affects only later calls;
    // the same holds for reply and refreshDelay.
    std::chrono::milliseconds createDelay{10};
    std::chrono::milliseconds refreshDelay{10};
    // The answers a confirmation is waiting for; the test calls them.
    QList<std::function<void(bool)>> pendingAnswers;

    FakeAccountServices()
    {
        // A token exists from the start, so a cookie set before storeToken() is recorded as
        // "OLD-TOKEN" and can be told from one set after it.
        record->token = QStringLiteral("OLD-TOKEN");
        VelnoriaUser user;
        user.UserID = QStringLiteral("svc-user");
        user.UserName = QStringLiteral("Ada");
        APIResonse<VelnoriaUser> envelope;
        envelope.success = true;
        envelope.data = user;
        reply = envelope;
    }

    void showToast(const QString &title) override
    {
        record->toasts << title;
        record->sequence << QStringLiteral("toast:") + title;
    }
    std::optional<QString> token() const override { return record->token; }
    void storeToken(const QString &token) override
    {
        record->token = token;
        record->sequence << QStringLiteral("token");
    }
    void setHankoCookie() override
    {
        record->cookies << record->token.value_or(QString());
        record->sequence << QStringLiteral("cookie");
    }
    QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> createUser(QString email,
                                                                   std::optional<QString> inviter) override
    {
        // What is needed after the wait is copied into the coroutine's frame first. Past the
        // co_await neither `this` nor its fields may be touched, since the test may have destroyed
        // the fake by then.
        const std::shared_ptr<Record> out = record;
        const std::optional<APIResonse<VelnoriaUser>> answer = reply;
        const std::chrono::milliseconds delay = createDelay;
        out->createUser << email + QLatin1Char('|') + inviter.value_or(QString());
        out->sequence << QStringLiteral("createUser");
        auto waiting = QCoro::sleepFor(delay);
        co_await waiting;
        co_return answer;
    }
    void saveUser(const MainUserPtr &user) override
    {
        record->saved << user;
        record->sequence << QStringLiteral("save");
    }
    QCoro::Task<> refreshUser() override
    {
        const std::shared_ptr<Record> out = record;
        const std::chrono::milliseconds delay = refreshDelay;
        // Written before the wait, with "refreshed" after it, so the calls that arrive while a
        // refresh is under way show up between the two entries.
        out->sequence << QStringLiteral("refresh");
        auto waiting = QCoro::sleepFor(delay);
        co_await waiting;
        out->sequence << QStringLiteral("refreshed");
    }
    void signOut() override
    {
        ++record->signOuts;
        // From here token() gives none, and a later setHankoCookie() records an empty string.
        record->token.reset();
        record->sequence << QStringLiteral("signOut");
    }
    // The flag is formatted as a number: showing gives "login:1", hiding "login:0".
    void showLogin(bool show) override { record->sequence << QStringLiteral("login:%1").arg(show); }
    void showProfile(bool show) override { record->sequence << QStringLiteral("profile:%1").arg(show); }
    // Goes to events alone, so its place among the calls in sequence is not recorded.
    void postGoToTasks(const QString &id) override { record->events << QStringLiteral("go_to_tasks:") + id; }
    void postGoToEmojiTasks(const std::optional<URLQueryItems> &items) override
    {
        // No items at all and an empty list are kept apart: the first gives "(none)", the second
        // nothing after the colon.
        if (!items) {
            record->events << QStringLiteral("go_to_emoji_tasks:(none)");
            return;
        }
        QStringList parts;
        // A null value gives "x(no value)", while an empty but non-null one gives "x=", so a test
        // can tell the two forms apart.
        for (const auto &[name, value] : *items)
            parts << (value.isNull() ? name + QStringLiteral("(no value)") : name + QLatin1Char('=') + value);
        record->events << QStringLiteral("go_to_emoji_tasks:") + parts.join(QLatin1Char('&'));
    }
    void confirmSignIn(const QString &email, std::function<void(bool)> answer) override
    {
        record->asked << email;
        pendingAnswers << std::move(answer);
    }

    // The calls of the sheets, in order.
    QStringList sheetCalls() const
    {
        QStringList out;
        for (const QString &call : record->sequence) {
            if (call.startsWith(QLatin1String("login:")) || call.startsWith(QLatin1String("profile:")))
                out << call;
        }
        return out;
    }
};
