/*
 * Builds the settings sheet as a column of section headers and rounded cards, then keeps its texts
 * and palette current. The constructor makes the widgets once from sections() and supportLinks()
 * and remembers headers, cells and link buttons in lists; retranslateUi() builds the sections
 * again and pours them into those same widgets by position. The lists must therefore be filled in
 * the order in which sections() and supportLinks() yield their entries. A new chosen scheme
 * reaches applyColorScheme(), while a change of the desktop's scheme or of the language goes
 * through retranslateUi().
 */
#include "app/shell/SettingsView.h"

#include "UIKit/ColorSchemeAppearanceSelectView.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "UIKit/LanguageSelectView.h"
#include "UIKit/ThemePalette.h"
#include "app/shell/SettingViewCell.h"
#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "language/SystemColorScheme.h"
#include "signin/AppEnviroment.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef TOVIX_STORE_PAGE
#error "TOVIX_STORE_PAGE must be defined by the build"
#endif

namespace {

constexpr qreal kHeaderSize = 16;
constexpr qreal kTitleSize = 20;
constexpr qreal kCardRadius = 10;
constexpr int kLinkHeight = 44;

// An inset list: a rounded card whose rows take turns with the alternate background.
class RowCard : public QWidget
{
public:
    explicit RowCard(QWidget *parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
    {
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
    }
    void addRow(QWidget *row) { m_rows->addWidget(row); }

protected:
    // The card paints its stripes itself, beneath the rows, from the geometry the layout gave
    // them; a row that fills its own background would cover its stripe.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath card = roundedRectPath(QRectF(rect()), kCardRadius);
        p.fillPath(card, palette().color(QPalette::Base));
        // Without the clip, the stripe of a last row would square off the card's rounded lower
        // corners.
        p.setClipPath(card);
        // Odd positions get the alternate colour: of two rows, row 0 keeps the Base fill and row 1
        // is striped. A hidden row is not painted but still counts in the alternation.
        for (int i = 1; i < m_rows->count(); i += 2) {
            if (QWidget *row = m_rows->itemAt(i)->widget(); row && row->isVisible())
                p.fillRect(row->geometry(), palette().color(QPalette::AlternateBase));
        }
    }

private:
    QVBoxLayout *m_rows;
};

QLabel *sectionHeader(QWidget *parent)
{
    auto *header = new QLabel(parent);
    header->setFont(roundedSystemFont(kHeaderSize, QFont::Medium));
    // A palette role instead of a fixed colour lets the header follow the palette that
    // applyColorScheme() sets.
    header->setForegroundRole(QPalette::PlaceholderText);
    header->setContentsMargins(12, 14, 12, 4);
    return header;
}

bool isStorePage(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so an address written with HTTPS in capitals passes
    // too.
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

} // namespace

QList<SettingsView::Section> SettingsView::sections(ColorScheme systemScheme)
{
    SettingCellModel colorScheme;
    colorScheme.emoji = QStringLiteral("👒");
    colorScheme.text = localized(QStringLiteral("settings_switch_t_u_app"));
    colorScheme.rightIcon = kitIcon(systemScheme == ColorScheme::dark ? QStringLiteral("moon.fill")
                                                                       : QStringLiteral("sun.min.fill"));
    // TaggedClosure compares by its id alone, so a different picker needs a different id, or two
    // models would count as equal. The closure makes the picker as a child of the widget it is
    // given, which then owns it.
    colorScheme.rightView = TaggedClosure<QWidget *(QWidget *)>{
        QStringLiteral("getColorSchemeView"), [](QWidget *parent) { return new ColorSchemeAppearanceSelectView(parent); }};

    SettingCellModel language;
    language.emoji = QStringLiteral("👄");
    language.text = localized(QStringLiteral("lanlan"));
    language.rightView = TaggedClosure<QWidget *(QWidget *)>{
        QStringLiteral("LanguageSelectView()"), [](QWidget *parent) { return new LanguageSelectView(parent); }};

    // In a Section, `one` is the optional header text and `two` holds the rows.
    QList<Section> all{{localized(QStringLiteral("settings_general")), {colorScheme, language}}};
    all.removeIf([](const Section &section) { return section.two.isEmpty(); });
    return all;
}

QList<SettingsView::SupportLink> SettingsView::supportLinks(const QString &qrCode, const QString &howToUse,
                                                            const QString &storePage)
{
    QList<SupportLink> links{{QStringLiteral("加入答疑群"), QUrl(qrCode)}, {QStringLiteral("使用指南"), QUrl(howToUse)}};
    // Strict parsing makes a malformed address invalid, where the default tolerant mode would try
    // to repair it; isStorePage() then turns it down.
    const QUrl store(storePage, QUrl::StrictMode);
    // Both store links come or neither does, so the list has four entries or two.
    if (isStorePage(store))
        links << SupportLink{QStringLiteral("评价"), store} << SupportLink{QStringLiteral("分享给朋友"), store};
    return links;
}

QString SettingsView::storePage()
{
    return QStringLiteral(TOVIX_STORE_PAGE);
}

SettingsView::SettingsView(std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), m_dismiss(std::move(dismiss)), m_title(new QLabel(this)), m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("SettingsView"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    m_title->setFont(roundedSystemFont(kTitleSize, QFont::DemiBold));
    bar->addWidget(m_title, 1);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Inside a dialog, push buttons are auto-default and can answer Enter; this keeps Enter from
    // dismissing the sheet that way.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a sheet made without a dismiss action ignores
        // the click.
        if (m_dismiss)
            m_dismiss();
    });
    bar->addWidget(m_cancel);
    column->addLayout(bar);

    for (const Section &section : sections(SystemColorScheme::shared().colorScheme())) {
        QLabel *header = sectionHeader(this);
        m_headers << header;
        column->addWidget(header);
        auto *card = new RowCard(this);
        for (const SettingCellModel &row : section.two) {
            auto *cell = new SettingViewCell(row, card);
            // The cells of all sections go into one flat list; retranslateUi() walks it with a
            // single running index, not one per section.
            m_rows << cell;
            card->addRow(cell);
        }
        column->addWidget(card);
    }

    QLabel *support = sectionHeader(this);
    // Must stay the last header added: retranslateUi() finds the Support header as
    // m_headers.last().
    m_headers << support;
    column->addWidget(support);
    auto *links = new RowCard(this);
    // Kept as a member because retranslateUi() needs the label keys again; entry i belongs to
    // button i of m_links.
    m_supportLinks = supportLinks(AppEnviroment::AppQRCode(), AppEnviroment::AppHowToUse(), storePage());
    for (const SupportLink &link : std::as_const(m_supportLinks)) {
        auto *button = new QPushButton(links);
        button->setObjectName(QStringLiteral("supportLink"));
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(kLinkHeight);
        button->setFont(roundedSystemFont(17));
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: none; }"));
        button->setToolTip(link.url.toString());
        connect(button, &QPushButton::clicked, this, [url = link.url] { QDesktopServices::openUrl(url); });
        m_links << button;
        links->addRow(button);
    }
    column->addWidget(links);
    column->addStretch(1);

    auto &colorSchemes = ColorSchemeSettings::shared();
    // The signal connected next reports later changes, so the current scheme is applied by hand
    // first.
    applyColorScheme(colorSchemes.effectiveColorScheme());
    connect(&colorSchemes, &ColorSchemeSettings::effectiveColorSchemeChanged, this, &SettingsView::applyColorScheme);
    // The colour scheme row's icon follows the desktop.
    connect(&SystemColorScheme::shared(), &SystemColorScheme::colorSchemeChanged, this, &SettingsView::retranslateUi);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

