/*
 * Runs the sheet in which the user changes name and picture, from choosing a file to storing the
 * server's answer. save() checks the input, then goes straight to update(), or with a new picture
 * through savePicture() and encodeAndUpdate() first. These later steps hold the editor only by a
 * guarded pointer and take their data by value. While the sheet is up it makes its own overlay
 * container the current one for notices, and gives the former name back on hiding.
 */
#include "AppAccountLogin/ProfileEditor.h"

#include "AppAccountLogin/AccountAvatar.h"
#include "AppAccountLogin/AccountFigures.h"
#include "AppAccountLogin/ModuleBundle.h"
#include "AppBasic/Dispatch.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "language/LanguageSettings.h"
#include "overlay/ContainerManager.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/OverlayContainer.h"
#include "platform/ImageLoader.h"
#include "signin/SettingsKeys.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroFuture>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// Empty unless a test sets it; choosePicture() then opens the real dialog.
ProfileEditor::PictureChooser &chooser()
{
    static ProfileEditor::PictureChooser c;
    return c;
}

// Empty unless a test sets it; update() then calls the network.
ProfileEditor::ProfileUpdater &updater()
{
    static ProfileEditor::ProfileUpdater u;
    return u;
}

void toast(const QString &title, bool loading = false)
{
    ContainerManager::showHUD(title, std::nullopt, QImage(), loading, 2.5);
}

// White bold text on a capsule of `color`, darker while pressed, ringed in white with the focus.
// Painted here rather than by a style sheet, which costs each button a style of its own to polish.
class PillButton : public QPushButton
{
public:
    PillButton(const QColor &color, QWidget *parent) : QPushButton(parent), m_color(color)
    {
        setCursor(Qt::PointingHandCursor);
        QFont bold = font();
        bold.setBold(true);
        // Set as the widget's own font, so sizeHint() measures the same bold text that
        // paintEvent() draws.
        setFont(bold);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The padding counts on both sides: a text 28 wide asks for 76 by 30.
        return {metrics.horizontalAdvance(text()) + 2 * kPadding, qMax(kHeight, metrics.height())};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect());
        // At the usual height of 30 the radius is 15 and the ends are half circles; a taller
        // button keeps corners of 15.
        const qreal radius = qMin(pill.height() / 2, kRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? m_color.darker(120) : m_color);
        p.drawRoundedRect(pill, radius, radius);
        if (hasFocus()) {
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            // The pen is 2 wide and centred on its path, so the ring is drawn 1 inside the edge to
            // avoid being clipped; its radius shrinks by the same 1.
            p.drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static constexpr int kPadding = 24;
    static constexpr int kHeight = 30;
    static constexpr qreal kRadius = 15;
    QColor m_color;
};

// The picture as the label of a plain button.
class PictureButton : public QAbstractButton
{
public:
    explicit PictureButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Takes its size from the child widgets placed in it, as it has no content of its own.
    QSize sizeHint() const override { return childrenRect().size(); }

protected:
    // QAbstractButton leaves painting to its subclasses, so this must exist; the child avatar
    // paints itself.
    void paintEvent(QPaintEvent *) override { }
};

// The file-open dialog for pictures, without blocking.
void openPictureDialog(QWidget *parent, ProfileEditor::PictureChoice done)
{
    // open() returns at once and the choice comes later by signal. Cancelling sends no
    // urlsSelected, so `done` is not called and an earlier pick stays.
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(accountLocalized(QStringLiteral("图片文件")) + QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.tif *.tiff *.heic *.heif)"));
    QObject::connect(dialog, &QFileDialog::urlsSelected, dialog, [done](const QList<QUrl> &urls) {
        for (const QUrl &url : urls) {
            // The picture is later loaded by its local path, so one file from elsewhere refuses
            // the whole choice.
            if (!url.isLocalFile()) {
                done({}, accountLocalized(QStringLiteral("文件不在本机上")));
                return;
            }
        }
        done(urls, std::nullopt);
    });
    dialog->open();
}

} // namespace

void ProfileEditor::setPictureChooserForTesting(PictureChooser c)
{
    chooser() = std::move(c);
}

void ProfileEditor::setProfileUpdaterForTesting(ProfileUpdater u)
{
    updater() = std::move(u);
}

