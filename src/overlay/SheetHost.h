#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "overlay/OverlayContainer.h"
#include <QDialog>
class QWidget;

// The builder of a sheet's page; called on the GUI thread each time the sheet is presented.
class ShowSheetModelContent : public QObject
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;
    explicit ShowSheetModelContent(Builder content, QObject *parent = nullptr);

    Builder content() const { return m_content; }
    void setContent(Builder content);
    QString id;

Q_SIGNALS:
    void contentChanged();

private:
    Builder m_content;
};

// The window's one sheet: shown while `presented`; its page gets a toast container named `containID`.
class ShowSheetModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)
public:
    explicit ShowSheetModel(bool presented = false, std::shared_ptr<ShowSheetModelContent> sheetContent = {},
                            QObject *parent = nullptr);

    bool presented() const { return m_presented; }
    void setPresented(bool presented);
    std::shared_ptr<ShowSheetModelContent> sheetContent() const { return m_sheetContent; }
    void setSheetContent(std::shared_ptr<ShowSheetModelContent> content);

    QString containID;                       // 36 upper-case characters, new per model
    std::optional<QString> previousContainID; // the toast container current when the page appeared

Q_SIGNALS:
    void presentedChanged(bool presented);
    void sheetContentChanged();

private:
    bool m_presented;
    std::shared_ptr<ShowSheetModelContent> m_sheetContent;
};

// Holds the model of the window's one sheet. GUI thread, except dismissSheet() (any thread).
class AppHUDGlobalKeys : public QObject
{
    Q_OBJECT
public:
    static AppHUDGlobalKeys &shared();
    explicit AppHUDGlobalKeys(QObject *parent = nullptr);

    std::shared_ptr<ShowSheetModel> showSheetModel() const { return m_showSheetModel; }
    // Storing a model presents, replaces or closes the sheet.
    void setShowSheetModel(std::shared_ptr<ShowSheetModel> model);
    // Presents `page` (built when the sheet opens) as the window's sheet, replacing any sheet up.
    std::shared_ptr<ShowSheetModel> presentSheet(ShowSheetModelContent::Builder page);

    // Replaces the model by an empty one (closing the sheet): at once on the GUI thread, else queued.
    void resetSheetModel();
    void resetSheet() { resetSheetModel(); }
    // The same, always later: returns before the model is replaced. Callable from any thread.
    void dismissSheet();

Q_SIGNALS:
    void showSheetModelChanged();

private:
    std::shared_ptr<ShowSheetModel> m_showSheetModel;
};

// Presents the sheets of `keys` as window-modal dialogs over `window`. While a page is up the toasts
// go to its own container; when it goes (closed by the user, by its flag, by a new model or by the
// window going), the toast container it found comes back and its model is no longer presented.
class SheetHost : public QObject
{
    Q_OBJECT
public:
    SheetHost(QWidget *window, AppHUDGlobalKeys &keys);
    ~SheetHost() override;

    QDialog *currentSheet() const { return m_dialog; }
    OverlayContainer *currentContainer() const { return m_container; }
    std::shared_ptr<ShowSheetModel> shownModel() const { return m_shownModel; }

Q_SIGNALS:
    void sheetOpened(QDialog *sheet);
    void sheetClosed();

private:
    void modelReplaced();
    void sync();
    void open();
    void close(bool byUser);
    void contentAppeared();

    QPointer<QWidget> m_window;
    AppHUDGlobalKeys &m_keys;
    std::shared_ptr<ShowSheetModel> m_model;      // the one the binding holds
    std::shared_ptr<ShowSheetModel> m_shownModel; // the one whose page is up
    QPointer<QDialog> m_dialog;
    QPointer<OverlayContainer> m_container;
    bool m_contentUp = false;
    bool m_closing = false;
};

// Attaches the sheet host to `window` (owned by it).
SheetHost *sheetHost(QWidget *window, AppHUDGlobalKeys &keys = AppHUDGlobalKeys::shared());
