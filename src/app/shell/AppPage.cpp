/*
 * Builds page values and derives their titles, names, equality and hash from the kind and its
 * payload. The factories start from a default page and then set kind and payload together, which
 * the public constructor cannot do. Comparison and hashing rely on that pairing, as they read just
 * the payload that belongs to the kind.
 */
#include "app/shell/AppPage.h"

#include "records/EmojiTask.h"
#include "records/FaceTask.h"

namespace {

// A shared record matches itself without a field comparison, and two nulls match; a null against a
// record does not.
template <class T>
bool samePayload(const std::shared_ptr<const T> &a, const std::shared_ptr<const T> &b)
{
    if (a == b)
        return true;
    return a && b && *a == *b;
}

} // namespace

AppPage::AppPage(Kind kind) : m_kind(kind)
{
    // These kinds need a payload, so they must come from the factories. The assert is compiled out
    // of release builds.
    Q_ASSERT(kind != Kind::taskDetail && kind != Kind::emojiDetail && kind != Kind::tutorialWebView);
}

AppPage AppPage::taskDetail(std::shared_ptr<const FaceTask> task)
{
    // hashKey() dereferences the record, so the task must not be null.
    Q_ASSERT(task);
    AppPage page;
    page.m_kind = Kind::taskDetail;
    page.m_faceTask = std::move(task);
    return page;
}

AppPage AppPage::taskDetail(const FaceTask &task)
{
    return taskDetail(std::make_shared<const FaceTask>(task));
}

AppPage AppPage::emojiDetail(std::shared_ptr<const EmojiTask> task)
{
    Q_ASSERT(task);
    AppPage page;
    page.m_kind = Kind::emojiDetail;
    page.m_emojiTask = std::move(task);
    return page;
}

AppPage AppPage::tutorialWebView(const QUrl &url)
{
    AppPage page;
    page.m_kind = Kind::tutorialWebView;
    page.m_url = url;
    return page;
}

QString AppPage::title() const
{
    switch (m_kind) {
    case Kind::taskDetail:
        return QStringLiteral("换脸任务详情");
    case Kind::emojiDetail:
        return QStringLiteral("Emoji详情");
    case Kind::tutorialWebView:
        return QStringLiteral("网页");
    case Kind::createNew:
        return QStringLiteral("新增换脸任务");
    case Kind::tasklist:
        return QStringLiteral("我的换脸任务");
    case Kind::createEmoji:
        return QStringLiteral("创造Emoji");
    case Kind::emojilist:
        return QStringLiteral("我的Emoji任务");
    case Kind::publicemoji:
        return QStringLiteral("Emoji社区");
    // There is no default label, so a compiler that checks switches can point out a kind added
    // later without a title.
    case Kind::previewNewTask:
        break;
    }
    return QStringLiteral("预览任务");
}

QString AppPage::caseName() const
{
    switch (m_kind) {
    case Kind::taskDetail:
        return QStringLiteral("taskDetail");
    case Kind::emojiDetail:
        return QStringLiteral("emojiDetail");
    case Kind::tutorialWebView:
        return QStringLiteral("tutorialWebView");
    case Kind::createNew:
        return QStringLiteral("createNew");
    case Kind::tasklist:
        return QStringLiteral("tasklist");
    case Kind::createEmoji:
        return QStringLiteral("createEmoji");
    case Kind::emojilist:
        return QStringLiteral("emojilist");
    case Kind::publicemoji:
        return QStringLiteral("publicemoji");
    case Kind::previewNewTask:
        break;
    }
    return QStringLiteral("previewNewTask");
}

QString AppPage::hashKey() const
{
    switch (m_kind) {
    case Kind::taskDetail:
        return m_faceTask->ID;
    case Kind::emojiDetail:
        return m_emojiTask->ID;
    case Kind::tutorialWebView:
        return m_url.toString(QUrl::FullyEncoded);
    default:
        return caseName();
    }
}

bool operator==(const AppPage &a, const AppPage &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case AppPage::Kind::taskDetail:
        return samePayload(a.m_faceTask, b.m_faceTask);
    case AppPage::Kind::emojiDetail:
        return samePayload(a.m_emojiTask, b.m_emojiTask);
    case AppPage::Kind::tutorialWebView:
        return a.m_url == b.m_url;
    default:
        return true;
    }
}

// The kind is not mixed in: a face task and an emoji task that both have ID "7" get the same hash,
// and operator== tells them apart by kind.
size_t qHash(const AppPage &page, size_t seed)
{
    return qHash(page.hashKey(), seed);
}

QString describe(const std::optional<AppPage> &page)
{
    if (!page)
        return QStringLiteral("nil");
    switch (page->kind()) {
    case AppPage::Kind::taskDetail:
    case AppPage::Kind::emojiDetail:
    case AppPage::Kind::tutorialWebView:
        // One arg() call fills both places in a single pass, so a percent escape in the address,
        // such as %20, is not read as a place marker.
        return QStringLiteral("Optional(%1(%2))").arg(page->caseName(), page->hashKey());
    default:
        return QStringLiteral("Optional(%1)").arg(page->caseName());
    }
}
