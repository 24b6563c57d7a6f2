/*
 * Shows one emoji task over an animated gradient: the prompt, then either its error or two
 * pictures with save and share buttons, then its state. The constructor builds the column from the
 * held task, and the first show starts a request for a newer record. When that arrives, the shared
 * model is updated first, then the page either changes its texts in place or builds the column
 * again. Later methods test the widget pointers for null, because the error layout has no pictures
 * or buttons.
 */
#include "app/emoji/EmojiDetail.h"

#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/emoji/EmojiStateViews.h"
#include "app/faceswap/FluidGradientView.h"
#include "app/faceswap/SaveImageBar.h"
#include "AppBasic/DateUtilities.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/CardFrame.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Changes one role in a copy of the label's palette and leaves its other colours alone. Labels
// draw their text with WindowText.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *whiteText(int pointSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextColor(label, Qt::white);
    return label;
}

QLabel *caption(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    setTextColor(label, QColor(255, 255, 255, 178));
    return label;
}

// A white symbol and text on a tag of `color`, darker while pressed (the save and share actions).
// Painted here rather than through a style sheet, which would re-style the page on every build.
class TagButton : public QPushButton
{
public:
    TagButton(const QString &symbol, const QColor &color, QWidget *parent) : QPushButton(parent), m_color(color)
    {
        setIcon(kitIcon(symbol, Qt::white));
        setCursor(Qt::PointingHandCursor);
        QFont font = this->font();
        font.setPointSize(14);
        font.setBold(true);
        setFont(font);
    }

    QSize sizeHint() const override
    {
        // Measured with the mnemonic flag, so an ampersand that marks a shortcut adds no width.
        const QSize text = QFontMetrics(font()).size(Qt::TextShowMnemonic, this->text());
        const QSize icon = iconSize();
        // With an icon 16 wide and text 30 wide, the content is 16 + 4 + 30 = 50, raised to the
        // minimum 76, and the button is 76 + 24 = 100 wide. Text 80 wide gives 100 and a button of
        // 124.
        const int content = std::max(kMinContentWidth, icon.width() + kIconSpacing + text.width());
        return QSize(content + 2 * kPadding.width(), std::max(text.height(), icon.height()) + 2 * kPadding.height());
    }
    // The same as the size hint, so a layout does not squeeze the text below its full width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A factor of 120 divides the colour's brightness by 1.2.
        p.setBrush(isDown() ? m_color.darker(120) : m_color);
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

        // The symbol at its own drawn size and the text beside it, centred as a pair.
        const QRect content = rect().marginsRemoved(QMargins(kPadding.width(), kPadding.height(), kPadding.width(), kPadding.height()));
        const QPixmap symbol = icon().pixmap(iconSize(), devicePixelRatioF());
        // The pixmap is in device pixels, while the layout below is in logical ones: 32 pixels at
        // ratio 2 count as 16.
        const QSize symbolSize = symbol.deviceIndependentSize().toSize();
        const int textWidth = QFontMetrics(font()).boundingRect(content, Qt::AlignCenter, text()).width();
        const int pairWidth = symbolSize.width() + kIconSpacing + textWidth;
        // In a content area 76 wide starting at 12, a symbol of 16 and a text of 30 make a pair of
        // 50, so the symbol starts at 12 + 13 = 25. It ends at 40, and the text starts at 40 + 1 +
        // 2 = 43.
        const QRect symbolRect(content.left() + (content.width() - pairWidth) / 2,
                               content.top() + (content.height() - symbolSize.height()) / 2, symbolSize.width(), symbolSize.height());
        p.drawPixmap(symbolRect.topLeft(), symbol);
        p.setPen(Qt::white);
        // The pair is centred with the whole spacing and the text set half of it from the symbol, as
        // the platform's own buttons do.
        const int textLeft = symbolRect.right() + 1 + kIconSpacing / 2;
        p.drawText(QRect(textLeft, content.top(), content.right() + 1 - textLeft, content.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = content;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }

private:
    static constexpr int kMinContentWidth = 76;
    static constexpr int kIconSpacing = 4;
    static constexpr QSize kPadding{12, 6};
    static constexpr qreal kRadius = 8;
    QColor m_color;
};

QPushButton *tagButton(const QString &symbol, const QColor &color, QWidget *parent)
{
    return new TagButton(symbol, color, parent);
}

// The picture centred in a frame of the page's picture width.
QWidget *framed(QWidget *picture, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture, 0, Qt::AlignCenter);
    return frame;
}

} // namespace

