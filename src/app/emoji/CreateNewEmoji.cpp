#include "app/emoji/CreateNewEmoji.h"

#include "app/emoji/EmojiLog.h"
#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"
#include "AppBasic/RasterBands.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/BlurFade.h"
#include "UIKit/GlyphPrimer.h"
#include "UIKit/ThemePalette.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "language/Localized.h"

#include <QApplication>
#include <QCache>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

// The dimmed layer with a spinner over the whole page while a request runs.
class UploadCover : public QWidget
{
public:
    explicit UploadCover(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("emojiUploadCover"));
        auto *layout = new QVBoxLayout(this);
        auto *spinner = new ActivityIndicator(48, this);
        spinner->setColor(Qt::white);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        RasterBands::fillRect(p, event->rect(), QColor(0, 0, 0, int(255 * 0.6)));
    }
};

// The tallest the page's illustration grows, in points: the height of any window of a usual size.
constexpr int kTallestFamily = 160;

// A family of faces drawn from the emoji font: the page's illustration. Painting an image with a
// font is safe on any thread.
QImage drawFamily(int height, qreal ratio)
{
    const QString faces = QStringLiteral("😀🥳😎🤩😺");
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(height / 2);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(faces) + 8, height);
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, faces);
    return image;
}

// Each face of the colour font is a PNG that FreeType decodes on first use: drawn, the faces cost
// a new page's first frame several milliseconds. The pictures drawn are kept for the pages to
// come, for a few window heights, by height and ratio.
QCache<QString, QPixmap> &families()
{
    static QCache<QString, QPixmap> kept(4);
    return kept;
}

QString familyKey(int height, qreal ratio)
{
    return QStringLiteral("%1@%2").arg(height).arg(ratio);
}

QFont titleFont(QFont font)
{
    font.setPointSize(16);
    font.setBold(true);
    return font;
}

QString submitText()
{
    return QStringLiteral("🔮") + localized(QStringLiteral("beigni_emoji"));
}

QPixmap familyPicture(int height, qreal ratio)
{
    const QString key = familyKey(height, ratio);
    if (const QPixmap *kept = families().object(key))
        return *kept;
    const QPixmap picture = QPixmap::fromImage(drawFamily(height, ratio));
    families().insert(key, new QPixmap(picture));
    return picture;
}

} // namespace

void CreateNewEmoji::prepareAhead()
{
    // The picture a window of a usual size shows, drawn off the GUI thread.
    const qreal ratio = qApp->devicePixelRatio();
    workPool().start([ratio] {
        QImage image = drawFamily(kTallestFamily, ratio);
        runOnMain([ratio, image = std::move(image)]() mutable {
            if (const QString key = familyKey(kTallestFamily, ratio); !families().contains(key))
                families().insert(key, new QPixmap(QPixmap::fromImage(std::move(image))));
        });
    });
    // The fonts and glyphs of the page's texts, on the GUI thread, which draws them.
    const QFont base = QApplication::font();
    primeGlyphs({{titleFont(base), localized(QStringLiteral("Emoji_Intro"))},
                 {base, localized(QStringLiteral("Emoji_Intro_sub"))},
                 {base, localized(QStringLiteral("Emoji_input_hint")) + submitText()}});
}

CreateNewEmoji::CreateNewEmoji(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CreateNewEmoji"));
    setPalette(tovixPalette(ColorScheme::dark)); // the poster is dark in either scheme
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent); // the gradient covers it whole: nothing beneath is painted

    m_family = new QLabel(this);
    m_family->setObjectName(QStringLiteral("emojiFamily"));
    m_family->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(this);
    m_title->setFont(titleFont(m_title->font()));
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle = new QLabel(this);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("color: rgba(235, 235, 245, 0.36);"));
    m_prompt = new QLineEdit(this);
    m_prompt->setObjectName(QStringLiteral("emojiPrompt"));
    m_prompt->setMinimumHeight(50);
    m_prompt->setMaximumWidth(520);
    m_prompt->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 8px; padding: 0 12px; color: white;"
                                           " background: rgba(255, 255, 255, 0.12);"
                                           " border: 1px solid rgba(255, 255, 255, 0.25); }"));
    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("emojiSubmit"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 50);
    layout->addStretch(1);
    layout->addWidget(m_family, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(m_title);
    layout->addSpacing(9);
    layout->addWidget(m_subtitle);
    layout->addSpacing(9);
    layout->addWidget(m_prompt);
    layout->addSpacing(9);
    layout->addWidget(m_submit, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    m_cover = new UploadCover(this);
    m_cover->hide();

    connect(m_prompt, &QLineEdit::returnPressed, this, [this] {
        qCInfo(lcEmoji).noquote() << QStringLiteral("用户完成输入");
        submitPrompt();
    });
    connect(m_submit, &QPushButton::clicked, this, &CreateNewEmoji::submitPrompt);
    retranslateUi();
}

void CreateNewEmoji::submitPrompt()
{
    if (m_uploading)
        return;
    const QString prompt = m_prompt->text(); // sent as typed, spaces included
    if (prompt.isEmpty()) {
        showKitToast(QStringLiteral("⚠️") + localized(QStringLiteral("input_empty")));
        return;
    }
    m_prompt->clearFocus();
    setUploading(true); // before the request starts, so a second Return finds it set
    send(prompt);
}

QCoro::Task<> CreateNewEmoji::send(QString prompt)
{
    QPointer<CreateNewEmoji> self(this);
    auto call = NetworkAPIInteractor::shared().createEmoji(prompt);
    const auto reply = co_await call;
    // The toasts belong to the window and still show when the page has gone.
    if (reply && reply->data) {
        showKitToast(*reply->data);
        showKitToast(localized(QStringLiteral("emoji_task_end")));
    }
    if (self)
        self->setUploading(false);
}

void CreateNewEmoji::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    m_prompt->setEnabled(!uploading);
    m_submit->setEnabled(!uploading);
    if (uploading) {
        m_cover->setGeometry(rect());
        m_cover->raise();
        KitTransition::fadeIn(m_cover);
    } else {
        KitTransition::fadeOut(m_cover);
    }
    Q_EMIT uploadingChanged(uploading);
}

void CreateNewEmoji::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x1B, 0x1F, 0x3B));
    g.setColorAt(0.55, QColor(0x2A, 0x16, 0x3F));
    g.setColorAt(1, QColor(0x08, 0x2F, 0x3A));
    RasterBands::fillRect(p, event->rect(), g);
}

void CreateNewEmoji::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
    const int familyHeight = qBound(60, height() / 4, 160);
    m_family->setPixmap(familyPicture(familyHeight, devicePixelRatioF()));
}

void CreateNewEmoji::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void CreateNewEmoji::retranslateUi()
{
    m_title->setText(localized(QStringLiteral("Emoji_Intro")));
    m_subtitle->setText(localized(QStringLiteral("Emoji_Intro_sub")));
    m_prompt->setPlaceholderText(localized(QStringLiteral("Emoji_input_hint")));
    m_submit->setText(submitText());
}
