#pragma once

#include "app/shell/JIN.h"

#include <QObject>
#include <QVariant>

#include <optional>

// App-wide interface state shared by screens that do not own each other. Every assignment is
// announced, also when the value does not change. GUI thread only.
class GlobalKeys : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)
    Q_PROPERTY(bool showGoodReview READ showGoodReview WRITE setShowGoodReview NOTIFY showGoodReviewChanged)
    Q_PROPERTY(bool uploadingFlag READ uploadingFlag WRITE setUploadingFlag NOTIFY uploadingFlagChanged)
    Q_PROPERTY(bool showAirplaneLoadingView READ showAirplaneLoadingView WRITE setShowAirplaneLoadingView
                   NOTIFY showAirplaneLoadingViewChanged)
    Q_PROPERTY(bool shouldShowShareSheet READ shouldShowShareSheet WRITE setShouldShowShareSheet
                   NOTIFY shouldShowShareSheetChanged)
public:
    static GlobalKeys &shared();
    explicit GlobalKeys(QObject *parent = nullptr);

    // The settings sheet is up; dimmed while showGoodReview.
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool value);
    bool showGoodReview() const { return m_showGoodReview; }
    void setShowGoodReview(bool value);

    // The template (body) and the portrait chosen for the next face-swap task.
    const std::optional<JIN> &selectedJin() const { return m_selectedJin; }
    void setSelectedJin(const std::optional<JIN> &jin);
    const std::optional<JIN> &selectedMe() const { return m_selectedMe; }
    void setSelectedMe(const std::optional<JIN> &jin);

    // A face-swap submission is uploading.
    bool uploadingFlag() const { return m_uploadingFlag; }
    void setUploadingFlag(bool value);
    // The loading animation covers the window.
    bool showAirplaneLoadingView() const { return m_showAirplaneLoadingView; }
    void setShowAirplaneLoadingView(bool value);

    // A share sheet is requested for shareSheetContent. Giving the content a value also turns the
    // request on; clearing the content leaves it as it is.
    bool shouldShowShareSheet() const { return m_shouldShowShareSheet; }
    void setShouldShowShareSheet(bool value);
    const QVariant &shareSheetContent() const { return m_shareSheetContent; }
    void setShareSheetContent(const QVariant &content);

Q_SIGNALS:
    void showSettingsChanged(bool value);
    void showGoodReviewChanged(bool value);
    void selectedJinChanged(const std::optional<JIN> &jin);
    void selectedMeChanged(const std::optional<JIN> &jin);
    void uploadingFlagChanged(bool value);
    void showAirplaneLoadingViewChanged(bool value);
    void shouldShowShareSheetChanged(bool value);
    void shareSheetContentChanged(const QVariant &content);

private:
    bool m_showSettings = false;
    bool m_showGoodReview = false;
    std::optional<JIN> m_selectedJin;
    std::optional<JIN> m_selectedMe;
    bool m_uploadingFlag = false;
    bool m_showAirplaneLoadingView = false;
    bool m_shouldShowShareSheet = false;
    QVariant m_shareSheetContent;
};
