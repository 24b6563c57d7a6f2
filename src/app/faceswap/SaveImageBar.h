#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QToolButton;

// Fetches the picture at a service address (from the image caches when they hold it) and offers
// it for saving under `name` (made safe as a file name) through the save dialog, as JPEG or PNG.
// Without an address: "❌ 不存在图片"; a picture that cannot be fetched: "❌ 不存在图片：" and the
// reason; a file that cannot be written says so too. The fetch ends with `context`.
void saveRemoteImage(const std::optional<QUrl> &url, const QString &name, QWidget *context);

// The same fetch, then the app's share menu for the picture and its address under `anchor`.
void shareRemoteImage(const std::optional<QUrl> &url, const QString &name, QWidget *anchor);

// Lies over the bottom edge of a picture: a 60-point fade to black with the share and save
// buttons at its trailing end.
class SaveImageBar : public QWidget
{
    Q_OBJECT
public:
    explicit SaveImageBar(QWidget *parent = nullptr);

    void setTarget(const std::optional<QUrl> &url, const QString &name);
    const std::optional<QUrl> &url() const { return m_url; }
    QString name() const { return m_name; }

    // Rounds the lower corners to match the picture under the bar.
    void setBottomCornerRadius(qreal radius);

    QToolButton *saveButton() const { return m_save; }
    QToolButton *shareButton() const { return m_share; }

    static constexpr int barHeight = 60;
    static constexpr int symbolSize = 19;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslateUi();

    std::optional<QUrl> m_url;
    QString m_name;
    qreal m_radius = 0;
    QToolButton *m_share;
    QToolButton *m_save;
};
