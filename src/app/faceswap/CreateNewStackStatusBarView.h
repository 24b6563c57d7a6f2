#pragma once

#include "app/shell/JIN.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class CreateTaskViewModel;
class GlobalKeys;
class QLabel;
class QVariantAnimation;
class StatuBarIcon;

// The bar along the bottom of the new-task page: the chosen portrait, an arrow, the chosen
// template, and "开始", which submits the pair. It keeps no selection of its own: it shows and
// writes the app-wide one. While a submission uploads, the two slots leave the bar (the upload
// panel shows the pictures then).
class CreateNewStackStatusBarView : public QWidget
{
    Q_OBJECT
public:
    explicit CreateNewStackStatusBarView(QWidget *parent = nullptr);
    CreateNewStackStatusBarView(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent = nullptr);

    // A slot is filled when its record has an address to show; the pair is ready when both are.
    static bool slotFilled(const std::optional<JIN> &jin);
    bool pairReady() const;

    StatuBarIcon *avatarSlot() const { return m_avatar; }
    StatuBarIcon *templateSlot() const { return m_template; }
    QAbstractButton *submitButton() const { return m_submit; }
    QColor arrowTint() const { return m_arrowTint; }
    // The slots are in the bar (not gone for an upload, nor on their way out).
    bool slotsShown() const { return m_slotsShown; }

    void retranslateUi();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void showSlots(bool shown);

    CreateTaskViewModel &m_viewModel;
    GlobalKeys &m_keys;
    StatuBarIcon *m_avatar;
    QLabel *m_arrow;
    StatuBarIcon *m_template;
    QAbstractButton *m_submit;
    QWidget *m_avatarBox;
    QWidget *m_templateBox;
    QVariantAnimation *m_slotsAnimation;
    QColor m_arrowTint;
    bool m_slotsShown = true;
};
