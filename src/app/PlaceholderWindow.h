#pragma once

#include <QMainWindow>

class QLabel;

// Stands in for the three-column window until the shell lands: it carries the toast container
// and the two settings pickers, so language and appearance can be tried on a live window.
class PlaceholderWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget *parent = nullptr);

private:
    void retranslateUi();

    QLabel *m_languageLabel = nullptr;
    QLabel *m_appearanceLabel = nullptr;
};
