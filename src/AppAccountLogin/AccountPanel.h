#pragma once

#include "AppAccountLogin/AccountFigures.h"

#include <QCoroTask>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class AccountAvatar;
class AccountTile;
class ActivityIndicator;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;

// The signed-in user's panel in the current-user sheet: the picture (with the pencil that opens
// the profile editor), the name with its verification mark, and the tiles: quota, the creator's
// extra tiles, the invitation link (a press copies it), invitations, the two rewards and sign-out
// (the service's profile page over the panel, in the panel's own window; Esc or its exit button
// puts it away). Refresh by its button or F5; Cancel hides the shared sheet. The tiles start over
// (counts, dots) whenever the stored user changes as MainUser equality sees it; other changes only
// update the values they show.
class AccountPanel : public QWidget
{
    Q_OBJECT
public:
    AccountPanel(QList<AccountTileModel> extraModels, const QIcon &logo, QWidget *parent = nullptr);
    ~AccountPanel() override;

    QList<AccountTile *> tiles() const { return m_tiles; }
    AccountAvatar *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_name; }
    // The verification mark: hidden without a flag, grey when false, green when true.
    QLabel *verifiedMark() const { return m_mark; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *closeButton() const { return m_close; }
    bool isRefreshing() const { return m_refreshing; }
    std::optional<QString> shareLink() const { return m_shareLink; }
    QDialog *editorSheet() const { return m_editor; }
    // The service's page over the panel while it is up, else null.
    QWidget *webSheet() const { return m_web; }

    // Draws ahead, on the GUI thread, the texts of a panel for the stored user.
    static void prepareAhead();

    // The stored user's refresh; suites put their own in its place.
    using Refresher = std::function<QCoro::Task<>()>;
    static void setRefresherForTesting(Refresher refresher);

    void refreshUser();
    void openEditor();
    void openWebPage(const QString &address);
    void closeWebPage();

    QSize sizeHint() const override { return {660, 900}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<> runRefresh(QPointer<AccountPanel> panel);
    void userChanged();
    void rebuildTiles();
    void placeTiles();
    void showUser();
    void setRefreshing(bool refreshing);
    void placeWebPage();

    QList<AccountTileModel> m_extraModels;
    QIcon m_logo;
    MainUserPtr m_shownUser;
    AccountAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_mark;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<AccountTile *> m_tiles;
    int m_columns = 0;
    bool m_tilesStale = false; // the tiles show a user who has signed out
    QPushButton *m_refresh;
    ActivityIndicator *m_spinner;
    QPushButton *m_close;
    bool m_refreshing = false;
    std::optional<QString> m_shareLink;
    QPointer<QDialog> m_editor;
    QPointer<QWidget> m_web;
};
