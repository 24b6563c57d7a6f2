#pragma once

#include <QLinearGradient>
#include <QString>
#include <QWidget>

// A kit symbol ("chevron.right.2", ...) filled with a gradient from leading to trailing, at a
// fixed square size.
class GradientSymbol : public QWidget
{
    Q_OBJECT
public:
    GradientSymbol(const QString &symbolName, int side, const QLinearGradient &gradient, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QLinearGradient m_gradient;
    QImage m_filled;
};
