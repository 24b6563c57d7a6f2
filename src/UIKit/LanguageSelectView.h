#pragma once

#include "language/Languages.h"

#include <QComboBox>

class LanguageSettings;

// The menu picker of the interface language: device language, simplified Chinese, English.
// Picking an entry writes the setting; a current language outside the three shows no entry.
class LanguageSelectView : public QComboBox
{
    Q_OBJECT
public:
    explicit LanguageSelectView(QWidget *parent = nullptr);
    LanguageSelectView(LanguageSettings &settings, QWidget *parent = nullptr);

    static QList<Languages> entries();
    // The entry text of any language: the three entries' localised names, else the code.
    static QString entryText(Languages language);

private:
    void retranslateUi();
    void showSelection();

    LanguageSettings &m_settings;
};
