#pragma once

#include "markdown/MarkdownStyle.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QMimeData;
class QTextDocument;
class MarkdownTextBrowser;
class MarkdownTextObjects;

// Loads one picture for the markdown view. It is asked only for http and https addresses and
// must call `done` once, on the GUI thread, with the picture or a null image on failure, unless
// `owner` has been destroyed by then.
using MarkdownImageFetcher = std::function<void(const QUrl &url, QSize pointSize, qreal devicePixelRatio,
                                                QObject *owner, std::function<void(const QImage &)> done)>;
using MarkdownLinkOpener = std::function<void(const QUrl &url)>;

// Shows markdown with the kit's fixed look ("Github" theme and the kit's styles, code coloured for
// the window's colour scheme). Text cannot be selected; links can be clicked or reached with the
// keyboard. The view is exactly as tall as its content at the width it is given.
class MarkdownKitView : public QWidget
{
    Q_OBJECT

public:
    explicit MarkdownKitView(QWidget *parent = nullptr);
    explicit MarkdownKitView(const QString &content, QWidget *parent = nullptr);
    ~MarkdownKitView() override;

    void setContent(const QString &markdown);
    QString content() const { return m_content; }

    const ThemeOption &themeOption() const { return m_themeOption; }
    ColorScheme colorScheme() const { return m_colorScheme; }
    const QTextDocument *document() const;

    // The app installs its image loader here once; a view may be given its own.
    static void setDefaultImageFetcher(MarkdownImageFetcher fetcher);
    void setImageFetcher(MarkdownImageFetcher fetcher);
    // Opens http, https and mailto links; the default hands them to the desktop.
    void setLinkOpener(MarkdownLinkOpener opener);

    // What dragging the picture at `url` offers: the picture once it is shown, else empty data.
    QMimeData *createImageMimeData(const QString &url) const;
    // The address of the picture under a point of the view, or an empty string.
    QString imageUrlAt(const QPoint &point) const;

Q_SIGNALS:
    // Every activated link, also those the view does not open itself.
    void linkActivated(const QUrl &url);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class MarkdownTextBrowser;
    void rebuild();
    void loadImages(const QStringList &urls);
    void imageArrived(quint64 generation, const QString &url, const QImage &image);
    void updateSpinner();
    void updateHeight();
    void openLink(const QUrl &url);

    MarkdownTextBrowser *m_browser = nullptr;
    QPointer<MarkdownTextObjects> m_objects; // draws the current document's markers and pictures
    QString m_content;
    ThemeOption m_themeOption = ThemeOption::gitHub();
    ColorScheme m_colorScheme = ColorScheme::light;
    MarkdownImageFetcher m_fetcher;
    MarkdownLinkOpener m_linkOpener;
    quint64 m_generation = 0;
    QHash<QString, QImage> m_loadedImages;
    QTimer m_spinnerTimer;
    qreal m_spinnerTurn = 0;
};
