/*
 * Serves the browser side of the service: sign-in, profile, sign-out and a few fixed pages. handle
 * picks the page by path and method. A posted e-mail goes through loginSubmit, which signs the
 * user in, issues a token, sets it as the "hanko" cookie and redirects to the app's own address
 * scheme with the same token. Later requests are recognised by visitor from that cookie. Users and
 * tokens live in ServiceState; the one thing kept here is the drawn code picture.
 */
#include "WebPages.h"

#include "ImageMaker.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

// toHtmlEscaped leaves the single quote alone, so it is replaced here and the result fits
// attributes in either kind of quotes.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped().replace('\'', QLatin1String("&#39;"));
}

// The title is escaped here but the body goes in as markup, so callers must escape any user text
// in it. Both values are filled in by one arg call, so a "%1" inside the title is not replaced in
// turn.
QString page(const QString& title, const QString& body)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><style>"
               "body{font-family:sans-serif;margin:0;background:#f4f8fa;color:#1d2b33}"
               "main{max-width:440px;margin:48px auto;padding:28px;background:#fff;border-radius:14px;"
               "box-shadow:0 2px 12px rgba(0,0,0,.08)}"
               "h1{font-size:22px;margin-top:0}label{display:block;margin:16px 0 6px}"
               "input[type=email]{width:100%;box-sizing:border-box;padding:10px;font-size:16px;"
               "border:1px solid #b8c7cf;border-radius:8px}"
               "button{margin-top:18px;width:100%;padding:11px;font-size:16px;border:0;border-radius:8px;"
               "background:#38B2CD;color:#fff}.note{color:#5b6b73;font-size:14px}"
               ".error{color:#c0392b}dl{display:grid;grid-template-columns:auto 1fr;gap:6px 14px}"
               "dt{color:#5b6b73}dd{margin:0}a{color:#2185a0}"
               "</style></head><body><main>%2</main></body></html>\n")
        .arg(escaped(title), body);
}

bool isEmail(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return text.size() <= 254 && pattern.match(text).hasMatch();
}

// Wider than the 8 characters uniqueCode makes, because a seed can name its own codes. It checks
// the form only; inviterOfCode tells whether the code exists.
bool isCode(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    return pattern.match(text).hasMatch();
}

QString cookieValue(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& pair : header.split(';')) {
        const QByteArray trimmed = pair.trimmed();
        // The name is compared together with its "=", so a cookie whose name merely begins the
        // same way is not taken. The first match wins.
        if (trimmed.startsWith(name + '='))
            return QString::fromUtf8(trimmed.mid(name.size() + 1));
    }
    return {};
}

} // namespace

WebPages::WebPages(ServiceState* state, const ServiceOptions* options)
    : m_state(state), m_options(options)
{
}

// Returns nothing for a path that is not a page here, leaving it to the caller. The list at the
// end is reached only when no branch matched, so a known path there means a wrong method. A new
// page needs both a branch and an entry in that list.
std::optional<HttpReply> WebPages::handle(const HttpExchange& exchange)
{
    const QString& path = exchange.path;
    const bool get = exchange.method == "GET";
    const bool post = exchange.method == "POST";
    if (path == QLatin1String("/") && get)
        return loginPage(exchange);
    if (path == QLatin1String("/login") && post)
        return loginSubmit(exchange);
    if (path == QLatin1String("/login") && get)
        return HttpReply::redirect(303, "/");
    if (path == QLatin1String("/profile") && get)
        return profilePage(exchange);
    if (path == QLatin1String("/logout") && post)
        return logoutSubmit();
    if (path == QLatin1String("/tovix/how-to-use.html") && get)
        return helpPage();
    if (path == QLatin1String("/tovix/tovix_qr_code.JPG") && get)
        return codePicture();
    if (path == QLatin1String("/pages/Tovix-Privacy-Policy") && get)
        return policyPage(true);
    if (path == QLatin1String("/pages/Tovix-usage") && get)
        return policyPage(false);
    static const QStringList pages{"/", "/login", "/profile", "/logout", "/tovix/how-to-use.html",
                                   "/tovix/tovix_qr_code.JPG", "/pages/Tovix-Privacy-Policy",
                                   "/pages/Tovix-usage"};
    if (pages.contains(path))
        return HttpReply::html(405, page(QStringLiteral("Tovix"), QStringLiteral("<p>Method not allowed.</p>")));
    return std::nullopt;
}

// The user is sent as compact JSON, whose quotes and braces must be percent-encoded to fit in a
// query. The inviter item is left out when there is none.
QByteArray WebPages::loginCallback(const QString& token, const AuthUser& user, const QString& inviterId)
{
    QByteArray url = "drovane://login?token=" + QUrl::toPercentEncoding(token) + "&user="
        + QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact)));
    if (!inviterId.isEmpty())
        url += "&inviter=" + QUrl::toPercentEncoding(inviterId);
    return url;
}