void SettingsView::retranslateUi()
{
    m_title->setText(localized(QStringLiteral("设置")));
    m_cancel->setText(localized(QStringLiteral("取消")));
    const QList<Section> now = sections(SystemColorScheme::shared().colorScheme());
    int row = 0;
    // m_headers has one entry more than there are sections, the Support header. With General alone
    // it holds two, the loop handles index 0, and the Support text is set after the loop.
    for (int s = 0; s < now.size() && s < m_headers.size(); ++s) {
        m_headers[s]->setText(now[s].one.value_or(QString()));
        m_headers[s]->setVisible(now[s].one.has_value());
        for (const SettingCellModel &model : now[s].two) {
            // Cells are reused, not made here, so a model beyond the cells built by the
            // constructor is passed over.
            if (row < m_rows.size())
                m_rows[row++]->setModel(model);
        }
    }
    m_headers.last()->setText(localized(QStringLiteral("settings_support")));
    // A button takes a single & as a shortcut mark, so a label such as "Help & tips" is set as
    // "Help && tips" and shows one &.
    for (int i = 0; i < m_links.size(); ++i)
        m_links[i]->setText(localized(m_supportLinks[i].labelKey).replace(u'&', QStringLiteral("&&"))); // no mnemonics
}

void SettingsView::applyColorScheme(ColorScheme scheme)
{
    // Child widgets inherit this palette, so the cards and headers, which read their colours by
    // role, change with it.
    setPalette(tovixPalette(scheme));
}
