/*
 * Tests the settings sheet from its smallest part outward: the row model and the widget drawn from
 * it, then the sections and support links, then the whole sheet over a shown window. The settings
 * live in process-wide singletons, so init() puts language, appearance and desktop scheme back to
 * fixed values before each test function and each data row. The sheet itself is driven through
 * GlobalKeys: raising the flag opens the dialog, and the view's cancel button lowers it again.
 * Expected texts are spelled out in both languages, so a changed translation fails here.
 */
#include "UIKit/ColorSchemeAppearanceSelectView.h"
#include "UIKit/KitIcon.h"
#include "UIKit/LanguageSelectView.h"
#include "UIKit/RemoteImageView.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/SettingViewCell.h"
#include "app/shell/SettingsSheet.h"
#include "app/shell/SettingsView.h"
#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"
#include "language/SystemColorScheme.h"
#include "signin/AppEnviroment.h"
#include "signin/LaunchValues.h"

#include "../../AppBasic/TestSettingsHome.h"
#include "OpenedLinks.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using Trailing = std::optional<QSize>; // the trailing icon's size, or none

// The action's id is the same "act" on each call, so two rows made with the same flags carry
// actions that count as equal.
SettingCellModel row(bool withRightIcon, bool withAction)
{
    SettingCellModel model;
    model.text = QStringLiteral("Row");
    if (withRightIcon)
        model.rightIcon = kitIcon(QStringLiteral("star"));
    if (withAction)
        model.action = TaggedClosure<void()>{QStringLiteral("act"), [] {}};
    return model;
}

// QIcon has no equality operator, so icons are compared as rendered pixels. The fixed size and the
// device pixel ratio of 1.0 keep the result independent of the screen's scaling.
QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(QSize(17, 17), 1.0).toImage();
}

// Every text the open sheet shows, in reading order.
QStringList textsOf(const SettingsView &view)
{
    // The texts are grouped by kind: title, then the section headers, the rows, the links and
    // cancel. The expected lists in openSheet() depend on this order, which is why both headers
    // come before the first row there.
    QStringList texts{view.titleLabel()->text()};
    for (QLabel *header : view.sectionHeaders())
        texts << header->text();
    for (SettingViewCell *cell : view.rows())
        texts << cell->textLabel()->text();
    // A button takes a single & as the mark of a shortcut key, so a literal one is doubled in its
    // text. Undoing that turns "Q&&A" back into "Q&A". text() returns a copy, so the button keeps
    // its own text.
    for (QPushButton *link : view.linkButtons())
        texts << link->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    texts << view.cancelButton()->text();
    return texts;
}

} // namespace

// A window the size of the app's, shown, with the sheet over it.
struct ShownWindow
{
    // The order of these members matters: the sheet is built from the window and the keys, so both
    // must exist first, and as members are destroyed in reverse, the sheet goes while they are
    // still alive.
    GlobalKeys keys;
    QWidget window;
    SettingsSheet sheet{&window, keys};
    ShownWindow()
    {
        window.resize(1200, 900);
        window.show();
    }
};

