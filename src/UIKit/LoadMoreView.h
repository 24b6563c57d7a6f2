#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ActivityIndicator;
class QAbstractScrollArea;
class QLabel;

enum class LoadingMoreStatus { waitingMore = 0, loading = 1, noMore = 2 };
std::optional<LoadingMoreStatus> loadingMoreStatusFromRaw(int raw);

// The last row of a paged list. While more may come it shows "上拉加载更多" and watches its place:
// once the hint is 30 points inside the bottom of the list's visible area it switches to loading
// and, at most once per 200 ms, runs the list's load action. While loading it shows a spinner (or
// the list's own view); at the end, "已加载全部". The list owns the state and sets it back after
// each page. Each footer throttles under its own identifier, so two lists never swallow each
// other's loads.
class LoadMoreView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(LoadingMoreStatus loadingState READ loadingState WRITE setLoadingState NOTIFY loadingStateChanged)
public:
    explicit LoadMoreView(std::function<void()> runLoadingAction, QWidget *customLoadingMoreView = nullptr,
                          QWidget *parent = nullptr);

    // The list the footer sits in (or below): its scrolling and resizing are watched.
    void attachTo(QAbstractScrollArea *list);

    LoadingMoreStatus loadingState() const { return m_state; }
    void setLoadingState(LoadingMoreStatus state);

    // The rule, given the hint's top and the visible height in the list's coordinates; true when
    // it switched to loading.
    bool checkTrigger(qreal hintTop, qreal visibleHeight);
    // Measures the hint against the attached list now.
    void checkNow();

    QString loadingUID() const { return m_uid; }
    QString throttleIdentifier() const;

    static constexpr qreal triggerDistance = 30;
    static constexpr int throttleMs = 200;

Q_SIGNALS:
    void loadingStateChanged(LoadingMoreStatus state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void retranslateUi();
    void showState();
    void scheduleCheck();

    std::function<void()> m_runLoadingAction;
    QWidget *m_custom;
    QLabel *m_hint;
    QLabel *m_end;
    ActivityIndicator *m_spinner;
    QPointer<QAbstractScrollArea> m_list;
    LoadingMoreStatus m_state = LoadingMoreStatus::waitingMore;
    QString m_uid;
    bool m_checkQueued = false;
};
