#pragma once

#include "markdown/MarkdownStyle.h"

#include <QByteArrayView>
#include <QStringList>

class QTextDocument;

// Renders GitHub-flavoured markdown (tables, strikethrough, autolinks, task lists) into a
// QTextDocument with the kit's look. Raw HTML is dropped, never interpreted, and nothing is
// loaded: pictures become placeholders the view fills in.
class MarkdownDocumentBuilder
{
public:
    explicit MarkdownDocumentBuilder(MarkdownStyle style);

    // Replaces the content of `document`; returns the picture addresses in document order.
    // Give it a document that has no layout yet (never shown): every change to a laid-out
    // document relayouts it, which costs far more with tables.
    QStringList build(QTextDocument *document, const QString &markdown) const;
    QStringList build(QTextDocument *document, QByteArrayView utf8) const;

    const MarkdownStyle &style() const { return m_style; }

    // Deeper block quotes continue in the innermost one: laying out nested frames costs about
    // twice as much per level, so hostile input could otherwise freeze the window.
    static constexpr int maximumQuoteDepth = 8;
    static constexpr int maximumListIndent = 16;

private:
    MarkdownStyle m_style;
};