ProfileEditor *ProfileEditor::present(QWidget *parent, const QIcon &logo)
{
    auto *editor = new ProfileEditor(logo, parent);
    // The dialog deletes itself on closing, so a caller that keeps the returned pointer must guard
    // it.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    editor->open();
    return editor;
}

ProfileEditor::ProfileEditor(const QIcon &logo, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProfileEditor"));
    setMinimumWidth(440);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addStretch(1);

    m_pictureButton = new PictureButton(this);
    m_avatar = new AccountAvatar(120, false, logo, m_pictureButton);
    // Clicks pass through the avatar to the button beneath; otherwise the child would take them.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pictureButton->setFixedSize(m_avatar->size());
    column->addWidget(m_pictureButton, 0, Qt::AlignHCenter);

    m_name = new QLineEdit(this);
    m_name->setMinimumWidth(400);
    const MainUserPtr user = SettingsKeys::mainUser();
    // Without a signed-in user or a user name the field starts empty.
    m_name->setText(user ? user->velnoriaUser().UserName.value_or(QString()) : QString());
    column->addWidget(m_name, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    m_save = new PillButton(QColor(0x0A, 0x84, 0xFF), this);
    m_cancel = new PillButton(QColor(0xFF, 0x45, 0x3A), this);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    m_avatar->setAddress(accountAvatarAddress(user));
    // Lies over this dialog under its own name; showEvent() makes that name the current one, so
    // notices appear on the sheet.
    m_container = overlayContainer(this, QString::fromLatin1(containerName), HUDContainerConfiguration(),
                                   Qt::AlignCenter, std::nullopt, nullptr);

    connect(m_pictureButton, &QAbstractButton::clicked, this, &ProfileEditor::choosePicture);
    connect(m_save, &QPushButton::clicked, this, &ProfileEditor::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the field ends the edit and nothing more (no default button).
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    const auto retranslate = [this, title] {
        setWindowTitle(accountLocalized(QStringLiteral("修改资料")));
        title->setText(accountLocalized(QStringLiteral("修改资料")));
        m_name->setPlaceholderText(accountLocalized(QStringLiteral("请输入用户名")));
        m_save->setText(accountLocalized(QStringLiteral("保存")));
        m_cancel->setText(accountLocalized(QStringLiteral("取消")));
    };
    retranslateOnLanguageChange(this, retranslate);
    // Run once by hand, as the labels and buttons were made without texts.
    retranslate();
}

ProfileEditor::~ProfileEditor()
{
    // Covers an editor destroyed without being hidden; after a hide there is nothing left to
    // restore.
    restoreContainer();
}

void ProfileEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can repeat without a hide between them. Saving again would record this sheet's
    // own name as the former one, and notices would stay bound to a closed sheet.
    if (!m_previousContainer) {
        m_previousContainer = currentHUDContainerName();
        setCurrentHUDContainerName(QString::fromLatin1(containerName));
    }
}

void ProfileEditor::hideEvent(QHideEvent *event)
{
    restoreContainer();
    QDialog::hideEvent(event);
}

void ProfileEditor::restoreContainer()
{
    if (m_previousContainer)
        setCurrentHUDContainerName(*std::exchange(m_previousContainer, std::nullopt));
}

void ProfileEditor::mousePressEvent(QMouseEvent *event)
{
    // A press on the sheet's empty space ends editing of the name.
    m_name->clearFocus();
    QDialog::mousePressEvent(event);
}

void ProfileEditor::choosePicture()
{
    // The answer can come after the sheet has closed; the guarded pointer turns it into nothing
    // then.
    const QPointer<ProfileEditor> self(this);
    const PictureChoice done = [self](const QList<QUrl> &files, const std::optional<QString> &error) {
        if (self)
            self->picked(files, error);
    };
    if (const PictureChooser &c = chooser())
        c(this, done);
    else
        openPictureDialog(this, done);
}

void ProfileEditor::picked(const QList<QUrl> &files, const std::optional<QString> &error)
{
    if (error) {
        // After a failed choice an earlier pick is dropped too, so save() sends the name alone.
        m_picked.clear();
        toast(QStringLiteral("❌") + accountLocalized(QStringLiteral("相册发生错误")) + QStringLiteral("：") + *error);
        return;
    }
    m_picked = files;
    if (!files.isEmpty())
        m_avatar->setAddress(files.first(), true);
}

void ProfileEditor::save()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        toast(QStringLiteral("请输入用户名"));
        return;
    }
    const MainUserPtr user = SettingsKeys::mainUser();
    const std::optional<QString> id = user ? user->velnoriaUser().UserID : std::nullopt;
    // A missing ID and an empty one are refused alike, before the loading notice goes up.
    if (!id || id->isEmpty()) {
        toast(accountLocalized(QStringLiteral("ID为空")));
        return;
    }
    toast(accountLocalized(QStringLiteral("uploading")), true);
    // Both calls start tasks that nobody waits for here; QCoro tasks begin at once and run on when
    // the returned object is dropped.
    if (!m_picked.isEmpty())
        savePicture(QPointer<ProfileEditor>(this), *id, m_picked.first(), name);
    else
        update(QPointer<ProfileEditor>(this), *id, std::nullopt, name);
}

