/*
 * Draws a fading strip with share and save buttons, and carries out both actions on a remote
 * picture. A click passes the address and name last given to setTarget to the save or share
 * function. Both go through one shared fetch that deals with missing addresses and failed loads,
 * so what follows it runs only with a loaded image. The result arrives in a callback, so the
 * widgets needed later are held in guarded pointers.
 */
#include "app/faceswap/SaveImageBar.h"

#include "AppBasic/KitToast.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "UIKit/Sharing.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "platform/ImageLoader.h"
#include "platform/ImageSaver.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

const QString kNoPicture = QStringLiteral("❌ 不存在图片");

// Fetches the picture at its own size, then hands it on; toasts when there is none to hand on.
void fetchForUse(const std::optional<QUrl> &url, QWidget *context, std::function<void(const QImage &)> use)
{
    if (!url || url->isEmpty()) {
        showKitToast(kNoPicture);
        return;
    }
    ImageLoader::shared().load(ImageRequest::remote(*url), context, [use = std::move(use)](const ImageResult &result) {
        // A fetch that was cancelled or whose owner is gone ends silently; other failures are told
        // to the user with the loader's reason.
        if (result.status == ImageResult::Status::OwnerGone || result.status == ImageResult::Status::Cancelled)
            return;
        if (!result.ok()) {
            showKitToast(kNoPicture + QStringLiteral("：") + result.error);
            return;
        }
        use(result.image);
    });
}

QToolButton *barButton(const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(kitIcon(symbol, Qt::white));
    button->setIconSize(QSize(SaveImageBar::symbolSize + 3, SaveImageBar::symbolSize + 3));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    applyPlainStyle(button);
    return button;
}

} // namespace

void saveRemoteImage(const std::optional<QUrl> &url, const QString &name, QWidget *context)
{
    // The dialog's parent is the window rather than the context itself, guarded because it may
    // close while the picture loads.
    const QPointer<QWidget> parent(context ? context->window() : nullptr);
    fetchForUse(url, context, [name, parent](const QImage &image) {
        ImageSaver::save(name, image, std::nullopt, [](bool saved, int stage) {
            // A failed save raises the toast just when it is reported with stage 3; other failures
            // stay silent here.
            if (!saved && stage == 3)
                showKitToast(QStringLiteral("❌ ") + localized(QStringLiteral("图片保存失败")));
        }, parent);
    });
}

void shareRemoteImage(const std::optional<QUrl> &url, const QString &name, QWidget *anchor)
{
    const QPointer<QWidget> at(anchor);
    const QUrl link = url.value_or(QUrl());
    fetchForUse(url, anchor, [name, at, link](const QImage &image) {
        // The menu is placed by its anchor, so without the anchor the fetched picture is dropped.
        if (!at)
            return;
        ShareItem item = ShareItem::ofImage(image, name);
        item.link = link;
        showShareMenu(at, item, [](const QString &symbol) { return kitIcon(symbol); });
    });
}

SaveImageBar::SaveImageBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    m_share = barButton(QStringLiteral("square.and.arrow.up"), this);
    m_share->setObjectName(QStringLiteral("shareButton"));
    m_save = barButton(QStringLiteral("square.and.arrow.down"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 8);
    row->addStretch(1);
    row->addWidget(m_share, 0, Qt::AlignBottom);
    row->addWidget(m_save, 0, Qt::AlignBottom);
    // Address and name are read at the click, so a later setTarget affects the next click and not
    // a fetch already running.
    connect(m_save, &QToolButton::clicked, this, [this] { saveRemoteImage(m_url, m_name, m_save); });
    connect(m_share, &QToolButton::clicked, this, [this] { shareRemoteImage(m_url, m_name, m_share); });
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

void SaveImageBar::retranslateUi()
{
    m_save->setToolTip(localized(QStringLiteral("保存图片")));
    m_share->setToolTip(localized(QStringLiteral("分享")));
}

void SaveImageBar::setTarget(const std::optional<QUrl> &url, const QString &name)
{
    m_url = url;
    m_name = name;
}

void SaveImageBar::setBottomCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void SaveImageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip path starts one radius above the bar, which puts its upper corners out of sight:
    // radius 22 on a height of 60 gives a path from -22 to 60, rounded visibly just at the bottom.
    if (m_radius > 0)
        p.setClipPath(roundedRectPath(QRectF(0, -m_radius, width(), height() + m_radius), m_radius));
    QLinearGradient fade(QPointF(0, 0), QPointF(0, height()));
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, int(255 * 0.7)));
    p.fillRect(rect(), fade);
}
