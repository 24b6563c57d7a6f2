/*
 * Fills a combo box with the appearances, each item carrying its raw value as data, and keeps the
 * selection and the settings in step. A user's pick is written to the settings, and the settings'
 * change signal brings the selection back through showSelection().
 */
#include "UIKit/ColorSchemeAppearanceSelectView.h"

#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"
#include "UIKit/PickerStyle.h"

#include <QSignalBlocker>

ColorSchemeAppearanceSelectView::ColorSchemeAppearanceSelectView(QWidget *parent)
    : ColorSchemeAppearanceSelectView(ColorSchemeSettings::shared(), parent)
{
}

ColorSchemeAppearanceSelectView::ColorSchemeAppearanceSelectView(ColorSchemeSettings &settings, QWidget *parent)
    : QComboBox(parent), m_settings(settings)
{
    for (ColorSchemeAppearance appearance : allColorSchemeAppearances())
        addItem(QString(), rawValue(appearance));
    applyPickerStyle(this);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
    showSelection();
    connect(&m_settings, &ColorSchemeSettings::selectedAppearanceChanged, this,
            &ColorSchemeAppearanceSelectView::showSelection);
    // activated comes only from a user's choice, not from setCurrentIndex(), so showing a
    // selection never writes it back to the settings.
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_settings.setSelectedAppearance(ColorSchemeAppearance(itemData(index).toInt()));
    });
}

void ColorSchemeAppearanceSelectView::retranslateUi()
{
    for (int i = 0; i < count(); ++i)
        setItemText(i, title(ColorSchemeAppearance(itemData(i).toInt())));
}

void ColorSchemeAppearanceSelectView::showSelection()
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(rawValue(m_settings.selectedAppearance())));
}
