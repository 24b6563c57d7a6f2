/*
 * Takes the text of a link, decides whether the app acts on it, and runs the sign-in that a login
 * link starts. handleURL() sorts links by scheme and host and hands a login link to signInLink(),
 * which checks its record and reaches beginSignIn() at once or after a confirmation. beginSignIn()
 * stores the token before signIn() waits for the service, and signIn() later compares the stored
 * token with its own to see whether it is still the current attempt. Links from web pages pass
 * handlePageURL() first. The returned bool only says whether the link was consumed;
 * signInFinished() reports how a started sign-in ended.
 */
#include "AppAccountLogin/URLHandler.h"

#include "AppAccountLogin/AccountLog.h"
#include "AppAccountLogin/ModuleBundle.h"
#include "json/SuperJSON.h"
#include "signin/AppEnviroment.h"
#include "signin/Config.h"

#include <QTimer>
#include <QUrlQuery>

namespace {

const QString kLogin = QStringLiteral("login");
const QString kLogout = QStringLiteral("logout");
const QString kTasks = QStringLiteral("tasks");
const QString kEmojiTasks = QStringLiteral("emojitasks");

// Items whose values never reach the log: the bearer token, and the user record with the e-mail.
const QStringList kHiddenItems{QStringLiteral("token"), QStringLiteral("user")};

// The first item of that name counts; written without "=" it has no value.
std::optional<QString> firstValue(const URLQueryItems &items, QStringView name)
{
    // The search ends at the first match even when it has no value: "token&token=abc" gives
    // nothing, not "abc".
    for (const auto &item : items) {
        if (item.first == name)
            return item.second.isNull() ? std::nullopt : std::optional<QString>(item.second);
    }
    return std::nullopt;
}

URLQueryItems queryItems(const QUrl &url)
{
    // Percent sequences become characters here, so the JSON in "user" is ready to parse. A "+"
    // stays a "+", as QUrlQuery does not read it as a space.
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

// The scheme as written before the first ":", when it has a scheme's letters at all.
QString writtenScheme(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !text.at(0).isLetter() || text.at(0).unicode() > 0x7f)
        return {};
    for (qsizetype i = 1; i < colon; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool allowed = (c < 0x80 && QChar(c).isLetterOrNumber()) || c == u'+' || c == u'-' || c == u'.';
        if (!allowed)
            return {};
    }
    return text.left(colon);
}

QString welcomeBack()
{
    return QStringLiteral("🚀 ") + accountLocalized(QStringLiteral("欢迎回来"));
}

QString signedInText()
{
    return QStringLiteral("😊 ") + accountLocalized(QStringLiteral("登录成功"));
}

} // namespace

URLHandler &URLHandler::shared()
{
    static AppAccountServices *services = new AppAccountServices; // both live until the process ends
    static URLHandler *handler = new URLHandler(*services);
    return *handler;
}

URLHandler::URLHandler(AccountServices &services, QObject *parent) : QObject(parent), m_services(services) { }

QStringList URLHandler::acceptedSchemes()
{
    // An empty list means "not filled yet", so setting an empty list brings the defaults back at
    // the next call.
    if (m_acceptedSchemes.isEmpty())
        m_acceptedSchemes = AppEnviroment::AvaliableSchemes() << QStringLiteral("https");
    return m_acceptedSchemes;
}

QString URLHandler::hiGreeting()
{
    return QStringLiteral("👋 Hi~\u00A0o(*￣▽￣*)ブ");
}

QString URLHandler::logText(const QString &text)
{
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    if (question < 0)
        return text;
    qsizetype end = text.indexOf(QLatin1Char('#'), question);
    if (end < 0)
        end = text.size();
    QStringList items = text.mid(question + 1, end - question - 1).split(QLatin1Char('&'));
    for (QString &item : items) {
        // Only the first "=" separates name and value, so "token=a=b" is cut down to "token=" as a
        // whole.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString written = equals < 0 ? item : item.left(equals);
        // "tok%65n" is a token item too.
        if (kHiddenItems.contains(QUrl::fromPercentEncoding(written.toUtf8())))
            item = written + QLatin1Char('=');
    }
    return text.left(question + 1) + items.join(QLatin1Char('&')) + text.mid(end);
}