EmojiDetail::EmojiDetail(EmojiTask task, QWidget *parent)
    : EmojiDetail(std::move(task), CreateEmojiTaskViewModel::shared(), parent)
{
}

// The model is held by reference, so it must outlive the page and any request the page has
// started.
EmojiDetail::EmojiDetail(EmojiTask task, CreateEmojiTaskViewModel &model, QWidget *parent)
    : QWidget(parent), m_task(std::move(task)), m_model(model)
{
    setObjectName(QStringLiteral("EmojiDetail"));
    // Created before the scroll area, so it lies beneath it in the stacking order.
    m_background = new FluidGradientView(QList<QColor>{Color::appForestGreen(), Color::appThemeColor(), Color::appSlate()}, 1.0, this);
    m_background->setFrameInterval(FluidGradientView::backgroundFrameMs);
    m_scroll = new QScrollArea(this);
    // Lets the column grow to the viewport's height, so the stretches at its two ends centre short
    // content. Taller content scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    build();
}

void EmojiDetail::build()
{
    // Deleting the column deletes all the widgets in it, so the old pointers may not be used
    // again. Those that only one of the two layouts sets are nulled here for later tests. The
    // prompt, date, tag and bar are made in both layouts and are simply assigned anew.
    delete m_content;
    m_noBkg = m_bkg = nullptr;
    m_noBkgFrame = m_bkgFrame = m_loadingRow = m_saveRow = nullptr;
    m_error = m_loadingText = m_caption = nullptr;
    m_saveNoBkg = m_shareNoBkg = m_saveBkg = m_shareBkg = nullptr;
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(25);
    m_column->addStretch(1);

    m_prompt = whiteText(20, true, m_content);
    m_prompt->setObjectName(QStringLiteral("emojiPromptText"));
    m_prompt->setText(m_task.RawPrompt);
    m_column->addWidget(m_prompt);

    // Either the error label exists or the pictures with their buttons and captions do, never
    // both. retranslateUi and refreshTask rely on this.
    if (m_task.EmojiError) {
        m_error = whiteText(20, false, m_content);
        setTextColor(m_error, Color::appRed());
        m_error->setText(*m_task.EmojiError);
        m_column->addWidget(m_error);
    } else {
        // Without its background, with the actions that appear once it has loaded.
        auto *first = new QWidget(m_content);
        auto *firstLayout = new QVBoxLayout(first);
        firstLayout->setContentsMargins(0, 0, 0, 0);
        m_noBkg = new CoerImage(m_task.OutputNoBkgURL, 300, first);
        m_noBkgFrame = framed(m_noBkg, first);
        firstLayout->addWidget(m_noBkgFrame);
        m_loadingRow = new QWidget(first);
        auto *loading = new QHBoxLayout(m_loadingRow);
        loading->addStretch();
        loading->addWidget(new ActivityIndicator(14, m_loadingRow));
        m_loadingText = caption(m_loadingRow);
        loading->addWidget(m_loadingText);
        loading->addStretch();
        firstLayout->addWidget(m_loadingRow);
        m_saveRow = new QWidget(first);
        auto *actions = new QHBoxLayout(m_saveRow);
        actions->addStretch();
        m_saveNoBkg = tagButton(QStringLiteral("square.and.arrow.down"), Color::appSkyBlue(), m_saveRow);
        m_saveNoBkg->setObjectName(QStringLiteral("saveNoBkg"));
        m_shareNoBkg = tagButton(QStringLiteral("square.and.arrow.up"), Color::appSkyBlue(), m_saveRow);
        m_shareNoBkg->setObjectName(QStringLiteral("shareNoBkg"));
        actions->addWidget(m_saveNoBkg);
        actions->addWidget(m_shareNoBkg);
        actions->addStretch();
        firstLayout->addWidget(m_saveRow);
        m_column->addWidget(first, 0, Qt::AlignHCenter);
        connect(m_noBkg, &CoerImage::resultChanged, this, &EmojiDetail::showNoBackgroundResult);
        // The starting result is not signalled, so it is applied by hand, which shows the loading
        // row and hides the actions. A picture without an address reports its failure only from
        // the event loop, after the connection above is made.
        showNoBackgroundResult(m_noBkg->result());
        // The address is read from the task at the click, not when the button is built.
        connect(m_saveNoBkg, &QPushButton::clicked, this,
                [this] { saveRemoteImage(m_task.OutputNoBkgURL, noBackgroundName(), this); });
        connect(m_shareNoBkg, &QPushButton::clicked, this,
                [this] { shareRemoteImage(m_task.OutputNoBkgURL, noBackgroundName(), m_shareNoBkg); });

        // With its background, on a white card whose bar saves or shares it whatever its result.
        auto *card = new CardFrame(Qt::white, 22, 4, m_content);
        card->setObjectName(QStringLiteral("emojiBkgCard"));
        card->setFillColor(Qt::transparent); // the outline and shadow only: the bar lies over the gradient
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(4, 4, 4, 4);
        cardLayout->setSpacing(0);
        m_bkg = new CoerImage(m_task.OutputURL, 300, card);
        cardLayout->addWidget(m_bkg, 0, Qt::AlignCenter);
        auto *bar = new QWidget(card);
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->addStretch();
        m_saveBkg = tagButton(QStringLiteral("square.and.arrow.down"), Color::appSlate(), bar);
        m_saveBkg->setObjectName(QStringLiteral("saveBkg"));
        m_shareBkg = tagButton(QStringLiteral("square.and.arrow.up"), Color::appSlate(), bar);
        m_shareBkg->setObjectName(QStringLiteral("shareBkg"));
        barLayout->addWidget(m_saveBkg);
        barLayout->addWidget(m_shareBkg);
        barLayout->addStretch();
        cardLayout->addWidget(bar);
        m_bkgFrame = framed(card, m_content);
        // These 20 points come on top of the column's spacing of 25.
        m_bkgFrame->setContentsMargins(0, 20, 0, 0);
        m_column->addWidget(m_bkgFrame, 0, Qt::AlignHCenter);
        connect(m_saveBkg, &QPushButton::clicked, this, [this] { saveRemoteImage(m_task.OutputURL, backgroundName(), this); });
        connect(m_shareBkg, &QPushButton::clicked, this,
                [this] { shareRemoteImage(m_task.OutputURL, backgroundName(), m_shareBkg); });
        m_caption = caption(m_content);
        m_caption->setAlignment(Qt::AlignCenter);
        m_column->addWidget(m_caption);
    }

    m_created = caption(m_content);
    m_created->setAlignment(Qt::AlignCenter);
    m_created->setObjectName(QStringLiteral("emojiCreated"));
    m_column->addWidget(m_created);
    // The tag and the bar are both built whatever the status, so a status change only needs
    // showState to switch between them.
    m_tag = new EmojiStateTag(m_task.TaskStatus, 18, m_content);
    m_column->addWidget(m_tag, 0, Qt::AlignHCenter);
    m_bar = new EmojiStatusFluidGradientBar(m_task.TaskStatus, m_content);
    m_bar->setMinimumHeight(44);
    m_column->addWidget(m_bar);
    m_column->addStretch(1);
    m_scroll->setWidget(m_content);
    // Must follow setWidget, which turns the fill on.
    m_content->setAutoFillBackground(false); // the scroll area fills what it holds: the gradient shows through
    // Both calls need the finished column: the first picks which state widgets are visible, the
    // second gives the buttons and captions, created empty, their text.
    showState();
    retranslateUi();
}

