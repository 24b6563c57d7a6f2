#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

struct EmojiTask;
struct FaceTask;

// A page of the three-column window: a list or form of the content column, or a detail page of the
// detail column. The two detail pages of a task carry the shared record they were built with; the
// web page carries its address. A small value: copy it freely.
class AppPage
{
public:
    enum class Kind {
        taskDetail,
        emojiDetail,
        tutorialWebView,
        createNew,
        tasklist,
        createEmoji,
        emojilist,
        publicemoji,
        previewNewTask,
    };

    // A page without payload (any kind but the three detail pages that carry one).
    explicit AppPage(Kind kind = Kind::createNew);

    static AppPage taskDetail(std::shared_ptr<const FaceTask> task);
    static AppPage taskDetail(const FaceTask &task); // shares a copy
    static AppPage emojiDetail(std::shared_ptr<const EmojiTask> task);
    static AppPage tutorialWebView(const QUrl &url);

    Kind kind() const { return m_kind; }
    // The payload; null or empty for the other kinds.
    const std::shared_ptr<const FaceTask> &faceTask() const { return m_faceTask; }
    const std::shared_ptr<const EmojiTask> &emojiTask() const { return m_emojiTask; }
    QUrl url() const { return m_url; }

    // The fixed Chinese title ("新增换脸任务", ...); show it through localized(), it is a key.
    QString title() const;
    // The task's ID, the address, or the case name: the one value the hash is fed.
    QString hashKey() const;
    // "createNew", "taskDetail", ...
    QString caseName() const;

    // Different kinds never; tasks by their records' equality; addresses by equality.
    friend bool operator==(const AppPage &a, const AppPage &b);

private:
    Kind m_kind;
    std::shared_ptr<const FaceTask> m_faceTask;
    std::shared_ptr<const EmojiTask> m_emojiTask;
    QUrl m_url;
};

size_t qHash(const AppPage &page, size_t seed = 0);

// The text form the selection store prints: "Optional(createNew)", "Optional(taskDetail(<ID>))",
// "Optional(tutorialWebView(<address>))", or "nil".
QString describe(const std::optional<AppPage> &page);

Q_DECLARE_METATYPE(AppPage)
