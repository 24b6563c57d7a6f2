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
    QStringList build(QTextDocument *document, const QString &markdown) const;
    QStringList build(QTextDocument *document, QByteArrayView utf8) const;

    const MarkdownStyle &style() const { return m_style; }

    // Deeper block quotes than this continue in the innermost one, so hostile input cannot
    // nest frames until the layout runs out of stack.
    static constexpr int maximumQuoteDepth = 16;
    static constexpr int maximumListIndent = 16;

private:
    MarkdownStyle m_style;
};