// While the task is processing only the bar shows; in any other state the date and tag show
// instead. Both status widgets get the status, so the hidden one is up to date when it appears.
void EmojiDetail::showState()
{
    const bool processing = m_task.TaskStatus == EmojiTaskStatus::processing;
    m_created->setVisible(!processing);
    m_tag->setVisible(!processing);
    m_tag->setStatus(m_task.TaskStatus);
    m_bar->setVisible(processing);
    m_bar->setStatus(m_task.TaskStatus);
}

// A failed load hides both rows: nothing is loading, and there is no picture to save or share.
void EmojiDetail::showNoBackgroundResult(CoerImage::Result result)
{
    m_loadingRow->setVisible(result == CoerImage::Result::loading);
    m_saveRow->setVisible(result == CoerImage::Result::success);
}

// The page may be deleted while the reply is awaited. The guard and the model's address are
// therefore kept as locals of the coroutine, and after the wait no member is touched until the
// guard has been tested.
QCoro::Task<> EmojiDetail::refreshTask()
{
    QPointer<EmojiDetail> self(this);
    CreateEmojiTaskViewModel *model = &m_model; // the model outlives the page
    auto call = NetworkAPIInteractor::shared().emojiInfo<EmojiTask>(m_task.ID);
    const auto reply = co_await call;
    // Without a record the page and the model keep what they have.
    if (!reply || !reply->data)
        co_return;
    const EmojiTask fresh = *reply->data;
    // Done before the guard is tested, so the task list gets the new record even if the page has
    // closed. The test after it also covers a page deleted by a listener to the signals this call
    // emits.
    model->replaceTask(fresh);
    if (!self)
        co_return;
    // Compared before the held task is overwritten. If the addresses are equal and an error is
    // present in both or in neither, the existing widgets still fit, and keeping them avoids
    // loading the pictures again. A task that has just received its first output address goes to
    // the rebuild.
    const bool sameLayout = fresh.OutputURL == m_task.OutputURL && fresh.OutputNoBkgURL == m_task.OutputNoBkgURL
                            && fresh.EmojiError.has_value() == m_task.EmojiError.has_value();
    m_task = fresh;
    if (sameLayout) {
        m_prompt->setText(m_task.RawPrompt);
        // The error label exists only if the old task had an error, and the same layout means that
        // the new one has one too, so the optional holds a value here.
        if (m_error)
            m_error->setText(*m_task.EmojiError);
        showState();
        retranslateUi();
    } else {
        build(); // new addresses: the pictures load anew
        // The page's own size has not changed, so Qt sends no resize event, yet the new frames
        // still need their width. The null event marks this direct call.
        resizeEvent(nullptr);
    }
}

