/*
 * Binds one theme to the highlighter at construction; another colour scheme needs a new
 * MarkdownCodeHighlighter.
 */
#include "markdown/MarkdownCodeHighlighter.h"

MarkdownCodeHighlighter::MarkdownCodeHighlighter(CodeColorTheme theme)
    : syntaxHighlighter(TextOutputFormat{std::move(theme)})
{
}

StyledText MarkdownCodeHighlighter::highlightCode(QStringView code, QStringView language) const
{
    Q_UNUSED(language)
    return syntaxHighlighter.highlight(code);
}
