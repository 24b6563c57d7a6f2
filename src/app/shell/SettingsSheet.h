#pragma once

#include <QObject>
#include <QPointer>

class GlobalKeys;
class QDialog;
class SettingsView;
class QWidget;

// Presents the settings sheet over the window while GlobalKeys::showSettings is true; closing the
// sheet, by its cancel button or its window, sets the flag false. While showGoodReview is true the
// open sheet is dimmed by a black layer of 30 %, faded in and out.
class SettingsSheet : public QObject
{
    Q_OBJECT
public:
    SettingsSheet(QWidget *window, GlobalKeys &keys);
    ~SettingsSheet() override;

    QDialog *dialog() const { return m_dialog; }
    // The open sheet's content, or null.
    SettingsView *view() const;

    static constexpr qreal dimmingOpacity = 0.3;

private:
    void sync();
    void open();
    QWidget *buildContent(QDialog *dialog);

    QPointer<QWidget> m_window;
    GlobalKeys &m_keys;
    QPointer<QDialog> m_dialog;
};
