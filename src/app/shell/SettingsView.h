#pragma once

#include "app/shell/SettingCellModel.h"
#include "language/ColorScheme.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class SettingViewCell;

// The settings sheet's content: the title "设置" with the cancel button, the General section (the
// colour scheme and the language, each with its picker) and the Support section's links. It wears
// the chosen colour scheme and follows a language switch at once, every text included.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    // `dismiss` runs when the cancel button is pressed (the host clears its flag and closes).
    explicit SettingsView(std::function<void()> dismiss, QWidget *parent = nullptr);

    using Section = Pair<std::optional<QString>, QList<SettingCellModel>>;
    // The list's sections, built afresh for each rendering: General, with the colour scheme row
    // (its right icon the moon while the desktop is dark, else the sun) and the language row.
    // Sections without rows are left out.
    static QList<Section> sections(ColorScheme systemScheme);

    // A Support link: the key of its label and where it goes.
    struct SupportLink {
        QString labelKey;
        QUrl url;
        friend bool operator==(const SupportLink &, const SupportLink &) = default;
    };
    // The question-and-answer group's picture and the guide, always; then, when the app has a
    // store page (an https address), "评价" and "分享给朋友", both to that page: this desktop has no
    // handler for the store's own review links.
    static QList<SupportLink> supportLinks(const QString &qrCode, const QString &howToUse, const QString &storePage);
    // The build's store page (TOVIX_STORE_PAGE); empty when there is none.
    static QString storePage();

    QLabel *titleLabel() const { return m_title; }
    QPushButton *cancelButton() const { return m_cancel; }
    QList<QLabel *> sectionHeaders() const { return m_headers; }
    QList<SettingViewCell *> rows() const { return m_rows; }
    QList<QPushButton *> linkButtons() const { return m_links; }

private:
    void retranslateUi();
    void applyColorScheme(ColorScheme scheme);

    std::function<void()> m_dismiss;
    QLabel *m_title;
    QPushButton *m_cancel;
    QList<QLabel *> m_headers;
    QList<SettingViewCell *> m_rows;
    QList<SupportLink> m_supportLinks;
    QList<QPushButton *> m_links;
};