// One OpenedLinks serves the whole run, so its list of addresses would grow from test to test if
// init() did not empty it.
class tst_SettingsSheet : public QObject
{
    Q_OBJECT
    OpenedLinks m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first init(), so the temporary home is in place before that
        // function touches the settings singletons.
        useTemporarySettingsHome();
        writeLaunchValues();
    }
    void init()
    {
        // Needed before every test: openSheet() leaves English selected and colorScheme() leaves
        // its last appearance and desktop scheme behind.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(ColorSchemeAppearance::light);
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::light);
        m_opened.urls.clear();
    }

    // The rule under test: without an action there is no trailing icon, even when a right icon is
    // set. With an action the right icon is shown at 17 by 17, and where there is none a chevron
    // of 6 by 10 takes its place.
    void trailingIcon_data()
    {
        QTest::addColumn<bool>("rightIcon");
        QTest::addColumn<bool>("action");
        QTest::addColumn<Trailing>("trailing");
        QTest::addColumn<bool>("chevron");
        // The cells are wrapped in Trailing because QtTest wants the streamed type to be exactly
        // the column's type; a bare QSize or std::nullopt would not match.
        QTest::newRow("neither") << false << false << Trailing() << false;
        QTest::newRow("right icon, no action") << true << false << Trailing() << false;
        QTest::newRow("action, no right icon") << false << true << Trailing(QSize(6, 10)) << true;
        QTest::newRow("both") << true << true << Trailing(QSize(17, 17)) << false;
    }
    void trailingIcon()
    {
        QFETCH(bool, rightIcon);
        QFETCH(bool, action);
        QFETCH(Trailing, trailing);
        QFETCH(bool, chevron);
        const SettingCellModel model = row(rightIcon, action);
        const auto icon = model.trailingIcon();
        // A failed QCOMPARE leaves the function, so past this line both optionals are set or both
        // are empty, and *trailing below is dereferenced only when it holds a size.
        QCOMPARE(icon.has_value(), trailing.has_value());
        if (icon) {
            QCOMPARE(icon->size, *trailing);
            QCOMPARE(icon->chevron, chevron);
            // The chevron is expected in a fixed grey. The right icon is dereferenced only in the
            // "both" row, where row() has set it.
            const QIcon expected = chevron ? kitIcon(QStringLiteral("chevron.right"), QColor(0xB4, 0xB4, 0xB4))
                                           : *model.rightIcon;
            QCOMPARE(pictureOf(icon->icon), pictureOf(expected));
        }
        // The drawn row.
        SettingViewCell cell(model);
        // isVisible() is false for a child whose parent is not shown, so the cell has to be shown
        // before its label can be asked.
        cell.show();
        QCOMPARE(cell.trailingLabel()->isVisible(), trailing.has_value());
        if (trailing)
            QCOMPARE(cell.trailingLabel()->size(), *trailing);
    }

    // Equal by value: closures by their ids, pictures by identity; Pair compares both halves.
    void rowEquality()
    {
        SettingCellModel a = row(true, true);
        SettingCellModel b = a;
        // Same id, different body: the rows must still be equal and hash alike. The body would
        // abort the test program if comparing or hashing ever ran it.
        b.action = TaggedClosure<void()>{QStringLiteral("act"), [] { qFatal("never run"); }};
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        // Now only the id differs, which is enough to make the rows unequal.
        b.action->id = QStringLiteral("other");
        QVERIFY(!(a == b));
        b = a;
        b.rightIcon = kitIcon(QStringLiteral("star")); // the same picture, another icon object
        QVERIFY(!(a == b));
        b = a;
        b.subText = QString();
        QVERIFY(!(a == b)); // an empty sub-text is a sub-text
        // Unequal values may share a hash in general. This check asks for more: the presence of a
        // sub-text must feed the hash, since nothing else differs between the two rows.
        QVERIFY(qHash(a) != qHash(b));

        using Section = Pair<std::optional<QString>, QList<SettingCellModel>>;
        // The two unequal cases below change one half each, first the row list and then the
        // header, so a comparison that skipped either half would fail one of them.
        const Section one{QStringLiteral("General"), {a}};
        QVERIFY(one == (Section{QStringLiteral("General"), {a}}));
        QVERIFY(!(one == (Section{QStringLiteral("General"), {a, a}})));
        QVERIFY(!(one == (Section{std::nullopt, {a}})));
    }

    void rowParts()
    {
        SettingCellModel model = row(false, false);
        model.emoji = QStringLiteral("👒");
        model.subText = QStringLiteral("beside");
        model.iconURL = QStringLiteral("not an address at all");
        int made = 0;
        // The builder counts its calls, so the test can tell a kept right view from a rebuilt one.
        // It holds a reference to the counter, which is declared before the cell and so outlives
        // it.
        model.rightView = TaggedClosure<QWidget *(QWidget *)>{QStringLiteral("picker"), [&made](QWidget *parent) {
                                                                  ++made;
                                                                  return new QLabel(QStringLiteral("right"), parent);
                                                              }};
        SettingViewCell cell(model);
        cell.show();
        QVERIFY(!cell.iconLabel()->isVisible());
        QVERIFY(!cell.picture()->isVisible()); // no picture and no placeholder for a bad address
        QVERIFY(cell.emojiLabel()->isVisible());
        QCOMPARE(cell.subTextLabel()->text(), QStringLiteral("beside"));
        QCOMPARE(made, 1);
        model.text = QStringLiteral("Renamed");
        cell.setModel(model); // same right view id: the picker stays
        QCOMPARE(made, 1);
        QCOMPARE(cell.textLabel()->text(), QStringLiteral("Renamed"));

        // A well-formed address shows the picture's 36 by 36 place right after setModel(), with no
        // wait for an image to arrive.
        model.iconURL = QStringLiteral("https://img.example.test/face.png");
        cell.setModel(model);
        QVERIFY(cell.picture()->isVisible());
        QCOMPARE(cell.picture()->size(), QSize(36, 36));
    }

    void clickRunsTheActionOnly()
    {
        int runs = 0;
        SettingCellModel model = row(false, true);
        // Only the closure is swapped, before the cell is built from the model; the id stays
        // "act".
        model.action->closure = [&runs] { ++runs; };
        SettingViewCell withAction(model);
        // A right icon alone does not make a row clickable: this one has the icon but no action.
        SettingViewCell without(row(true, false));
        withAction.show();
        without.show();
        QTest::mouseClick(&withAction, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QTest::mouseClick(&without, Qt::LeftButton); // nothing to run, nothing happens
        QCOMPARE(runs, 1);
    }

    void sections_data()
    {
        QTest::addColumn<ColorScheme>("desktop");
        QTest::addColumn<QString>("icon");
        QTest::newRow("light desktop") << ColorScheme::light << QStringLiteral("sun.min.fill");
        QTest::newRow("dark desktop") << ColorScheme::dark << QStringLiteral("moon.fill");
    }
    // The scheme is passed in as an argument, so the result must follow the data row and not the
    // light desktop that init() sets.
    void sections()
    {
        QFETCH(ColorScheme, desktop);
        QFETCH(QString, icon);
        const QList<SettingsView::Section> all = SettingsView::sections(desktop);
        // The sizes are checked first because first() and at() need the element to be there; a
        // mismatch ends the test before they are reached.
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().one, std::optional<QString>(QStringLiteral("通用")));
        const QList<SettingCellModel> &rows = all.first().two;
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).emoji, std::optional<QString>(QStringLiteral("👒")));
        // A row keeps its right view across setModel() when the id is the same, as rowParts()
        // shows, so these ids are part of how the pickers survive an update.
        QCOMPARE(rows.at(0).rightView->id, QStringLiteral("getColorSchemeView"));
        QCOMPARE(pictureOf(*rows.at(0).rightIcon), pictureOf(kitIcon(icon)));
        QCOMPARE(rows.at(1).emoji, std::optional<QString>(QStringLiteral("👄")));
        QCOMPARE(rows.at(1).rightView->id, QStringLiteral("LanguageSelectView()"));
        QVERIFY(!rows.at(0).action && !rows.at(1).action); // so neither shows a trailing icon
    }

    // The store's own review scheme has no handler on this desktop: with a store page both store
    // links go to it, without one (as in this build) they are not offered.
    void supportLinks_data()
    {
        // Only an https page adds the two store links, 2 + 2 = 4. An http page or the store's own
        // scheme is treated like no page at all and leaves 2.
        QTest::addColumn<QString>("storePage");
        QTest::addColumn<int>("count");
        QTest::newRow("no store page") << QString() << 2;
        QTest::newRow("https store page") << QStringLiteral("https://store.example.test/app/tovix") << 4;
        QTest::newRow("http store page") << QStringLiteral("http://store.example.test/app/tovix") << 2;
        QTest::newRow("the store's own scheme") << QStringLiteral("store-apps://store.example.test/app/id1") << 2;
    }
    void supportLinks()
    {
        QFETCH(QString, storePage);
        QFETCH(int, count);
        const QString qr = QStringLiteral("https://help.example.test/tovix/qr.jpg");
        const QString guide = QStringLiteral("https://help.example.test/tovix/how-to-use.html");
        const QList<SettingsView::SupportLink> links = SettingsView::supportLinks(qr, guide, storePage);
        QCOMPARE(links.size(), count);
        QCOMPARE(links.at(0), (SettingsView::SupportLink{QStringLiteral("加入答疑群"), QUrl(qr)}));
        QCOMPARE(links.at(1), (SettingsView::SupportLink{QStringLiteral("使用指南"), QUrl(guide)}));
        // The store links come after the two fixed ones and share a single address.
        if (count == 4) {
            QCOMPARE(links.at(2), (SettingsView::SupportLink{QStringLiteral("评价"), QUrl(storePage)}));
            QCOMPARE(links.at(3), (SettingsView::SupportLink{QStringLiteral("分享给朋友"), QUrl(storePage)}));
        }
        // The empty page is what keeps the open sheet at two links; the lists in openSheet() rely
        // on it.
        QVERIFY(SettingsView::storePage().isEmpty());
    }

    // The sheet as a person uses it: opened by the flag, a switch of the language in its own picker
    // re-translates every text of the open sheet at once, a link opens its address, a click on a
    // row beside its picker does nothing, and cancel closes it and changes no setting.
    void openSheet()
    {
        ShownWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        GlobalKeys &keys = shown.keys;
        SettingsSheet &sheet = shown.sheet;
        // The dialog is expected as soon as the flag is set, without a turn of the event loop.
        keys.setShowSettings(true);
        QDialog *dialog = sheet.dialog();
        QVERIFY(dialog && dialog->isVisible());
        SettingsView *view = sheet.view();
        QVERIFY(view);
        QCOMPARE(textsOf(*view), QStringList({"设置", "通用", "支持", "外观", "语言", "加入答疑群", "使用指南", "取消"}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("设置"));

        auto *languagePicker = view->rows().at(1)->findChild<LanguageSelectView *>();
        QVERIFY(languagePicker);
        // init() chose 简体中文, the second entry, so one press of Down lands on English.
        languagePicker->setFocus();
        // The picker's entries: device language, 简体中文, English.
        QTest::keyClick(languagePicker, Qt::Key_Down);
        QCOMPARE(LanguageSettings::shared().selectedLanguage(), Languages::en);
        // The view pointer was taken before the switch: the texts must change in the same view,
        // not in a new one.
        QCOMPARE(textsOf(*view), QStringList({"Settings", "General", "Support", "Appearance", "Language",
                                              "Join the Q&A group", "User guide", "Cancel"}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        // The switch came from this picker's own key press, so re-translating the rows must not
        // replace the widget that is in use.
        QCOMPARE(view->rows().at(1)->findChild<LanguageSelectView *>(), languagePicker); // the same picker

        // Index 1 is the user guide, in the order that supportLinks() gives. init() emptied the
        // list, so this click must account for the only entry.
        QTest::mouseClick(view->linkButtons().at(1), Qt::LeftButton);
        QCOMPARE(m_opened.urls, QList<QUrl>({QUrl(AppEnviroment::AppHowToUse())}));

        // The click goes to the row itself, at the middle of its text. The row has no action, so
        // the sheet must stay open and the appearance must stay light.
        SettingViewCell *schemeRow = view->rows().at(0);
        QTest::mouseClick(schemeRow, Qt::LeftButton, {}, schemeRow->textLabel()->geometry().center());
        QVERIFY(dialog->isVisible());
        QCOMPARE(ColorSchemeSettings::shared().selectedAppearance(), ColorSchemeAppearance::light);

        QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
        QVERIFY(!keys.showSettings());
        // dialog() is null while the sheet is closed, which does not mean that the QDialog was
        // destroyed; the next test shows that it is kept.
        QTRY_VERIFY(!sheet.dialog());
        QCOMPARE(LanguageSettings::shared().selectedLanguage(), Languages::en);
        QCOMPARE(ColorSchemeSettings::shared().selectedAppearance(), ColorSchemeAppearance::light);
    }

    // Closed, the sheet is kept: the next opening shows the same one, in the language of now.
    void reopenedSheetIsTheKeptOne()
    {
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        ShownWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        GlobalKeys &keys = shown.keys;
        SettingsSheet &sheet = shown.sheet;
        keys.setShowSettings(true);
        // A QPointer turns null when its object is deleted, so finding it still set after cancel
        // proves that the dialog was only hidden.
        QPointer<QDialog> first = sheet.dialog();
        QVERIFY(first && first->isVisible());
        QTest::mouseClick(sheet.view()->cancelButton(), Qt::LeftButton);
        QVERIFY(!sheet.dialog() && !sheet.view());
        QVERIFY(first && !first->isVisible());

        // The language changes while the sheet is hidden, so the kept widgets must show the new
        // texts at the next opening.
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
        keys.setShowSettings(true);
        QCOMPARE(sheet.dialog(), first.data());
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(sheet.view()->titleLabel()->text(), QStringLiteral("Settings"));
        // Lowering the flag directly closes the sheet just as cancel does.
        keys.setShowSettings(false);
        QVERIFY(!sheet.dialog());
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
    }

    // The sheet wears the chosen scheme: the desktop's for "system", else the one chosen.
    void colorScheme_data()
    {
        // In the two rows with a fixed choice the desktop has the opposite scheme, so a view that
        // followed the desktop would fail them.
        QTest::addColumn<ColorSchemeAppearance>("chosen");
        QTest::addColumn<ColorScheme>("desktop");
        QTest::addColumn<ColorScheme>("worn");
        QTest::newRow("system, desktop dark") << ColorSchemeAppearance::system << ColorScheme::dark << ColorScheme::dark;
        QTest::newRow("system, desktop light") << ColorSchemeAppearance::system << ColorScheme::light << ColorScheme::light;
        QTest::newRow("light, desktop dark") << ColorSchemeAppearance::light << ColorScheme::dark << ColorScheme::light;
        QTest::newRow("dark, desktop light") << ColorSchemeAppearance::dark << ColorScheme::light << ColorScheme::dark;
    }
    void colorScheme()
    {
        QFETCH(ColorSchemeAppearance, chosen);
        QFETCH(ColorScheme, desktop);
        QFETCH(ColorScheme, worn);
        SystemColorScheme::shared().setColorSchemeForTesting(desktop);
        // The view is built while the appearance is still light from init(). The choice made
        // afterwards must therefore reach a view that already exists.
        SettingsView view([] {});
        ColorSchemeSettings::shared().setSelectedAppearance(chosen); // while it is up
        // Lightness runs from 0 to 255, so the window colour is sorted at the middle: white, at
        // 255, counts as light. Shades may change without failing the test as long as they stay on
        // their side.
        const bool dark = view.palette().color(QPalette::Window).lightness() < 128;
        QCOMPARE(dark, worn == ColorScheme::dark);
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc include below it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_SettingsSheet)
#include "tst_SettingsSheet.moc"
