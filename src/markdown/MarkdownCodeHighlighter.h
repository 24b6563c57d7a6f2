#pragma once

#include "markdown/SyntaxHighlighter.h"

// The markdown view's code highlighter: colours a fenced block with the theme of the window's
// colour scheme. The declared language is accepted and ignored: one grammar serves all.
struct MarkdownCodeHighlighter
{
    SyntaxHighlighter syntaxHighlighter;

    explicit MarkdownCodeHighlighter(CodeColorTheme theme);

    StyledText highlightCode(QStringView code, QStringView language = {}) const;
};