// Decodes a URL-encoded form. A plus becomes a space before the percent codes are read, so that
// %2B remains a plus: "a%2Bb+c" gives "a+b c". Pairs without "=" or without a name are skipped,
// and the first of a repeated name is kept.
QHash<QString, QString> WebPages::parseForm(const QByteArray& body)
{
    QHash<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq <= 0)
            continue;
        auto decode = [](QByteArray text) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
        };
        const QString name = decode(pair.left(eq));
        if (!fields.contains(name))
            fields.insert(name, decode(pair.mid(eq + 1)));
    }
    return fields;
}

// The cookie comes first, and the Authorization header is read only when the cookie is missing or
// empty; a stale cookie does not fall back to it. Null means not signed in. The check also counts
// as a use of the token.
const AuthUser* WebPages::visitor(const HttpExchange& exchange)
{
    QString token = cookieValue(exchange.header("Cookie"), "hanko");
    const QByteArray authorization = exchange.header("Authorization");
    if (token.isEmpty() && authorization.startsWith("Bearer "))
        token = QString::fromUtf8(authorization.mid(7));
    QString userId;
    if (m_state->checkToken(token, &userId) != ServiceState::TokenStatus::Valid)
        return nullptr;
    return m_state->authUser(userId);
}

// Also shown again by loginSubmit with a message and an error status. The invitation code then
// comes from the posted form instead of the query, so it survives a mistyped e-mail. A code nobody
// owns is dropped without a message.
HttpReply WebPages::loginPage(const HttpExchange& exchange, const QString& message, int status)
{
    QString code = exchange.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (exchange.method == "POST")
        code = parseForm(exchange.body).value(QStringLiteral("code"));
    QString body = QStringLiteral("<h1>登录 Tovix</h1><p class=\"note\">Sign in with your e-mail address.</p>");
    if (!message.isEmpty())
        body += QStringLiteral("<p class=\"error\">%1</p>").arg(escaped(message));
    QString hidden;
    if (isCode(code)) {
        if (const std::optional<QString> inviter = m_state->inviterOfCode(code)) {
            const ServiceUser* user = m_state->user(*inviter);
            body += QStringLiteral("<p class=\"note\">🎁 %1 邀请你加入 Tovix (code %2)</p>")
                        .arg(escaped(user ? user->name : *inviter), escaped(code));
            hidden = QStringLiteral("<input type=\"hidden\" name=\"code\" value=\"%1\">").arg(escaped(code));
        }
    }
    body += QStringLiteral("<form method=\"post\" action=\"/login\">%1"
                           "<label for=\"email\">邮箱 / E-mail</label>"
                           "<input id=\"email\" name=\"email\" type=\"email\" required autofocus "
                           "autocomplete=\"email\" placeholder=\"you@example.com\">"
                           "<button type=\"submit\">继续 / Continue</button></form>")
                .arg(hidden);
    // Someone already signed in gets a second form that posts the known e-mail, so continuing
    // takes one click and yields a new token.
    if (const AuthUser* user = visitor(exchange)) {
        body += QStringLiteral("<form method=\"post\" action=\"/login\">%1"
                               "<input type=\"hidden\" name=\"email\" value=\"%2\">"
                               "<button type=\"submit\">以 %3 继续 / Continue as %3</button></form>")
                    .arg(hidden, escaped(user->email), escaped(user->email));
    }
    body += QStringLiteral("<p class=\"note\"><a href=\"/pages/Tovix-usage\">使用条款</a> · "
                           "<a href=\"/pages/Tovix-Privacy-Policy\">隐私政策</a></p>");
    return HttpReply::html(status, page(QStringLiteral("登录 Tovix"), body));
}

