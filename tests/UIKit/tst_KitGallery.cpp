// Writes pictures of the kit's views in light and dark, to be looked at: <build>/gallery/*.png.
#include "UIKit/Buttons.h"
#include "UIKit/CardFrame.h"
#include "UIKit/Color.h"
#include "UIKit/EmbeddedWebView.h"
#include "UIKit/GridViewHeader.h"
#include "UIKit/KitIcon.h"
#include "UIKit/LoadMoreView.h"
#include "UIKit/RemoteImageView.h"
#include "UIKit/SmallViews.h"
#include "UIKit/Stepper.h"
#include "UIKit/TagStyleLabel.h"
#include "UIKit/TagText.h"
#include "UIKit/TextInputs.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

namespace {

// Fixed values for the count panel, so that the picture does not depend on stored data.
struct Sticker : ActionCount
{
    QString name() const override { return QStringLiteral("sticker"); }
    QString backgroundColorHex() const override { return QStringLiteral("#743EE3"); }
    qint64 currentCount() const override { return 1; }
};

// Roles not set here keep the values the default palette gives them, so a view that uses another
// role may still show a light colour in the dark picture.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x1F, 0x20, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xF0));
    p.setColor(QPalette::Base, QColor(0x2A, 0x2B, 0x30));
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xF0));
    p.setColor(QPalette::Button, QColor(0x33, 0x35, 0x3B));
    p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xF0));
    p.setColor(QPalette::Highlight, QColor(0x38, 0xB2, 0xCD));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x88, 0x88, 0x90));
    // Has to come after the plain WindowText call above: that one colours the role in each group
    // and would overwrite the disabled shade.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x78));
    return p;
}

// Grey in both pictures, because a style sheet colour wins over the palette. The label has no
// parent until the grid takes it.
QLabel *caption(const QString &text)
{
    auto *l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: gray; font-size: 11px;"));
    return l;
}

} // namespace

class tst_KitGallery : public QObject
{
    Q_OBJECT
    QString folder;

