#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A toast's look for views that draw their own toast: its text (looked up for translation when
// given), whether it shows work under way, and an icon.
struct AppToastViewStyle
{
    explicit AppToastViewStyle(const std::optional<QString> &text = std::nullopt,
                               std::optional<bool> isLoading = std::nullopt, const QImage &image = QImage());

    std::optional<QString> text;
    std::optional<bool> isLoading;
    QImage image;

    // The text (empty when none) followed by "true" when loading, "false" otherwise.
    QString id() const;
    QString description() const;
    // Images compare as the same picture object.
    bool operator==(const AppToastViewStyle &other) const;
};

// The state of one such toast.
class AppToastModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY changed)
    Q_PROPERTY(bool isUserInteractionEnabled READ isUserInteractionEnabled WRITE setUserInteractionEnabled NOTIFY changed)
public:
    // Without `dismissAfter` a loading toast stays and any other goes after 2 s.
    AppToastModel(bool presented, AppToastViewStyle style, std::optional<double> dismissAfter = std::nullopt,
                  bool isUserInteractionEnabled = true, std::function<void()> onDismiss = {},
                  QObject *parent = nullptr);

    bool presented() const { return m_presented; }
    void setPresented(bool presented);
    const AppToastViewStyle &style() const { return m_style; }
    void setStyle(const AppToastViewStyle &style);
    std::optional<double> dismissAfter() const { return m_dismissAfter; }
    void setDismissAfter(std::optional<double> seconds);
    bool isUserInteractionEnabled() const { return m_isUserInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled);
    const std::function<void()> &onDismiss() const { return m_onDismiss; }
    void setOnDismiss(std::function<void()> action) { m_onDismiss = std::move(action); }

    QString id() const;
    bool sameAs(const AppToastModel &other) const;

Q_SIGNALS:
    void changed();

private:
    bool m_presented;
    AppToastViewStyle m_style;
    std::optional<double> m_dismissAfter;
    bool m_isUserInteractionEnabled;
    std::function<void()> m_onDismiss;
};
