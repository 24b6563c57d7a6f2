#include "overlay/SheetHost.h"

#include "overlay/HUDContainerConfiguration.h"
#include "overlay/OverlayContainer.h"

#include "AppBasic/Dispatch.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace {
QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

// ---- models ----

ShowSheetModelContent::ShowSheetModelContent(Builder content, QObject *parent)
    : QObject(parent), id(newIdentifier()), m_content(std::move(content))
{
}

void ShowSheetModelContent::setContent(Builder content)
{
    m_content = std::move(content);
    emit contentChanged();
}

ShowSheetModel::ShowSheetModel(bool presented, std::shared_ptr<ShowSheetModelContent> sheetContent, QObject *parent)
    : QObject(parent), containID(newIdentifier()), m_presented(presented), m_sheetContent(std::move(sheetContent))
{
}

void ShowSheetModel::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    emit presentedChanged(presented);
}

void ShowSheetModel::setSheetContent(std::shared_ptr<ShowSheetModelContent> content)
{
    m_sheetContent = std::move(content);
    emit sheetContentChanged();
}

// ---- shared keys ----

AppHUDGlobalKeys &AppHUDGlobalKeys::shared()
{
    static AppHUDGlobalKeys *instance = [] {
        auto *keys = new AppHUDGlobalKeys;
        // Its queued work runs on the GUI thread whoever asked first.
        if (auto *app = QCoreApplication::instance(); app && keys->thread() != app->thread())
            keys->moveToThread(app->thread());
        return keys;
    }();
    return *instance;
}

AppHUDGlobalKeys::AppHUDGlobalKeys(QObject *parent)
    : QObject(parent), m_showSheetModel(std::make_shared<ShowSheetModel>())
{
}

void AppHUDGlobalKeys::setShowSheetModel(std::shared_ptr<ShowSheetModel> model)
{
    if (!model)
        model = std::make_shared<ShowSheetModel>();
    if (model == m_showSheetModel)
        return;
    m_showSheetModel = std::move(model);
    emit showSheetModelChanged();
}

std::shared_ptr<ShowSheetModel> AppHUDGlobalKeys::presentSheet(ShowSheetModelContent::Builder page)
{
    auto model = std::make_shared<ShowSheetModel>(true, std::make_shared<ShowSheetModelContent>(std::move(page)));
    setShowSheetModel(model);
    return model;
}

void AppHUDGlobalKeys::resetSheetModel()
{
    runOnMain([this] { setShowSheetModel(std::make_shared<ShowSheetModel>()); });
}

void AppHUDGlobalKeys::dismissSheet()
{
    QMetaObject::invokeMethod(this, [this] { setShowSheetModel(std::make_shared<ShowSheetModel>()); },
                              Qt::QueuedConnection);
}

// ---- host ----

SheetHost::SheetHost(QWidget *window, AppHUDGlobalKeys &keys) : QObject(window), m_window(window), m_keys(keys)
{
    connect(&m_keys, &AppHUDGlobalKeys::showSheetModelChanged, this, &SheetHost::modelReplaced);
    modelReplaced();
}

SheetHost::~SheetHost()
{
    close(false);
}

void SheetHost::modelReplaced()
{
    if (m_model)
        QObject::disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = m_keys.showSheetModel();
    connect(m_model.get(), &ShowSheetModel::presentedChanged, this, &SheetHost::sync);
    connect(m_model.get(), &ShowSheetModel::sheetContentChanged, this, &SheetHost::sync);
    sync();
}

void SheetHost::sync()
{
    if (m_closing)
        return;
    if (m_dialog) {
        const bool wanted = m_window && m_model->presented();
        // A new model means a new page: the old one goes first, so the new one finds the name it restored.
        const bool samePage = wanted && m_shownModel == m_model && m_contentUp == bool(m_model->sheetContent());
        if (samePage)
            return;
        close(false);
    }
    if (m_window && m_model->presented() && !m_dialog)
        open();
}

void SheetHost::open()
{
    m_shownModel = m_model;
    auto *dialog = new QDialog(m_window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setObjectName(QStringLiteral("SheetHostDialog"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);

    QSize size(480, 360);
    const auto content = m_shownModel->sheetContent();
    QWidget *page = content && content->content() ? content->content()() : nullptr;
    if (page) {
        layout->addWidget(page);
        size = page->sizeHint().expandedTo(QSize(360, 240));
        m_container = overlayContainer(dialog, m_shownModel->containID, HUDContainerConfiguration());
    }
    const QSize room = m_window->size();
    if (room.isValid() && !room.isEmpty())
        size = size.boundedTo(room);
    dialog->resize(size);

    // Closed by the user (Escape, the window's close button) or by the page calling done()/reject().
    connect(dialog, &QDialog::finished, this, [this] { close(true); });
    // Gone with the window while up.
    connect(dialog, &QObject::destroyed, this, [this] { close(false); });
    m_dialog = dialog;
    dialog->show();
    if (page)
        contentAppeared();
    emit sheetOpened(dialog);
}

void SheetHost::contentAppeared()
{
    m_contentUp = true;
    m_shownModel->previousContainID = currentHUDContainerName();
    setCurrentHUDContainerName(m_shownModel->containID);
}

void SheetHost::close(bool byUser)
{
    if (!m_dialog && !m_shownModel)
        return;
    QPointer<QDialog> dialog = m_dialog;
    m_dialog.clear();
    m_container.clear();
    // The model whose page this was, not whichever the keys hold now: a reset or a new sheet has
    // already replaced it, and a new sheet must stay up.
    const auto model = std::move(m_shownModel);
    m_shownModel.reset();
    const bool contentWasUp = std::exchange(m_contentUp, false);
    const bool wasClosing = std::exchange(m_closing, true);
    if (dialog) {
        QObject::disconnect(dialog, nullptr, this, nullptr);
        dialog->hide();
        // Taken apart in a later turn: a page with a web view takes milliseconds to go, which
        // need not add to the turn that closes it (a sign-out, say).
        QTimer::singleShot(1, Qt::PreciseTimer, dialog, [dialog] { dialog->deleteLater(); });
    }
    if (contentWasUp && model && model->previousContainID)
        setCurrentHUDContainerName(*model->previousContainID);
    if (model && (contentWasUp || byUser))
        model->setPresented(false);
    m_closing = wasClosing;
    emit sheetClosed();
}

SheetHost *sheetHost(QWidget *window, AppHUDGlobalKeys &keys)
{
    return new SheetHost(window, keys);
}