    // Builds the whole sheet anew for each picture, so nothing made under one palette is carried
    // into the other. The grid has a caption in column 0 and the samples in column 1. The result
    // has no parent; shoot() owns it.
    QWidget *buildGallery()
    {
        auto *w = new QWidget;
        w->setAutoFillBackground(true);
        auto *g = new QGridLayout(w);
        g->setSpacing(14);
        int r = 0;

        auto *tags = new QWidget;
        auto *tagRow = new QHBoxLayout(tags);
        tagRow->addWidget(new TagStyleLabel(QStringLiteral("处理中"), Color::appGray180()));
        tagRow->addWidget(new TagStyleLabel(QStringLiteral("排队中"), Color::appOrange()));
        tagRow->addWidget(new TagStyleLabel(QStringLiteral("移除背景中"), Color::appSkyBlue()));
        tagRow->addWidget(new TagStyleLabel(QStringLiteral("完成"), Color::appGreen()));
        tagRow->addWidget(new TagStyleLabel(QStringLiteral("失败"), Color::appRed()));
        tagRow->addWidget(new TagText(QStringLiteral("猫咪 🐱"), Color::appThemeColor(), {}, {}));
        g->addWidget(caption(QStringLiteral("status tags, tag text")), r, 0);
        // The row number moves on here, in the second call of each pair. The caption must
        // therefore be added first, or it would land one row below its samples.
        g->addWidget(tags, r++, 1);

        auto *buttons = new QWidget;
        auto *buttonRow = new QHBoxLayout(buttons);
        auto *circle = new CircleButton({}, Color::appThemeColor());
        // The icon's colour is fixed when it is made. White is chosen to stand out on the theme
        // colour and does not follow the palette.
        circle->setIcon(kitIcon(QStringLiteral("sparkles"), Qt::white));
        buttonRow->addWidget(circle);
        buttonRow->addWidget(new SolidColorButton(QStringLiteral("生成"), Qt::white, Color::appThemeColor()));
        buttonRow->addWidget(new SolidColorButton(QStringLiteral("不可用"), Qt::white, Color::appGray158(), true));
        auto *dotHost = new QLabel(QStringLiteral("消息"));
        buttonRow->addWidget(dotHost);
        buttonRow->addWidget(new RedDotWithWhiteBorder);
        for (const char *s : {"checkmark.circle.fill", "xmark.circle.fill", "hourglass", "eraser", "tray.2.fill",
                              "questionmark.app.dashed", "chevron.right.2", "person.circle"}) {
            auto *icon = new QLabel;
            // 22 points at a ratio of 2 is a picture of 44 by 44 pixels, shown at 22, so the icons
            // stay sharp on a dense screen.
            icon->setPixmap(kitIcon(QString::fromLatin1(s), Color::appThemeColor()).pixmap(QSize(22, 22), 2.0));
            buttonRow->addWidget(icon);
        }
        buttonRow->addStretch(1);
        g->addWidget(caption(QStringLiteral("buttons, dot, icons")), r, 0);
        g->addWidget(buttons, r++, 1);

        auto *cards = new QWidget;
        auto *cardRow = new QHBoxLayout(cards);
        auto *card = new CardFrame(Color::appThemeColor(), 12, 2);
        card->setFixedSize(140, 110);
        auto *inCard = new QVBoxLayout(card);
        auto *image = new RemoteImageView;
        image->setCornerRadius(8);
        image->setPlaceholderBackground(Color::appGray234());
        // An address on this machine that is meant to fail, so the frame shows what the view draws
        // without an image, and no outside network is needed.
        image->setUrl(QUrl(QStringLiteral("http://127.0.0.1:1/never.png")));
        inCard->addWidget(image);
        cardRow->addWidget(card);
        cardRow->addWidget(new OutOfBoxEmptyView(100));
        auto *sheetBar = new WebViewNavigationBar;
        // The state is filled in by hand, which shows the bar as loading and able to go back
        // without any web page behind it.
        WebViewState state;
        state.isLoading = true;
        state.canGoBack = true;
        sheetBar->setState(state);
        sheetBar->setFixedWidth(260);
        cardRow->addWidget(sheetBar);
        cardRow->addStretch(1);
        g->addWidget(caption(QStringLiteral("card, empty view, web bar")), r, 0);
        g->addWidget(cards, r++, 1);

        auto *footers = new QWidget;
        auto *footerRow = new QHBoxLayout(footers);
        // One footer for each of these states, side by side. The empty callback is enough, as
        // nothing is loaded here.
        for (auto status : {LoadingMoreStatus::waitingMore, LoadingMoreStatus::loading, LoadingMoreStatus::noMore}) {
            auto *f = new LoadMoreView({});
            f->setLoadingState(status);
            f->setFixedWidth(160);
            footerRow->addWidget(f);
        }
        footerRow->addStretch(1);
        g->addWidget(caption(QStringLiteral("load-more footer")), r, 0);
        g->addWidget(footers, r++, 1);

        auto *inputs = new QWidget;
        auto *inputRow = new QHBoxLayout(inputs);
        inputRow->addWidget(new AutoWidthTagView(QStringLiteral("可爱")));
        inputRow->addWidget(new AutoWidthTextFieldView);
        inputRow->addWidget(new TagTextField(QStringLiteral("名字"), Color::appMist()));
        // Two lines of text in the mode that grows in height, so the picture shows the editor
        // taller than a single line. The width is fixed, as only the height follows the text.
        auto *editor = new TextEditorView(QStringLiteral("一只戴帽子的猫\na cat in a hat"), TextEditorView::AutoSize::height);
        editor->setFixedWidth(200);
        inputRow->addWidget(editor);
        inputRow->addStretch(1);
        g->addWidget(caption(QStringLiteral("inputs")), r, 0);
        g->addWidget(inputs, r++, 1);

        auto *header = new GridViewHeader;
        header->setFixedWidth(420);
        // A tab other than the first, so the picture shows the underline moved away from its place
        // at the left.
        header->setActiveIdx(2);
        g->addWidget(caption(QStringLiteral("tab header")), r, 0);
        g->addWidget(header, r++, 1);

        // Static, so that it outlives each panel built from it; a local one would be gone when
        // this method returns, before the panel is drawn.
        static Sticker sticker;
        auto *panel = new ChangeActionCountView(sticker);
        panel->setFixedSize(380, 240);
        auto *effect = new EffectView(EffectView::Material::sidebar, EffectView::BlendingMode::withinWindow, false);
        effect->setFixedSize(120, 240);
        auto *row = new QWidget;
        auto *panelRow = new QHBoxLayout(row);
        panelRow->addWidget(panel);
        panelRow->addWidget(effect);
        panelRow->addStretch(1);
        g->addWidget(caption(QStringLiteral("count panel, material")), r, 0);
        g->addWidget(row, r++, 1);
        return w;
    }

