#pragma once

#include "app/emoji/CoerImage.h"
#include "records/EmojiTask.h"

#include <QWidget>

#include <QCoroTask>

class CreateEmojiTaskViewModel;
class EmojiStateTag;
class EmojiStatusFluidGradientBar;
class FluidGradientView;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// One sticker over a moving gradient: the prompt, the sticker without and with its background,
// each to save (PNG keeps the transparency, JPEG is flattened on white) or share, and its state.
// Shown, it asks the service for the task once and puts the answer in place of the held record.
class EmojiDetail : public QWidget
{
    Q_OBJECT
public:
    explicit EmojiDetail(EmojiTask task, QWidget *parent = nullptr);
    EmojiDetail(EmojiTask task, CreateEmojiTaskViewModel &model, QWidget *parent = nullptr);

    const EmojiTask &task() const { return m_task; }
    QCoro::Task<> refreshTask();

    // The proposed file names: the task's ID with "_no_bkg" or "_bkg".
    QString noBackgroundName() const { return m_task.ID + QStringLiteral("_no_bkg"); }
    QString backgroundName() const { return m_task.ID + QStringLiteral("_bkg"); }

    CoerImage *noBackgroundImage() const { return m_noBkg; }
    CoerImage *backgroundImage() const { return m_bkg; }
    QPushButton *saveNoBackgroundButton() const { return m_saveNoBkg; }
    QPushButton *shareNoBackgroundButton() const { return m_shareNoBkg; }
    QPushButton *saveBackgroundButton() const { return m_saveBkg; }
    QPushButton *shareBackgroundButton() const { return m_shareBkg; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *loadingRow() const { return m_loadingText; }
    EmojiStateTag *stateTag() const { return m_tag; }
    EmojiStatusFluidGradientBar *statusBar() const { return m_bar; }
    QLabel *createdLabel() const { return m_created; }

    // Width of both pictures' frames for a page `width` wide: 70 %, within 80...400.
    static int frameWidth(int width) { return qBound(80, int(width * 0.7), 400); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void showState();
    void showNoBackgroundResult(CoerImage::Result result);
    void retranslateUi();
    // Fetches the full picture, then saves it (or offers the share menu under `anchor`).

    EmojiTask m_task;
    CreateEmojiTaskViewModel &m_model;
    FluidGradientView *m_background;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_error = nullptr;
    CoerImage *m_noBkg = nullptr;
    CoerImage *m_bkg = nullptr;
    QWidget *m_noBkgFrame = nullptr;
    QWidget *m_bkgFrame = nullptr;
    QLabel *m_loadingText = nullptr;
    QWidget *m_loadingRow = nullptr;
    QWidget *m_saveRow = nullptr;
    QPushButton *m_saveNoBkg = nullptr;
    QPushButton *m_shareNoBkg = nullptr;
    QPushButton *m_saveBkg = nullptr;
    QPushButton *m_shareBkg = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_created = nullptr;
    EmojiStateTag *m_tag = nullptr;
    EmojiStatusFluidGradientBar *m_bar = nullptr;
    bool m_shownOnce = false;
};
