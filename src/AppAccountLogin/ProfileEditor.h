#pragma once

#include "records/APIResonse.h"
#include "records/VelnoriaUser.h"

#include <QCoroTask>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class AccountAvatar;
class QAbstractButton;
class OverlayContainer;
class QLineEdit;
class QPushButton;

// The sheet in which the signed-in user changes the display name and picture. While it is shown
// every toast of the app goes to its own container, "AppContainerSheetTwo"; afterwards the one
// that was current before. Save checks the name and the user id (sending nothing when either is
// missing), uploads a picked picture as PNG, then the name; the reply's record becomes the stored
// user. A save outlives the sheet: when the sheet has closed, it still stores the reply and shows
// its toasts wherever they go then, and leaves the closed sheet alone.
class ProfileEditor : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *containerName = "AppContainerSheetTwo";

    // Opens the editor window-modally over `parent`; it deletes itself when closed.
    static ProfileEditor *present(QWidget *parent, const QIcon &logo);
    ProfileEditor(const QIcon &logo, QWidget *parent = nullptr);
    ~ProfileEditor() override;

    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QAbstractButton *pictureButton() const { return m_pictureButton; }
    AccountAvatar *avatar() const { return m_avatar; }
    QList<QUrl> pickedFiles() const { return m_picked; }

    // The file chooser: calls back once with the chosen files, or an error text; never on cancel.
    using PictureChoice = std::function<void(const QList<QUrl> &files, const std::optional<QString> &error)>;
    using PictureChooser = std::function<void(QWidget *parent, PictureChoice done)>;
    static void setPictureChooserForTesting(PictureChooser chooser);
    // The service's update (the id, the PNG or nothing, the name); the app's request executor
    // unless a suite puts its own in its place.
    using ProfileUpdater = std::function<QCoro::Task<std::optional<APIResonse<VelnoriaUser>>>(
        QString userID, std::optional<QByteArray> png, QString name)>;
    static void setProfileUpdaterForTesting(ProfileUpdater updater);

    void save();
    void choosePicture();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    static void savePicture(QPointer<ProfileEditor> editor, QString userID, QUrl file, QString name);
    static QCoro::Task<> encodeAndUpdate(QPointer<ProfileEditor> editor, QString userID, QImage picture, QString name);
    static QCoro::Task<> update(QPointer<ProfileEditor> editor, QString userID, std::optional<QByteArray> png,
                                QString name);
    void picked(const QList<QUrl> &files, const std::optional<QString> &error);
    void restoreContainer();

    AccountAvatar *m_avatar;
    QAbstractButton *m_pictureButton;
    QLineEdit *m_name;
    QPushButton *m_save;
    QPushButton *m_cancel;
    OverlayContainer *m_container;
    QList<QUrl> m_picked;
    std::optional<QString> m_previousContainer;
};
