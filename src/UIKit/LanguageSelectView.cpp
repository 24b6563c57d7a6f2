/*
 * Fills a combo box whose items carry a language's number as data, while their texts are set
 * separately and can be rewritten at any time. A choice goes from the box into the settings and
 * comes back through selectedLanguageChanged to showSelection.
 */
#include "UIKit/LanguageSelectView.h"

#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "UIKit/PickerStyle.h"

#include <QSignalBlocker>

LanguageSelectView::LanguageSelectView(QWidget *parent) : LanguageSelectView(LanguageSettings::shared(), parent) {}

LanguageSelectView::LanguageSelectView(LanguageSettings &settings, QWidget *parent)
    : QComboBox(parent), m_settings(settings)
{
    for (Languages language : entries())
        addItem(QString(), int(language));
    applyPickerStyle(this);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
    showSelection();
    connect(&m_settings, &LanguageSettings::selectedLanguageChanged, this, &LanguageSelectView::showSelection);
    // `activated` fires for the user's choice and not for setCurrentIndex, so showing the setting
    // does not write it back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_settings.setSelectedLanguage(Languages(itemData(index).toInt()));
    });
}

QList<Languages> LanguageSelectView::entries()
{
    return {Languages::deviceLanguage, Languages::zhHans, Languages::en};
}

QString LanguageSelectView::entryText(Languages language)
{
    switch (language) {
    case Languages::deviceLanguage: return localized(QStringLiteral("color_scheme_system"));
    case Languages::zhHans: return localized(QStringLiteral("lan_zhs"));
    case Languages::en: return localized(QStringLiteral("lan_en"));
    default: return languageCode(language);
    }
}

void LanguageSelectView::retranslateUi()
{
    for (int i = 0; i < count(); ++i)
        setItemText(i, entryText(Languages(itemData(i).toInt())));
}

void LanguageSelectView::showSelection()
{
    // Keeps currentIndexChanged and the box's other signals quiet while the index merely follows
    // the setting.
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(int(m_settings.selectedLanguage()))); // -1 for a language not offered
}