// The inviter is only passed on in the callback address. No service user is made and no reward is
// given at this point; that happens in createUser.
HttpReply WebPages::loginSubmit(const HttpExchange& exchange)
{
    if (exchange.body.size() > m_options->maxBodyBytes)
        return loginPage(exchange, QStringLiteral("The form is too large."), 413);
    const QHash<QString, QString> form = parseForm(exchange.body);
    const QString email = form.value(QStringLiteral("email")).trimmed();
    if (!isEmail(email))
        return loginPage(exchange, QStringLiteral("请输入有效的邮箱 / Please enter a valid e-mail address."), 400);
    const AuthUser* user = m_state->signIn(email);
    // A null user also ends in an empty token, so the one test below covers both kinds of full
    // table, and user is not null after it.
    const QString token = user ? m_state->issueToken(user->userId, m_options->tokenTtlSeconds) : QString();
    if (token.isEmpty())
        return loginPage(exchange, QStringLiteral("The service is full; restart it."), 503);
    QString inviter;
    const QString code = form.value(QStringLiteral("code"));
    if (isCode(code))
        inviter = m_state->inviterOfCode(code).value_or(QString());
    // Opening one's own invitation link must not name oneself as the inviter.
    if (inviter == user->userId)
        inviter.clear();
    HttpReply reply = HttpReply::redirect(303, loginCallback(token, *user, inviter));
    // Without Max-Age the browser keeps the cookie for its session only. HttpOnly hides it from
    // page scripts, and Lax keeps it off posts from other sites while links to these pages still
    // carry it.
    reply.withHeader("Set-Cookie", "hanko=" + token.toUtf8() + "; Path=/; HttpOnly; SameSite=Lax");
    return reply;
}

HttpReply WebPages::profilePage(const HttpExchange& exchange)
{
    const AuthUser* auth = visitor(exchange);
    if (!auth) {
        return HttpReply::html(200, page(QStringLiteral("Tovix"),
                                         QStringLiteral("<h1>未登录 / Not signed in</h1>"
                                                        "<p><a href=\"/\">登录 / Sign in</a></p>")));
    }
    const ServiceUser* user = m_state->user(auth->userId);
    QString body = QStringLiteral("<h1>我的账户 / Account</h1><dl><dt>邮箱</dt><dd>%1</dd>")
                       .arg(escaped(auth->email));
    if (user) {
        // loginPage reads this "code" from the query, shows the inviter's name and carries the
        // code along in its form.
        const QString link = m_state->origin() + QStringLiteral("/?code=") + user->code;
        body += QStringLiteral("<dt>昵称</dt><dd>%1</dd><dt>额度</dt><dd>%2</dd>"
                               "<dt>邀请</dt><dd>%3</dd><dt>邀请链接</dt><dd><a href=\"%4\">%4</a></dd>")
                    .arg(escaped(user->name))
                    .arg(user->tokens)
                    .arg(user->invitations)
                    .arg(escaped(link));
    }
    body += QStringLiteral("</dl><form method=\"post\" action=\"/logout\">"
                           "<button type=\"submit\">退出登录 / Sign out</button></form>");
    return HttpReply::html(200, page(QStringLiteral("我的账户"), body));
}

HttpReply WebPages::logoutSubmit()
{
    HttpReply reply = HttpReply::redirect(303, "drovane://logout");
    // Max-Age=0 makes the browser drop the cookie. Name and path must equal those set in
    // loginSubmit, or the old cookie would stay.
    reply.withHeader("Set-Cookie", "hanko=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
    return reply;
}

HttpReply WebPages::helpPage()
{
    const QString body = QStringLiteral(
        "<h1>使用指南 / How to use</h1><ol>"
        "<li>上传一张清晰的正脸照片作为头像。</li>"
        "<li>选择一张垫图，或上传你自己的。</li>"
        "<li>提交换脸任务，几秒后在任务列表里查看结果。</li>"
        "<li>在“创造Emoji”里写一句话，生成表情贴纸。</li></ol>"
        "<p>加入答疑群：</p><p><img src=\"/tovix/tovix_qr_code.JPG\" width=\"200\" height=\"200\" "
        "alt=\"QR code\"></p>");
    return HttpReply::html(200, page(QStringLiteral("使用指南"), body));
}

// The title is escaped for the heading here and again by page for its own title element, each time
// from the plain text.
HttpReply WebPages::policyPage(bool privacy)
{
    const QString title = privacy ? QStringLiteral("隐私政策 / Privacy Policy") : QStringLiteral("使用条款 / Terms of Use");
    const QString text = privacy
        ? QStringLiteral("<p>This local service keeps every picture and record in memory and in a "
                         "temporary folder on this computer, and deletes them when it stops.</p>")
        : QStringLiteral("<p>This local service stands in for the online service during development "
                         "and tests. It makes no promises about the pictures it draws.</p>");
    return HttpReply::html(200, page(title, QStringLiteral("<h1>%1</h1>%2").arg(escaped(title), text)));
}

HttpReply WebPages::codePicture()
{
    // Drawn at the first request and kept for later ones. The buffer writes straight into
    // m_codePicture, and an empty array means not drawn yet, so a save that wrote nothing is tried
    // again next time.
    if (m_codePicture.isEmpty()) {
        QBuffer buffer(&m_codePicture);
        buffer.open(QIODevice::WriteOnly);
        ImageMaker::drawCodePicture().save(&buffer, "JPEG", 90);
    }
    return HttpReply::content(200, m_codePicture, "image/jpeg");
}
