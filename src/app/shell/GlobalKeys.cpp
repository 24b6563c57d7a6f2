/*
 * Keeps interface state in one shared object and announces it through signals. Each setter stores
 * its value before it emits, so a directly connected slot that reads the getter sees the new
 * value. Setting share content can also raise the share request through that flag's own setter.
 */
#include "app/shell/GlobalKeys.h"

GlobalKeys &GlobalKeys::shared()
{
    static GlobalKeys *keys = new GlobalKeys; // lives until the process ends
    return *keys;
}

GlobalKeys::GlobalKeys(QObject *parent) : QObject(parent) { }

void GlobalKeys::setShowSettings(bool value)
{
    m_showSettings = value;
    Q_EMIT showSettingsChanged(value);
}

void GlobalKeys::setShowGoodReview(bool value)
{
    m_showGoodReview = value;
    Q_EMIT showGoodReviewChanged(value);
}

void GlobalKeys::setSelectedJin(const std::optional<JIN> &jin)
{
    m_selectedJin = jin;
    Q_EMIT selectedJinChanged(m_selectedJin);
}

void GlobalKeys::setSelectedMe(const std::optional<JIN> &jin)
{
    m_selectedMe = jin;
    Q_EMIT selectedMeChanged(m_selectedMe);
}

void GlobalKeys::setUploadingFlag(bool value)
{
    m_uploadingFlag = value;
    Q_EMIT uploadingFlagChanged(value);
}

void GlobalKeys::setShowAirplaneLoadingView(bool value)
{
    m_showAirplaneLoadingView = value;
    Q_EMIT showAirplaneLoadingViewChanged(value);
}

void GlobalKeys::setShouldShowShareSheet(bool value)
{
    m_shouldShowShareSheet = value;
    Q_EMIT shouldShowShareSheetChanged(value);
}

void GlobalKeys::setShareSheetContent(const QVariant &content)
{
    m_shareSheetContent = content;
    Q_EMIT shareSheetContentChanged(m_shareSheetContent);
    // Runs after the content is stored and announced, so whoever answers the request finds it in
    // place. An invalid QVariant means no content.
    if (m_shareSheetContent.isValid())
        setShouldShowShareSheet(true);
}
