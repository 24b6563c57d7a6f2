/*
 * Builds a window with a bold title and a two-row form of language and appearance pickers. The
 * constructor makes the row labels without text, and retranslateUi is the one place that words
 * them, so it can run again after a language change without building anything anew.
 */
#include "app/PlaceholderWindow.h"

#include "UIKit/ColorSchemeAppearanceSelectView.h"
#include "UIKit/LanguageSelectView.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "overlay/HUDContainerConfiguration.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(QWidget *parent) : QMainWindow(parent)
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(48, 48, 48, 48);

    auto *title = new QLabel(QStringLiteral("Tovix · 图秀"), central);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    auto *form = new QFormLayout;
    // Keeps the pickers at their own size instead of stretching them across a wide window.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_languageLabel = new QLabel(central);
    m_appearanceLabel = new QLabel(central);
    form->addRow(m_languageLabel, new LanguageSelectView(central));
    form->addRow(m_appearanceLabel, new ColorSchemeAppearanceSelectView(central));
    column->addLayout(form);
    column->addStretch();
    setCentralWidget(central);

    installAppContainer(this);
    // Registered last, when both labels that the callback writes to exist.
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

void PlaceholderWindow::retranslateUi()
{
    m_languageLabel->setText(localized(QStringLiteral("settings_language")));
    m_appearanceLabel->setText(localized(QStringLiteral("settings_appearance")));
}