void EmojiDetail::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    // The gradient and the scroll area overlap, both at full size, so they are placed by hand
    // instead of by a layout.
    m_background->setGeometry(rect());
    m_scroll->setGeometry(rect());
    const int w = frameWidth(width());
    // Null in the error layout, which has no frames to size.
    if (m_noBkgFrame && m_noBkg)
        m_noBkgFrame->setFixedWidth(w);
    if (m_bkgFrame && m_bkg)
        m_bkgFrame->setFixedWidth(w);
}

void EmojiDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window. Neither these nor
    // a later return to the page asks for the task again.
    if (event->spontaneous() || m_shownOnce)
        return;
    m_shownOnce = true;
    // The returned task is dropped: QCoro starts the coroutine at once and lets it run to its end
    // without an owner.
    refreshTask();
}

void EmojiDetail::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void EmojiDetail::retranslateUi()
{
    if (m_loadingText)
        m_loadingText->setText(localized(QStringLiteral("loading")));
    // One test is enough for all five widgets, as build makes them together or not at all.
    if (m_saveNoBkg) {
        m_saveNoBkg->setText(localized(QStringLiteral("save_button")));
        m_shareNoBkg->setText(localized(QStringLiteral("分享")));
        m_saveBkg->setText(localized(QStringLiteral("save_button")));
        m_shareBkg->setText(localized(QStringLiteral("分享")));
        m_caption->setText(localized(QStringLiteral("with_bkg")));
    }
    // The age is worked out against the present moment and does not advance by itself. It is
    // renewed when this method runs again, after a refresh or a language change. For an invalid
    // creation time the result is dropped and a fixed text is shown.
    const kit::RelativeAge age = kit::relativeAgeText(m_task.CreatedTime, QDateTime::currentDateTime(),
                                            LanguageSettings::shared().locale());
    m_created->setText(localized(QStringLiteral("创建于")) + QStringLiteral(" ")
                       + (m_task.CreatedTime.isValid() ? age.text : localized(QStringLiteral("暂无"))));
}
