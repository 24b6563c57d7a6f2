#pragma once

#include "app/shell/FadingOverlay.h"

class QLabel;

// The current first-run hint ("点击上传新头像" …) in a capsule at the bottom of the window, while
// someone is signed in and the hints are not done. It takes no clicks and stays below the toasts.
class IntroHintView : public FadingOverlay
{
    Q_OBJECT
public:
    explicit IntroHintView(QWidget *host);

    QString text() const;

    static constexpr int layer = 90;
    static constexpr int bottomMargin = 24;

protected:
    QRect placement(const QSize &hostSize) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    QLabel *m_label;
};
