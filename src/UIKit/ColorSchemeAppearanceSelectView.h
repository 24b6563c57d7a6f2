#pragma once

#include <QComboBox>

class ColorSchemeSettings;

// The menu picker of the appearance: system, dark, light.
class ColorSchemeAppearanceSelectView : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorSchemeAppearanceSelectView(QWidget *parent = nullptr);
    ColorSchemeAppearanceSelectView(ColorSchemeSettings &settings, QWidget *parent = nullptr);

private:
    void retranslateUi();
    void showSelection();

    ColorSchemeSettings &m_settings;
};
