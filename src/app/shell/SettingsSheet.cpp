/*
 * Keeps a dialog in step with the showSettings flag, in both directions. A flag change runs
 * sync(), which opens or closes the dialog; a dialog closed by the user writes false back to the
 * flag. The dialog is built at the first opening and reused after that, so "open" means visible,
 * not merely existing.
 */
#include "app/shell/SettingsSheet.h"

#include "UIKit/LayoutHelpers.h"
#include "app/shell/FadingOverlay.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/SettingsView.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QDialog>
#include <QVBoxLayout>

namespace {

// The sheet's dimming layer while a review is asked for.
class Dimming : public DimmingOverlay
{
public:
    Dimming(QWidget *host, GlobalKeys &keys) : DimmingOverlay(host, 0, SettingsSheet::dimmingOpacity)
    {
        connect(&keys, &GlobalKeys::showGoodReviewChanged, this, [this](bool on) { setShown(on); });
        // The signal reports later changes only, so a flag already set when the sheet is built is
        // applied here.
        setShown(keys.showGoodReview());
    }
};

} // namespace

SettingsSheet::SettingsSheet(QWidget *window, GlobalKeys &keys) : QObject(window), m_window(window), m_keys(keys)
{
    connect(&keys, &GlobalKeys::showSettingsChanged, this, &SettingsSheet::sync);
    // Covers a flag that was true before the connection existed.
    sync();
}

SettingsSheet::~SettingsSheet()
{
    // The dialog is a child of the window, not of this object, so it is deleted here. If the
    // window destroyed it first, the QPointer is null and the delete does nothing.
    delete m_dialog.data();
}

QDialog *SettingsSheet::dialog() const
{
    return m_dialog && m_dialog->isVisible() ? m_dialog.data() : nullptr;
}

SettingsView *SettingsSheet::view() const
{
    QDialog *open = dialog();
    return open ? open->findChild<SettingsView *>() : nullptr;
}

void SettingsSheet::sync()
{
    // Acts only when flag and dialog disagree, which ends the loop between them: after a close by
    // the user the flag turns false, and sync() finds nothing visible to close.
    if (m_keys.showSettings() && !dialog())
        open();
    else if (!m_keys.showSettings() && dialog())
        m_dialog->close();
}

void SettingsSheet::open()
{
    if (!m_dialog)
        build();
    // Each side is limited to the window's, measured again at every opening; if the window is
    // gone, 800 × 600 is the limit.
    m_dialog->resize(keyWindowIdealSize().toSize().boundedTo(m_window ? m_window->size() : QSize(800, 600)));
    // QDialog::open() returns at once, without a nested event loop, so the flag's setter is not
    // held up.
    m_dialog->open();
}

void SettingsSheet::build()
{
    auto *dialog = new QDialog(m_window);
    dialog->setObjectName(QStringLiteral("SettingsSheet"));
    dialog->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildContent(dialog));
    new Dimming(dialog, m_keys);
    connect(dialog, &QDialog::finished, this, [this] {
        // When sync() closed the dialog the flag is already false, and nothing is written back.
        if (m_keys.showSettings())
            m_keys.setShowSettings(false);
    });
    m_dialog = dialog;
}

QWidget *SettingsSheet::buildContent(QDialog *dialog)
{
    // Cancel changes the flag and leaves the closing to sync(), so every route goes through the
    // same state.
    auto *view = new SettingsView([this] { m_keys.setShowSettings(false); }, dialog);
    retranslateOnLanguageChange(dialog, [dialog] { dialog->setWindowTitle(localized(QStringLiteral("设置"))); });
    return view;
}
