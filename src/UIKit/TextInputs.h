#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPlainTextEdit>

// ceil(width of `text` in the system font at `fontSize`) + 10: the width of a tag field.
qreal tagTextWidth(const QString &text, qreal fontSize = 19);

// A one-line tag field on a capsule whose width follows its text (placeholder "请输入内容").
class AutoWidthTagView : public QLineEdit
{
    Q_OBJECT
public:
    explicit AutoWidthTagView(const QString &text = {}, const QColor &bkgColor = QColor(0xFF, 0xD7, 0x00),
                              QWidget *parent = nullptr);
    qreal minTextWidth() const { return m_width; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void measure();
    void retranslateUi();
    QColor m_color;
    qreal m_width = 20;
};

// A multi-line editor that grows with its text: in width (one line, height 20) or in height.
class TextEditorView : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class AutoSize { width, height };
    explicit TextEditorView(const QString &text = {}, AutoSize mode = AutoSize::height, QWidget *parent = nullptr);
    qreal textEditorSize() const { return m_size; }
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void measure();
    AutoSize m_mode;
    qreal m_size = 20;
};

// A one-line field that grows in width with its text, at least 25 wide (placeholder "请输入名称").
class AutoWidthTextFieldView : public QLineEdit
{
    Q_OBJECT
public:
    explicit AutoWidthTextFieldView(const QString &text = {}, QWidget *parent = nullptr);
    qreal textEditorWidth() const { return m_width; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void measure();

private:
    void retranslateUi();
    qreal m_width = 0;
};

// The auto-width field in a 16-point font on its tag colour.
class TagTextField : public AutoWidthTextFieldView
{
    Q_OBJECT
public:
    explicit TagTextField(const QString &text = {}, const QColor &bkgcolor = Qt::transparent, QWidget *parent = nullptr);
    QColor bkgcolor() const { return m_color; }

private:
    QColor m_color;
};
