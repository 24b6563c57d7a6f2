#pragma once

#include "app/shell/FadingOverlay.h"

#include <functional>

class QFrame;
class QVBoxLayout;

// The sheet that covers the window while nobody is signed in. It holds the login page and cannot be
// put away: Esc and close requests are ignored; it goes when a user is stored. It lives inside the
// window, so the window's menu (Quit) and its close button keep working. The page is built when
// the sheet is presented (a turn later over a window on screen) and dropped once it has faded out.
class LoginSheet : public FadingOverlay
{
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget *(QWidget *parent)>;
    LoginSheet(QWidget *host, PageBuilder page);

    void setPresented(bool presented);
    bool isPresented() const { return isShown(); }
    QWidget *page() const { return m_page; }
    QFrame *card() const { return m_card; }

    static constexpr int layer = 50;
    static constexpr qreal dimmingOpacity = 0.3;
    static constexpr qreal sizeDivisor = 1.5; // the page is the window's size divided by this

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeCard();
    void buildPage();
    void releasePage();

    PageBuilder m_builder;
    QFrame *m_card;
    QVBoxLayout *m_cardLayout;
    QWidget *m_page = nullptr;
};
