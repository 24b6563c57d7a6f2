/*
 * Gives a combo box and its popup list one font and text colour, and recolours both whenever the
 * effective colour scheme changes.
 */
#include "UIKit/PickerStyle.h"

#include "language/ColorSchemeSettings.h"
#include "UIKit/ThemePalette.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {
void colour(QComboBox *picker, ColorScheme scheme)
{
    const QColor blue = pickerTextColor(scheme);
    for (QWidget *w : {static_cast<QWidget *>(picker), static_cast<QWidget *>(picker->view())}) {
        QPalette p = w->palette();
        // The disabled group is left out, so a disabled picker keeps its own colours.
        for (auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
            p.setColor(QPalette::Active, role, blue), p.setColor(QPalette::Inactive, role, blue);
        w->setPalette(p);
    }
}
} // namespace

void applyPickerStyle(QComboBox *picker)
{
    QFont font = picker->font();
    font.setPixelSize(16);
    font.setBold(true);
    picker->setFont(font);
    picker->view()->setFont(font);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto &settings = ColorSchemeSettings::shared();
    colour(picker, settings.effectiveColorScheme());
    // The picker is the connection's context, so the connection ends with it and the lambda cannot
    // run on a deleted picker. Each call adds a connection: style a picker once.
    QObject::connect(&settings, &ColorSchemeSettings::effectiveColorSchemeChanged, picker,
                     [picker](ColorScheme scheme) { colour(picker, scheme); });
}