    // Takes one picture. The palette is set before the views are built, so that colours read
    // during construction already match it. The window must be exposed and given time to settle
    // before it is grabbed, and the picture is saved before it is judged, so a failed check still
    // leaves it to look at.
    void shoot(const QString &name, const QPalette &palette)
    {
        QApplication::setPalette(palette);
        // The top widget has no parent, so the pointer deletes it and its children, also when one
        // of the checks below returns early.
        std::unique_ptr<QWidget> gallery(buildGallery());
        gallery->resize(900, 820);
        gallery->show();
        QVERIFY(QTest::qWaitForWindowExposed(gallery.get()));
        QTest::qWait(300); // the footer spinner and the failing image settle
        const QImage shot = gallery->grab().toImage();
        const QString path = folder + QLatin1Char('/') + name;
        QVERIFY(shot.save(path));
        // Prints the full path, so the picture can be found from the test output.
        qInfo("%s", qPrintable(path));
        // Something was drawn: far from one flat colour.
        QVERIFY(uniformShare(shot) < 0.95);
    }

    // Share of pixels equal to the top left one, sampled at every fourth pixel both ways. The
    // divisor adds 1 each way, which keeps it above zero for tiny images but counts slightly too
    // many: at 900 by 820 there are 225 * 205 samples over 226 * 206, so a flat picture gives
    // about 0.99, not 1. The limit used with it has to stay below that.
    static double uniformShare(const QImage &img)
    {
        const QRgb first = img.pixel(0, 0);
        qint64 same = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4)
                same += img.pixel(x, y) == first;
        return double(same) / ((img.height() / 4 + 1) * (img.width() / 4 + 1));
    }

private Q_SLOTS:
    // QtTest runs this once before the pictures are taken. Style, font and theme colour belong to
    // the whole application and are set here, before any view exists.
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QFont f = QApplication::font();
        // The first family supplies the Chinese text, the second the emoji that the first lacks.
        f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
        QApplication::setFont(f);
        Color::setAppThemeColor(QColor(0x38, 0xB2, 0xCD));
        // The environment variable, when set, replaces the folder under the system's temporary
        // directory.
        folder = qEnvironmentVariable("TOVIX_GALLERY_DIR", QDir::tempPath() + QStringLiteral("/tovix-gallery"));
        // An existing folder also counts as success. If the check fails, QtTest does not go on to
        // the pictures.
        QVERIFY(QDir().mkpath(folder));
    }

    // Sets the style's own light palette explicitly, so the picture does not turn dark on a
    // desktop with a dark theme.
    void light() { shoot(QStringLiteral("kit-light.png"), QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette()); }
    void dark() { shoot(QStringLiteral("kit-dark.png"), darkPalette()); }
};

QTEST_MAIN(tst_KitGallery)
#include "tst_KitGallery.moc"