void ProfileEditor::savePicture(QPointer<ProfileEditor> editor, QString userID, QUrl file, QString name)
{
    // The load belongs to the app, not the sheet: the save goes on when the sheet closes.
    ImageLoader::shared().load(ImageRequest::pickedFile(file.toLocalFile()), qApp,
                               [editor, userID, name](const ImageResult &result) {
                                   // The owner is the application itself, so this comes only as it
                                   // shuts down, when no notice is worth showing.
                                   if (result.status == ImageResult::Status::OwnerGone)
                                       return;
                                   if (!result.ok()) {
                                       toast(QStringLiteral("❌") + accountLocalized(QStringLiteral("不存在图片"))
                                             + QStringLiteral("：") + result.error);
                                       return;
                                   }
                                   // An edit made while the picture loaded is the one sent.
                                   encodeAndUpdate(editor, userID, result.image, editor ? editor->m_name->text() : name);
                               });
}

QCoro::Task<> ProfileEditor::encodeAndUpdate(QPointer<ProfileEditor> editor, QString userID, QImage picture,
                                             QString name)
{
    // Encoding a large picture takes time, so it runs on a worker thread with its own QImage
    // handle. The co_await below resumes on the calling thread, where widgets may be touched
    // again.
    auto encoding = QtConcurrent::run(&workPool(), [picture] {
        return besideRepaints([&] {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!picture.save(&buffer, "PNG"))
                png.clear();
            return png;
        });
    });
    const QByteArray png = co_await encoding;
    // Only a complete picture is sent; after a failed encoding the name is not sent either.
    if (!png.isEmpty()) {
        auto call = update(editor, userID, png, name);
        co_await call;
    }
    // Counted from the end of the update, or from a failed encoding, where this is what takes the
    // loading notice down. It hangs on the application because the editor may be gone.
    QTimer::singleShot(2000, qApp, [] { ContainerManager::dismissAllHUD(); });
}

QCoro::Task<> ProfileEditor::update(QPointer<ProfileEditor> editor, QString userID, std::optional<QByteArray> png,
                                    QString name)
{
    // Stays empty when the request itself failed, as opposed to a reply that reports failure.
    std::optional<APIResonse<VelnoriaUser>> reply;
    if (const ProfileUpdater &u = updater()) {
        auto call = u(userID, png, name);
        reply = co_await call;
    } else {
        // No progress is shown, so the callback does nothing; without a new picture `png` is
        // nullopt.
        auto call = NetworkAPIInteractor::shared().updateUserProfile(userID, png, name, [](double) {});
        reply = co_await call;
    }
    if (!reply)
        co_return; // the executor has shown why
    // A reply flagged as successful but without data counts as an error.
    const bool success = reply->success && reply->data;
    if (reply->data) {
        // Read again after the wait, as the user may have signed out meanwhile; then nothing is
        // stored and a late reply does not bring the account back.
        if (const MainUserPtr stored = SettingsKeys::mainUser()) {
            // Only the part the reply covers is replaced; the other half of the stored user is
            // carried over.
            MainUser::save(MainUser::create(*reply->data, stored->hankoUser()));
            if (success) {
                // Takes the loading notice down first. accept() then hides the sheet, hideEvent()
                // restores the former container, and the confirmation goes there.
                ContainerManager::dismissAllHUD();
                // Closed first, so the confirmation shows where toasts go after the sheet.
                if (editor)
                    editor->accept();
                toast(QStringLiteral("✅ ") + accountLocalized(QStringLiteral("更新成功")));
            }
        }
    }
    if (!success)
        toast(QStringLiteral("❌ ") + accountLocalized(QStringLiteral("出现错误")));
}
