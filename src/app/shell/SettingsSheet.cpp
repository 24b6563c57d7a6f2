#include "app/shell/SettingsSheet.h"

#include "UIKit/LayoutHelpers.h"
#include "app/shell/FadingOverlay.h"
#include "app/shell/GlobalKeys.h"
#include "UIKit/ColorSchemeAppearanceSelectView.h"
#include "UIKit/LanguageSelectView.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sheet's dimming layer while a review is asked for.
class Dimming : public FadingOverlay
{
public:
    Dimming(QWidget *host, GlobalKeys &keys) : FadingOverlay(host, 0)
    {
        connect(&keys, &GlobalKeys::showGoodReviewChanged, this, [this](bool on) { setShown(on); });
        setShown(keys.showGoodReview());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor dim(Qt::black);
        dim.setAlphaF(SettingsSheet::dimmingOpacity);
        p.fillRect(rect(), dim);
    }
};

} // namespace

SettingsSheet::SettingsSheet(QWidget *window, GlobalKeys &keys) : QObject(window), m_window(window), m_keys(keys)
{
    connect(&keys, &GlobalKeys::showSettingsChanged, this, &SettingsSheet::sync);
    sync();
}

SettingsSheet::~SettingsSheet()
{
    delete m_dialog.data();
}

void SettingsSheet::sync()
{
    if (m_keys.showSettings() && !m_dialog)
        open();
    else if (!m_keys.showSettings() && m_dialog)
        m_dialog->close();
}

void SettingsSheet::open()
{
    auto *dialog = new QDialog(m_window);
    dialog->setObjectName(QStringLiteral("SettingsSheet"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(buildContent(dialog));
    new Dimming(dialog, m_keys);
    dialog->resize(keyWindowIdealSize().toSize().boundedTo(m_window ? m_window->size() : QSize(800, 600)));
    connect(dialog, &QDialog::finished, this, [this] {
        if (m_keys.showSettings())
            m_keys.setShowSettings(false);
    });
    m_dialog = dialog;
    dialog->open();
}

QWidget *SettingsSheet::buildContent(QDialog *dialog)
{
    auto *content = new QWidget(dialog);
    auto *column = new QVBoxLayout(content);
    auto *title = new QLabel(content);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *languageLabel = new QLabel(content);
    auto *appearanceLabel = new QLabel(content);
    form->addRow(languageLabel, new LanguageSelectView(content));
    form->addRow(appearanceLabel, new ColorSchemeAppearanceSelectView(content));
    column->addLayout(form);
    column->addStretch(1);
    auto *cancel = new QPushButton(content);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    column->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    retranslateOnLanguageChange(content, [=] {
        const QString settings = localized(QStringLiteral("设置"));
        title->setText(settings);
        dialog->setWindowTitle(settings);
        languageLabel->setText(localized(QStringLiteral("settings_language")));
        appearanceLabel->setText(localized(QStringLiteral("settings_appearance")));
        cancel->setText(localized(QStringLiteral("取消")));
    });
    return content;
}
