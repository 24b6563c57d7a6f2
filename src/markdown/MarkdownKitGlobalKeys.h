#pragma once

#include <QObject>
#include <QVariant>

// Process-wide share-sheet state of the markdown kit, on the GUI thread. Giving it content to
// share turns the flag on; only the presenter turns it off.
class MarkdownKitGlobalKeys : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shouldShowShareSheet READ shouldShowShareSheet WRITE setShouldShowShareSheet NOTIFY shouldShowShareSheetChanged)
    Q_PROPERTY(QVariant shareSheetContent READ shareSheetContent WRITE setShareSheetContent NOTIFY shareSheetContentChanged)

public:
    static MarkdownKitGlobalKeys &shared();

    bool shouldShowShareSheet() const { return m_shouldShowShareSheet; }
    void setShouldShowShareSheet(bool show);

    // An invalid QVariant means no content.
    QVariant shareSheetContent() const { return m_shareSheetContent; }
    void setShareSheetContent(const QVariant &content);

Q_SIGNALS:
    // Emitted before either property changes, so an observer can still read the old state.
    void objectWillChange();
    void shouldShowShareSheetChanged(bool show);
    void shareSheetContentChanged(const QVariant &content);

private:
    MarkdownKitGlobalKeys() = default;

    bool m_shouldShowShareSheet = false;
    QVariant m_shareSheetContent;
};
