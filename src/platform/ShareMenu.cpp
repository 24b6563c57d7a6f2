/*
 * Offers the ways to share a picture, a link or a text and carries out the one chosen.
 * shareServices() looks at which parts of the item are filled and lists the services that fit,
 * fillShareMenu() turns each into a menu action with its own copy of the item, and showShareMenu()
 * pops up such a menu and lets it delete itself. The clipboard and the disk are not touched until
 * an action is triggered. The opener is one setting for the whole process.
 */
#include "platform/ShareMenu.h"

#include "platform/ImageSaver.h"

#include "language/Localized.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

namespace {

std::function<bool(const QUrl &)> &opener()
{
    // An empty function stands for QDesktopServices, so setting an empty one brings the normal
    // opener back.
    static std::function<bool(const QUrl &)> open;
    return open;
}

QString privateShareFolder()
{
    // Made on first use with owner-only permissions; removed when the process ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tovix-share-XXXXXX"));
    return dir.isValid() ? dir.path() : QString();
}

void openWithDefaultApplication(const ShareItem &item, QWidget *)
{
    const QString folder = privateShareFolder();
    if (folder.isEmpty())
        return;
    // An unnamed picture gets a random UUID as its name, so several of them shared in one run do
    // not land on the same file.
    const QString base = item.suggestedName.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                      : ImageSaver::sanitizedFileName(item.suggestedName);
    const QString path = folder + QLatin1Char('/') + base + QStringLiteral(".png");
    QString written;
    if (!ImageSaver::writeImage(item.image, path, nullptr, &written))
        return;
    // Permissions and URL use the path writeImage() reports in `written`, not the one asked for.
    QFile::setPermissions(written, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QUrl url = QUrl::fromLocalFile(written);
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace

// Each of the three makers fills one kind of content and leaves the others empty, which is what
// makes shareServices() skip their entries.
ShareItem ShareItem::ofImage(const QImage &image, const QString &name)
{
    ShareItem item;
    item.image = image;
    item.suggestedName = name;
    return item;
}

ShareItem ShareItem::ofText(const QString &text)
{
    ShareItem item;
    item.text = text;
    return item;
}

ShareItem ShareItem::ofLink(const QUrl &link)
{
    ShareItem item;
    item.link = link;
    return item;
}

// The order of the blocks is the order of the menu, which is why the picture is tested twice: an
// item with a picture and a link gives copyImage, copyLink, save, openWithDefaultApplication. An
// item with nothing in it gives an empty list.
QList<ShareService> shareServices(const ShareItem &item)
{
    QList<ShareService> services;
    if (!item.image.isNull()) {
        services.append({QStringLiteral("copyImage"), localized(QStringLiteral("share_copy_image")), QStringLiteral("doc.on.doc"),
                         [](const ShareItem &i, QWidget *) { QGuiApplication::clipboard()->setImage(i.image); }});
    }
    if (item.link.isValid() && !item.link.isEmpty()) {
        services.append({QStringLiteral("copyLink"), localized(QStringLiteral("share_copy_link")), QStringLiteral("link"),
                         [](const ShareItem &i, QWidget *) {
                             // Carries the link both as a URL and as plain text, so text fields
                             // can paste it too. The clipboard takes ownership of the object.
                             auto *mime = new QMimeData;
                             mime->setUrls({i.link});
                             mime->setText(i.link.toString());
                             QGuiApplication::clipboard()->setMimeData(mime);
                         }});
    }
    if (!item.text.isEmpty()) {
        services.append({QStringLiteral("copyText"), localized(QStringLiteral("share_copy_text")), QStringLiteral("doc.on.doc"),
                         [](const ShareItem &i, QWidget *) { QGuiApplication::clipboard()->setText(i.text); }});
    }
    if (!item.image.isNull()) {
        services.append({QStringLiteral("save"), localized(QStringLiteral("share_save")), QStringLiteral("square.and.arrow.down"),
                         [](const ShareItem &i, QWidget *parent) {
                             ImageSaver::save(i.suggestedName.isEmpty() ? std::nullopt : std::optional(i.suggestedName),
                                              i.image, std::nullopt, {}, parent);
                         }});
        services.append({QStringLiteral("openWithDefaultApplication"), localized(QStringLiteral("share_open_with_default_app")),
                         QStringLiteral("arrow.up.forward.app"), openWithDefaultApplication});
    }
    return services;
}

void fillShareMenu(QMenu *menu, const ShareItem &item, const std::function<QIcon(const QString &)> &icon)
{
    QWidget *parent = menu->parentWidget();
    for (const ShareService &service : shareServices(item)) {
        QAction *action = menu->addAction(icon ? icon(service.symbol) : QIcon(), service.title);
        // The id does not change with the language, unlike the title, so an action can be found by
        // it.
        action->setObjectName(service.id);
        // The service and the item are captured by value: the list is gone after the loop, and the
        // caller's item may be gone by the time the user clicks.
        QObject::connect(action, &QAction::triggered, menu, [service, item, parent] { service.perform(item, parent); });
    }
}

void showShareMenu(QWidget *anchor, const ShareItem &item, const std::function<QIcon(const QString &)> &icon)
{
    auto *menu = new QMenu(anchor);
    // popup() returns at once, so the menu must outlive this function; it is freed when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillShareMenu(menu, item, icon);
    // For an anchor 30 pixels high the menu opens at its local point (0, 30); without an anchor it
    // opens at the mouse pointer.
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

void setShareOpenerForTesting(std::function<bool(const QUrl &)> opener_) { opener() = std::move(opener_); }
