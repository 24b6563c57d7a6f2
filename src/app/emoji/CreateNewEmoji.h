#pragma once

#include <QWidget>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;

// The dark poster on which the user writes a prompt and sends it as a new sticker task. While a
// request runs the page is covered and a second submit is ignored; the prompt stays in the field.
class CreateNewEmoji : public QWidget
{
    Q_OBJECT
public:
    explicit CreateNewEmoji(QWidget *parent = nullptr);

    // Draws ahead what the first page would draw when first shown: its illustration off the GUI
    // thread, its texts' glyphs on it. For idle time after the first frame.
    static void prepareAhead();

    QLineEdit *promptField() const { return m_prompt; }
    QPushButton *submitButton() const { return m_submit; }
    bool isUploading() const { return m_uploading; }

    // The button and Return: nothing while uploading, a toast for an empty prompt, else the request.
    void submitPrompt();

Q_SIGNALS:
    void uploadingChanged(bool uploading);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> send(QString prompt);
    void setUploading(bool uploading);
    void retranslateUi();

    QLabel *m_family;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLineEdit *m_prompt;
    QPushButton *m_submit;
    QWidget *m_cover;
    bool m_uploading = false;
};
