#pragma once

#include <QObject>
#include <QPointer>

class GlobalKeys;
class QDialog;
class SettingsView;
class QWidget;

// Presents the settings sheet over the window while GlobalKeys::showSettings is true; closing the
// sheet, by its cancel button or its window, sets the flag false. While showGoodReview is true the
// open sheet is dimmed by a black layer of 30 %, faded in and out. The sheet is built when first
// shown and kept, hidden, for the next time: its view follows the language and scheme meanwhile.
class SettingsSheet : public QObject
{
    Q_OBJECT
public:
    SettingsSheet(QWidget *window, GlobalKeys &keys);
    ~SettingsSheet() override;

    // The open sheet, or null.
    QDialog *dialog() const;
    // The open sheet's content, or null.
    SettingsView *view() const;

    static constexpr qreal dimmingOpacity = 0.3;

private:
    void sync();
    void open();
    void build();
    QWidget *buildContent(QDialog *dialog);

    QPointer<QWidget> m_window;
    GlobalKeys &m_keys;
    QPointer<QDialog> m_dialog;
};