bool URLHandler::handleURL(const QString &text, const QStringList &schemes, Source source)
{
    // Measured in UTF-16 units and before any parsing: a text of 16384 units is still read, one of
    // 16385 is not, and the filters never see it.
    if (text.size() > maxURLLength) {
        qCInfo(lcAccount) << "URL dropped: longer than" << maxURLLength << "characters";
        return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    // The filters run before the validity check, so a filter must cope with an invalid URL. Empty
    // functions in the list are skipped.
    for (const auto &filter : urlFilters) {
        if (filter && !filter(url))
            return false;
    }
    // QUrl lowers a scheme's letters: the scheme is compared as written.
    const QString scheme = writtenScheme(text);
    // The match is case-sensitive, so "DROVANE" passes only if `schemes` has that very spelling.
    if (scheme.isEmpty() || !schemes.contains(scheme))
        return false;
    if (!url.isValid()) {
        qCInfo(lcAccount) << "Invalid URL";
        return false;
    }
    if (url.host().isEmpty()) {
        qCInfo(lcAccount) << "Unknown URL, we can't handle this one!";
        return false;
    }
    qCInfo(lcAccount).noquote() << QStringLiteral("外链url:") + logText(text);

    const QString host = url.host();
    // An "https" address never signs anyone in or out.
    if (AppEnviroment::AvaliableSchemes().contains(scheme)) {
        // A refused login link returns false, unlike the other hosts below, which count as handled
        // even if nothing follows. QUrl has lowered the host, so "Login" matches too.
        if (host == kLogin)
            return signInLink(url, source);
        if (host == kLogout) {
            logout();
            return true;
        }
        if (host == kTasks) {
            // Without an "id" nothing is posted, yet the link is consumed. "id=" does post, with
            // an empty text.
            if (const std::optional<QString> id = firstValue(queryItems(url), u"id"))
                m_services.postGoToTasks(*id);
            return true;
        }
        if (host == kEmojiTasks) {
            // A link without "?" passes nothing, while a bare "?" passes an empty list; the
            // receiver can tell the two apart.
            m_services.postGoToEmojiTasks(url.hasQuery() ? std::optional(queryItems(url)) : std::nullopt);
            return true;
        }
    }
    // An invitation link of the login site: greeted, and left to the page.
    if (host == Config::cookieHost() && url.hasQuery() && firstValue(queryItems(url), u"code"))
        m_services.showToast(welcomeBack());
    return false;
}

bool URLHandler::signInLink(const QUrl &url, Source source)
{
    // Only the fixed reason is logged, never a value from the link.
    const auto refuse = [](const char *why) {
        qCInfo(lcAccount).noquote() << "Sign-in link refused:" << why;
        return false;
    };
    if (!url.hasQuery())
        return refuse("no query");
    const URLQueryItems items = queryItems(url);
    const std::optional<QString> user = firstValue(items, u"user");
    if (!user)
        return refuse("no user record");
    const std::optional<QString> token = firstValue(items, u"token");
    if (!token || token->isEmpty())
        return refuse("no token");
    const superjson::SuperJSONDecoder decoder;
    superjson::DecodeResult<HankoCreateUserResponse> decoded =
        superjson::decodeLenient<HankoCreateUserResponse>(user->toUtf8(), decoder);
    if (!decoded)
        return refuse("the user record does not decode");
    const HankoCreateUserResponse record = std::move(*decoded);
    // The lenient decoder reads an object or a list where a text belongs as "": no id either.
    const std::optional<QString> id = record.userIDOrID();
    const std::optional<QString> email = record.emailOrEmailID();
    if (!id || id->isEmpty())
        return refuse("the user record has no id");
    if (!email || email->isEmpty())
        return refuse("the user record has no e-mail");
    qCDebug(lcAccountUser).noquote() << QStringLiteral("外链user:") + *user;
    const std::optional<QString> inviter = firstValue(items, u"inviter");

    if (source == Source::webPage) {
        // No question is asked on this path, because handlePageURL() has checked the page's host.
        // As webPage is also handleURL()'s default source, a caller with a link from the desktop
        // must name Source::desktop.
        beginSignIn(*token, *email, inviter, record);
        return true;
    }
    // Any program of the user's can open a link: the person says whether it is theirs.
    if (m_confirming) {
        // Counts as handled although it is dropped: the open question keeps its own token and
        // record, and a second link cannot swap them.
        qCInfo(lcAccount) << "Sign-in link from outside the app dropped: another one is waiting for an answer";
        return true;
    }
    // Set before the call, so an answer given while confirmSignIn() is still running clears the
    // flag for good.
    m_confirming = true;
    qCInfo(lcAccount) << "Sign-in link from outside the app: asking before signing in";
    QPointer<URLHandler> self(this);
    // The values are copied into the function because the answer can come long after this call,
    // its URL and its items are gone.
    m_services.confirmSignIn(*email, [self, token = *token, email = *email, inviter, record](bool accepted) {
        if (!self)
            return;
        // Cleared for either answer, else every later link from the desktop would be dropped.
        self->m_confirming = false;
        if (!accepted) {
            qCInfo(lcAccount) << "Sign-in link from outside the app declined";
            return;
        }
        self->beginSignIn(token, email, inviter, record);
    });
    return true;
}

void URLHandler::beginSignIn(QString token, QString email, std::optional<QString> inviter,
                             HankoCreateUserResponse record)
{
    m_services.showToast(welcomeBack());
    // Must come before signIn(), which takes a stored token other than its own as a sign that it
    // has been overtaken.
    m_services.storeToken(token);
    m_services.setHankoCookie();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    signIn(std::move(token), std::move(email), std::move(inviter), std::move(record));
}

// The parameters are taken by value because the coroutine still needs them after its waits, when
// the caller's variables are gone.
QCoro::Task<> URLHandler::signIn(QString token, QString email, std::optional<QString> inviter,
                                 HankoCreateUserResponse record)
{
    QPointer<URLHandler> self(this);
    auto creating = m_services.createUser(std::move(email), std::move(inviter));
    const std::optional<APIResonse<VelnoriaUser>> reply = co_await creating;
    // The handler may have been destroyed during the wait; from here on members may only be
    // touched after this check, and no signal is sent.
    if (!self)
        co_return;
    if (!reply || !reply->data) {
        qCInfo(lcAccount) << "Sign-in: the service made no user";
        Q_EMIT signInFinished(false);
        co_return;
    }
    // A later sign-in link, or a sign-out, came while this one was out: the newer one decides.
    if (m_services.token() != token) {
        qCInfo(lcAccount) << "Sign-in: a newer sign-in or a sign-out came first";
        Q_EMIT signInFinished(false);
        co_return;
    }
    m_services.saveUser(MainUser::create(*reply->data, record));
    auto refreshing = m_services.refreshUser();
    // Whatever the refresh yields is not read, so the sign-in goes on with the user saved above.
    co_await refreshing;
    if (!self)
        co_return;
    m_services.showLogin(false);
    m_services.showProfile(false);
    // A reply with data but without `success` still signs in; only the greeting differs.
    const QString greeting = reply->success ? hiGreeting() : signedInText();
    // With `this` as context the timer's call is dropped if the handler goes first, so the
    // captured pointer stays valid. signInFinished() is sent before the toast appears.
    QTimer::singleShot(greetingDelay, Qt::PreciseTimer, this, [this, greeting] { m_services.showToast(greeting); });
    Q_EMIT signInFinished(true);
}

void URLHandler::logout()
{
    m_services.signOut();
    m_services.showLogin(false);
    m_services.showProfile(false);
}

WebSchemeHandlers URLHandler::schemeHandlers(const QStringList &schemes, PageURL pageURL)
{
    WebSchemeHandlers handlers;
    QPointer<URLHandler> self(this);
    for (const QString &scheme : schemes) {
        // The page's address is asked for when a link arrives, not when the handlers are made, so
        // the check sees the page shown at that moment. Once the handler is gone, the function
        // returns false.
        handlers.insert(scheme, [self, schemes, pageURL](const QUrl &url) {
            return self && self->handlePageURL(url, schemes, pageURL ? pageURL() : QUrl());
        });
    }
    return handlers;
}

bool URLHandler::handlePageURL(const QUrl &url, const QStringList &schemes, const QUrl &page)
{
    // Only the login site's own pages call back into the app.
    if (AppEnviroment::AvaliableSchemes().contains(url.scheme()) && page.host() != Config::cookieHost()) {
        qCInfo(lcAccount) << "Link of the app from a page off the login host: cancelled";
        return true;
    }
    // Fully encoded, so that "%26" inside a value does not turn into a separator when the text is
    // parsed again.
    return handleURL(url.toString(QUrl::FullyEncoded), schemes, Source::webPage);
}
