/*
 * Keeps the share-sheet flag and content in one shared object; every write signals before and
 * after the change, even when the value stays the same.
 */
#include "markdown/MarkdownKitGlobalKeys.h"

MarkdownKitGlobalKeys &MarkdownKitGlobalKeys::shared()
{
    static MarkdownKitGlobalKeys *keys = new MarkdownKitGlobalKeys; // lives to the end of the process
    return *keys;
}

void MarkdownKitGlobalKeys::setShouldShowShareSheet(bool show)
{
    Q_EMIT objectWillChange();
    m_shouldShowShareSheet = show;
    Q_EMIT shouldShowShareSheetChanged(show);
}

void MarkdownKitGlobalKeys::setShareSheetContent(const QVariant &content)
{
    Q_EMIT objectWillChange();
    m_shareSheetContent = content;
    Q_EMIT shareSheetContentChanged(content);
    // Clearing the content leaves the flag as it was.
    if (m_shareSheetContent.isValid())
        setShouldShowShareSheet(true);
}
