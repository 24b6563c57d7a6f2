#include "markdown/MarkdownDocumentBuilder.h"

#include "markdown/MarkdownFormat.h"
#include "markdown/MarkdownTextObjects.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

struct NodeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
struct ParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct IterDeleter
{
    void operator()(cmark_iter *iter) const { cmark_iter_free(iter); }
};
using NodePtr = std::unique_ptr<cmark_node, NodeDeleter>;

NodePtr parse(QByteArrayView utf8)
{
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    Q_UNUSED(registered)
    // The default options keep raw HTML as inert nodes, which the walk drops.
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_VALIDATE_UTF8));
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), utf8.data(), size_t(utf8.size()));
    // Neighbouring text nodes need no consolidating: the walk gathers text until the format changes.
    return NodePtr(cmark_parser_finish(parser.get()));
}

enum class Kind { other, table, tableRow, tableCell, strikethrough };

QString literalOf(cmark_node *node)
{
    const char *text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

// The text of a picture's description, whatever inline markup it holds.
QString altTextOf(cmark_node *image)
{
    QString alt;
    std::unique_ptr<cmark_iter, IterDeleter> it(cmark_iter_new(image));
    cmark_event_type event;
    while ((event = cmark_iter_next(it.get())) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(it.get());
        if (event != CMARK_EVENT_ENTER || node == image)
            continue;
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE)
            alt += literalOf(node);
        else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
            alt += u' ';
    }
    return alt;
}

bool holdsOnlyImages(cmark_node *paragraph)
{
    bool any = false;
    for (cmark_node *child = cmark_node_first_child(paragraph); child; child = cmark_node_next(child)) {
        const cmark_node_type type = cmark_node_get_type(child);
        if (type == CMARK_NODE_IMAGE) {
            any = true;
        } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
            continue;
        } else if (type == CMARK_NODE_TEXT) {
            const char *text = cmark_node_get_literal(child);
            for (const char *c = text; c && *c; ++c) {
                if (*c != ' ' && *c != '\t')
                    return false;
            }
        } else {
            return false;
        }
    }
    return any;
}

QTextLength fullWidth()
{
    return QTextLength(QTextLength::PercentageLength, 100);
}

class Walker
{
public:
    Walker(const MarkdownStyle &style, QTextDocument *document)
        : m_style(style)
        , m_document(document)
        , m_cursor(document)
    {
        setUpFormats();
    }

    QStringList run(cmark_node *root)
    {
        // One edit for the whole build: the document settles its frames once, not per insert.
        QTextCursor edit(m_document);
        edit.beginEditBlock();
        std::unique_ptr<cmark_iter, IterDeleter> it(cmark_iter_new(root));
        cmark_event_type event;
        while ((event = cmark_iter_next(it.get())) != CMARK_EVENT_DONE) {
            cmark_node *node = cmark_iter_get_node(it.get());
            const bool entering = event == CMARK_EVENT_ENTER;
            // A container whose content is done or dropped is left at once.
            if (!visit(node, entering) && entering && cmark_node_first_child(node))
                cmark_iter_reset(it.get(), node, CMARK_EVENT_EXIT);
        }
        flush();
        if (m_blockFresh)
            collapseCurrentBlock();
        if (m_section) {
            // The empty blocks Qt keeps after the last section and after the last chapter.
            for (QTextFrame *frame : {m_section, m_chapter}) {
                QTextCursor after(m_document);
                after.setPosition(frame->lastPosition() + 1);
                if (after.block().length() == 1 && after.currentFrame() == frame->parentFrame()) {
                    m_cursor = after;
                    collapseCurrentBlock();
                }
            }
        }
        edit.endEditBlock();
        return m_imageUrls;
    }

private:
    struct List
    {
        bool ordered = false;
        bool tight = true;
        int start = 1;
        int itemIndex = 0;
        QTextListFormat bulletFormat;
        QTextListFormat markerFormat;
        QTextList *bulletList = nullptr;
        QTextList *markerList = nullptr;
    };
    struct Item
    {
        bool markerBlockOpen = true; // the item's first block is still empty and can take a paragraph
        // What that block was given, so a paragraph that changes nothing in it leaves it alone.
        QTextBlockFormat blockFormat;
        QTextCharFormat chars;
    };
    struct Table
    {
        QTextTable *table = nullptr;
        // Made once per table: a cell's own format (which is also the character format of its first
        // block), the characters its text starts with, and each column's alignment.
        QTextCharFormat headerCell;
        QTextCharFormat bodyCell;
        QTextCharFormat headerChars;
        QTextCharFormat bodyChars;
        QList<QTextBlockFormat> columnBlocks;
        int row = -1;
        int column = -1;
        bool header = false;
    };

    void setUpFormats()
    {
        const qreal em = m_style.em();
        const MarkdownPalette &palette = m_style.palette;
        QFont font;
        font.setFamilies(m_style.bodyFamilies);
        font.setPixelSize(qRound(em));
        m_document->setDefaultFont(font);
        m_document->setIndentWidth(m_style.markerWidth());
        m_document->setDocumentMargin(4);
        m_document->setUndoRedoEnabled(false);

        m_body.setFontFamilies(m_style.bodyFamilies);
        m_body.setProperty(QTextFormat::FontPixelSize, qRound(em));
        m_body.setForeground(palette.text);
        m_charStack = {m_body};

        m_paragraph.setBottomMargin(em);
        m_paragraph.setLineHeight(m_style.themeOption.theme.lineHeightPercent, QTextBlockFormat::ProportionalHeight);

        m_code = m_body;
        m_code.setFontFamilies(m_style.monospaceFamilies);
        m_code.setFontFixedPitch(true);
        m_code.setProperty(QTextFormat::FontPixelSize, qRound(em * m_style.themeOption.theme.codeBlockScale));

        m_inlineCodeBackground = palette.inlineCodeBackground;
    }

    const QTextCharFormat &top() const { return m_charStack.back(); }

    void pushChar(const QTextCharFormat &format)
    {
        flush();
        m_charStack.push_back(format);
    }

    void popChar()
    {
        flush();
        if (m_charStack.size() > 1)
            m_charStack.pop_back();
    }

    void appendText(const QString &text)
    {
        m_pending += text;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, top());
        m_pending.clear();
    }

    int listIndent() const
    {
        const int depth = int(m_lists.size()) - (m_listBase.isEmpty() ? 0 : m_listBase.back());
        return std::min(depth, MarkdownDocumentBuilder::maximumListIndent);
    }

    // The first block of a table cell carries the cell's format as its block character format,
    // so there the block's character format is merged instead of replaced.
    void setBlockChars(const QTextCharFormat &format)
    {
        if (m_freshIsCellStart)
            m_cursor.mergeBlockCharFormat(format);
        else
            m_cursor.setBlockCharFormat(format);
        m_freshIsCellStart = false;
    }

    // An empty block that only exists because Qt puts one before and after every frame.
    void collapseCurrentBlock()
    {
        QTextBlockFormat collapsed;
        collapsed.setLineHeight(0, QTextBlockFormat::FixedHeight);
        collapsed.setTopMargin(0);
        collapsed.setBottomMargin(0);
        m_cursor.setBlockFormat(collapsed);
        QTextCharFormat tiny;
        tiny.setProperty(QTextFormat::FontPixelSize, 1);
        setBlockChars(tiny);
    }

    void beginBlock(QTextBlockFormat format)
    {
        flush();
        if (!m_items.isEmpty()) {
            Item &item = m_items.back();
            if (item.markerBlockOpen) {
                item.markerBlockOpen = false;
                // Merged: keeps the list membership, the hanging marker and any cell format. Each
                // change to the document costs, so what would leave the block as it is is skipped.
                QTextBlockFormat merged = item.blockFormat;
                merged.merge(format);
                if (merged != item.blockFormat)
                    m_cursor.mergeBlockFormat(format);
                if (top() != item.chars)
                    m_cursor.mergeBlockCharFormat(top());
                return;
            }
            format.setIndent(listIndent());
        }
        if (m_blockFresh)
            m_cursor.setBlockFormat(format), setBlockChars(top());
        else
            m_cursor.insertBlock(format, top());
        m_blockFresh = false;
    }

    // Called before a frame (quote, code block, table) opens at the current place.
    void beforeFrame()
    {
        flush();
        if (!m_items.isEmpty())
            m_items.back().markerBlockOpen = false;
        if (m_quotes.isEmpty() && m_tables.isEmpty()) {
            if (!m_section || m_framesInSection == m_sectionCapacity)
                openSection();
            ++m_framesInSection;
        }
        if (m_blockFresh)
            collapseCurrentBlock();
    }

    // Qt finds a new frame's place among its siblings by a linear scan, so thousands of frames
    // side by side build in quadratic time: top-level content goes into invisible sections of a
    // few frames each. The sections go into chapters of two: with sections at the top level, the
    // layout made when the document gets its layout ran through the whole document and then again
    // at the view's width (twice the work, and more than twice past a megabyte); under chapters
    // Qt's lazy layout stops early the first time, and the document is laid out once.
    // That first step still lays out the whole first chapter, and once more when the view sets
    // its width: the first sections are small and grow to the full size, so both steps stay short.
    // Each later step stops only between chapters and first marks every frame after it for layout,
    // so once the sections are full size the chapters double too: a long document is laid out in
    // a few steps rather than one per two sections.
    static constexpr int framesPerSection = 32;
    static constexpr int maximumSectionsPerChapter = 64;

    void openSection()
    {
        if (m_section) {
            if (m_blockFresh)
                collapseCurrentBlock();
            leaveFrame(m_section);
        }
        if (!m_chapter || m_sectionsInChapter == m_chapterCapacity) {
            if (m_chapter) {
                if (m_blockFresh)
                    collapseCurrentBlock();
                leaveFrame(m_chapter);
                if (m_sectionCapacity == framesPerSection)
                    m_chapterCapacity = std::min(2 * m_chapterCapacity, maximumSectionsPerChapter);
            }
            m_chapter = insertGroupFrame();
            m_sectionsInChapter = 0;
        }
        if (m_section)
            m_sectionCapacity = std::min(2 * m_sectionCapacity, framesPerSection);
        m_section = insertGroupFrame();
        ++m_sectionsInChapter;
        m_framesInSection = 0;
    }

    // An invisible frame at the cursor, which then stands in its fresh first block.
    QTextFrame *insertGroupFrame()
    {
        if (m_blockFresh)
            collapseCurrentBlock();
        QTextFrameFormat group;
        group.setMargin(0);
        group.setPadding(0);
        group.setBorder(0);
        group.setProperty(MarkdownFormat::FrameKind, MarkdownFormat::SectionFrame);
        QTextFrame *frame = m_cursor.insertFrame(group);
        m_blockFresh = true;
        m_freshIsCellStart = false;
        return frame;
    }

    void leaveFrame(QTextFrame *frame)
    {
        flush();
        m_cursor = frame->lastCursorPosition();
        m_cursor.setPosition(frame->lastPosition() + 1);
        m_blockFresh = true;
        m_freshIsCellStart = false;
    }

    qreal frameIndent() const
    {
        return m_items.isEmpty() ? 0 : listIndent() * m_document->indentWidth();
    }

    Kind kindOf(cmark_node *node)
    {
        const int type = cmark_node_get_type(node);
        auto it = m_kinds.constFind(type);
        if (it != m_kinds.cend())
            return *it;
        const char *name = cmark_node_get_type_string(node);
        Kind kind = Kind::other;
        if (!std::strcmp(name, "table"))
            kind = Kind::table;
        else if (!std::strcmp(name, "table_row") || !std::strcmp(name, "table_header"))
            kind = Kind::tableRow;
        else if (!std::strcmp(name, "table_cell"))
            kind = Kind::tableCell;
        else if (!std::strcmp(name, "strikethrough"))
            kind = Kind::strikethrough;
        m_kinds.insert(type, kind);
        return kind;
    }

    // Returns false when the node's content must not be walked (already rendered, or dropped).
    bool visit(cmark_node *node, bool entering)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT:
            return true;
        case CMARK_NODE_PARAGRAPH:
            if (entering)
                enterParagraph(node);
            return true;
        case CMARK_NODE_HEADING:
            entering ? enterHeading(node) : popChar();
            return true;
        case CMARK_NODE_BLOCK_QUOTE:
            entering ? enterQuote() : exitQuote();
            return true;
        case CMARK_NODE_LIST:
            entering ? enterList(node) : exitList();
            return true;
        case CMARK_NODE_ITEM:
            entering ? enterItem(node) : exitItem();
            return true;
        case CMARK_NODE_CODE_BLOCK:
            codeBlock(node);
            return false;
        case CMARK_NODE_THEMATIC_BREAK:
            thematicBreak();
            return false;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            return false; // raw HTML is neither shown nor run
        case CMARK_NODE_TEXT:
            appendText(literalOf(node));
            return false;
        case CMARK_NODE_SOFTBREAK:
            appendText(QStringLiteral(" "));
            return false;
        case CMARK_NODE_LINEBREAK:
            appendText(QString(QChar::LineSeparator));
            return false;
        case CMARK_NODE_CODE:
            inlineCode(node);
            return false;
        case CMARK_NODE_EMPH:
            entering ? pushChar(emphasis()) : popChar();
            return true;
        case CMARK_NODE_STRONG:
            entering ? pushChar(strong()) : popChar();
            return true;
        case CMARK_NODE_LINK:
            entering ? pushChar(link(node)) : popChar();
            return true;
        case CMARK_NODE_IMAGE:
            image(node);
            return false;
        default:
            break;
        }
        switch (kindOf(node)) {
        case Kind::table:
            return entering ? enterTable(node) : (exitTable(), true);
        case Kind::tableRow:
            if (entering && !m_tables.isEmpty()) {
                Table &t = m_tables.back();
                ++t.row;
                t.column = -1;
                t.header = cmark_gfm_extensions_get_table_row_is_header(node);
            }
            return true;
        case Kind::tableCell:
            return entering ? enterCell() : (popChar(), true);
        case Kind::strikethrough:
            entering ? pushChar(strikethrough()) : popChar();
            return true;
        case Kind::other:
            return true; // unknown containers: their content still shows
        }
        return true;
    }

    void enterParagraph(cmark_node *node)
    {
        QTextBlockFormat format = m_paragraph;
        if (!m_items.isEmpty() && m_lists.back().tight)
            format.setBottomMargin(0.25 * m_style.em());
        if (holdsOnlyImages(node)) {
            const qreal margin = MarkdownStyle::imageBlockMarginEm * m_style.em();
            format.setTopMargin(margin);
            format.setBottomMargin(margin);
            format.setProperty(MarkdownFormat::ImageBlock, true);
            format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        }
        beginBlock(format);
    }

    void enterHeading(cmark_node *node)
    {
        const int level = std::clamp(cmark_node_get_heading_level(node), 1, 6);
        const qreal em = m_style.em();
        QTextCharFormat chars = top();
        QTextBlockFormat block;
        block.setHeadingLevel(level);
        if (level == 1) {
            const qreal size = MarkdownStyle::headingOneScale * em;
            chars.setFontFamilies(m_style.headingFamilies);
            chars.setFontWeight(QFont::Bold);
            chars.setProperty(QTextFormat::FontPixelSize, qRound(size));
            block.setTopMargin(size);
            block.setBottomMargin(size);
        } else {
            chars.setFontWeight(QFont::DemiBold);
            chars.setProperty(QTextFormat::FontPixelSize, qRound(m_style.themeOption.theme.headingScale[level - 1] * em));
            block.setTopMargin(1.6 * em);
            block.setBottomMargin(em);
        }
        pushChar(chars);
        beginBlock(block);
    }

    void enterQuote()
    {
        QTextCharFormat chars = top();
        chars.setFontCapitalization(QFont::SmallCaps);
        if (chars.fontWeight() < QFont::Medium)
            chars.setFontWeight(QFont::Medium);
        chars.clearBackground();
        if (m_quoteDepth >= MarkdownDocumentBuilder::maximumQuoteDepth) {
            ++m_quoteDepth;
            pushChar(chars);
            return;
        }
        beforeFrame();
        const MarkdownPalette &palette = m_style.palette;
        QTextTableFormat table;
        table.setBorderCollapse(true);
        table.setBorder(0);
        table.setCellSpacing(0);
        table.setCellPadding(0);
        table.setWidth(fullWidth());
        table.setLeftMargin(frameIndent());
        table.setBottomMargin(m_style.em());
        table.setProperty(MarkdownFormat::FrameKind, MarkdownFormat::QuoteFrame);
        QTextTable *frame = m_cursor.insertTable(1, 1, table);
        QTextTableCellFormat cell;
        cell.setBackground(palette.quoteBackground);
        cell.setPadding(MarkdownStyle::quotePadding);
        cell.setLeftPadding(MarkdownStyle::quotePadding + MarkdownStyle::quoteBarWidth);
        cell.setBorderBrush(Qt::NoBrush);
        cell.setLeftBorder(MarkdownStyle::quoteBarWidth);
        cell.setLeftBorderBrush(palette.quoteBar);
        cell.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cell.setTopBorder(0);
        cell.setRightBorder(0);
        cell.setBottomBorder(0);
        frame->cellAt(0, 0).setFormat(cell);
        m_cursor = frame->cellAt(0, 0).firstCursorPosition();
        m_blockFresh = true;
        m_freshIsCellStart = true;
        m_quotes.push_back(frame);
        m_listBase.push_back(int(m_lists.size()));
        // Items outside the quote do not own the blocks inside it.
        m_itemBase.push_back(std::exchange(m_items, {}));
        ++m_quoteDepth;
        pushChar(chars);
    }

    void exitQuote()
    {
        popChar();
        if (m_quoteDepth-- > MarkdownDocumentBuilder::maximumQuoteDepth)
            return;
        flush();
        if (m_blockFresh)
            collapseCurrentBlock();
        // The last block's own margin would only widen the bottom padding.
        QTextBlockFormat last;
        last.setBottomMargin(0);
        m_cursor.mergeBlockFormat(last);
        leaveFrame(m_quotes.takeLast());
        m_listBase.pop_back();
        m_items = m_itemBase.takeLast();
        if (!m_items.isEmpty())
            m_items.back().markerBlockOpen = false;
    }

    void enterList(cmark_node *node)
    {
        flush();
        List list;
        list.ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        list.tight = cmark_node_get_list_tight(node);
        list.start = cmark_node_get_list_start(node);
        // Bullets follow the nesting of all enclosing lists, quotes included.
        const int level = int(m_lists.size()) + 1;
        list.bulletFormat.setStyle(level == 1   ? QTextListFormat::ListDisc
                                   : level == 2 ? QTextListFormat::ListCircle
                                                : QTextListFormat::ListSquare);
        list.markerFormat.setStyle(QTextListFormat::ListStyleUndefined);
        m_lists.push_back(list);
        const int indent = listIndent();
        m_lists.back().bulletFormat.setIndent(indent);
        m_lists.back().markerFormat.setIndent(indent);
    }

    void exitList()
    {
        flush();
        m_lists.pop_back();
        if (m_items.isEmpty() && !m_blockFresh) {
            QTextBlockFormat end;
            end.setBottomMargin(m_style.em());
            m_cursor.mergeBlockFormat(end);
        }
    }

    void enterItem(cmark_node *node)
    {
        flush();
        List &list = m_lists.back();
        const bool task = !std::strcmp(cmark_node_get_type_string(node), "tasklist");
        const bool marker = task || list.ordered;
        QTextBlockFormat format = m_paragraph;
        format.setBottomMargin(list.tight ? 0.25 * m_style.em() : m_style.em());
        if (marker)
            format.setTextIndent(-m_style.markerWidth());
        if (task) {
            const bool done = cmark_gfm_extensions_get_tasklist_item_checked(node);
            format.setProperty(MarkdownFormat::TaskState, done ? MarkdownFormat::TaskDone : MarkdownFormat::TaskOpen);
        }
        if (!m_items.isEmpty())
            m_items.back().markerBlockOpen = false;
        if (m_blockFresh)
            m_cursor.setBlockFormat(format), setBlockChars(top());
        else
            m_cursor.insertBlock(format, top());
        m_blockFresh = false;

        QTextList *&target = marker ? list.markerList : list.bulletList;
        if (!target)
            target = m_cursor.createList(marker ? list.markerFormat : list.bulletFormat);
        else
            target->add(m_cursor.block());

        if (marker) {
            QTextCharFormat object = top();
            object.setObjectType(MarkdownFormat::SymbolObject);
            if (task) {
                const bool done = format.intProperty(MarkdownFormat::TaskState) == MarkdownFormat::TaskDone;
                object.setProperty(MarkdownFormat::SymbolName,
                                   QString::fromLatin1(done ? MarkdownFormat::checkedSymbol : MarkdownFormat::openSymbol));
            } else {
                object.setProperty(MarkdownFormat::SymbolName, QString::fromLatin1(MarkdownFormat::numberSymbol));
                object.setProperty(MarkdownFormat::MarkerText,
                                   QString::number(qint64(list.start) + list.itemIndex) + u'.');
            }
            m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
        }
        ++list.itemIndex;
        m_items.push_back(Item{true, format, top()});
    }

    void exitItem()
    {
        flush();
        m_items.pop_back();
    }

    void codeBlock(cmark_node *node)
    {
        beforeFrame();
        const MarkdownPalette &palette = m_style.palette;
        QTextFrameFormat frame;
        frame.setBackground(palette.codeBlockBackground);
        frame.setPadding(m_style.em() * 0.8);
        frame.setBorder(0);
        frame.setLeftMargin(frameIndent());
        frame.setBottomMargin(m_style.em());
        frame.setWidth(fullWidth());
        frame.setProperty(MarkdownFormat::FrameKind, MarkdownFormat::CodeFrame);
        QTextFrame *codeFrame = m_cursor.insertFrame(frame);

        const char *info = cmark_node_get_fence_info(node);
        const QString language = info ? QString::fromUtf8(info).section(u' ', 0, 0, QString::SectionSkipEmpty) : QString();
        QTextBlockFormat block;
        block.setProperty(QTextFormat::BlockCodeFence, QStringLiteral("`"));
        if (!language.isEmpty())
            block.setProperty(QTextFormat::BlockCodeLanguage, language);
        m_cursor.setBlockFormat(block);
        m_cursor.setBlockCharFormat(m_code);
        m_blockFresh = false;
        m_freshIsCellStart = false;

        QString code = literalOf(node);
        if (code.endsWith(u'\n'))
            code.chop(1);
        const StyledText runs = m_style.codeHighlighter.highlightCode(code, language);
        // Neighbouring runs of one colour go in together: fewer, longer fragments.
        QString text;
        std::optional<QColor> colour;
        const auto put = [&] {
            if (text.isEmpty())
                return;
            m_cursor.insertText(text, colour ? codeFormat(*colour) : m_code);
            text.clear();
        };
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const StyledRun &run = runs.at(i);
            // Whitespace between two runs of one colour takes that colour, as the runs' own rule
            // has it; elsewhere it keeps the block's colour.
            const bool between = !run.color && colour && i + 1 < runs.size() && runs.at(i + 1).color == colour;
            const std::optional<QColor> wanted = between ? colour : run.color;
            if (wanted != colour)
                put();
            colour = wanted;
            text += run.text;
        }
        put();
        leaveFrame(codeFrame);
    }

    // One format per colour for all code blocks: a format made afresh for each run costs a copy and
    // a new hash every time the document looks it up.
    QTextCharFormat codeFormat(const QColor &colour)
    {
        for (const auto &[known, chars] : std::as_const(m_codeFormats)) {
            if (known == colour)
                return chars;
        }
        QTextCharFormat chars = m_code;
        chars.setForeground(colour);
        m_codeFormats.append({colour, chars});
        return chars;
    }

    void thematicBreak()
    {
        QTextBlockFormat rule;
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, fullWidth());
        rule.setTopMargin(0.5 * m_style.em());
        rule.setBottomMargin(m_style.em());
        // Qt misplaces a ruled empty block that directly follows a table: give it a block of its own.
        flush();
        if (m_blockFresh && m_items.isEmpty()) {
            collapseCurrentBlock();
            m_blockFresh = false;
        }
        beginBlock(rule);
    }

    void inlineCode(cmark_node *node)
    {
        flush();
        QTextCharFormat chars = top();
        chars.setFontFamilies(m_style.monospaceFamilies);
        chars.setFontFixedPitch(true);
        chars.setBackground(m_inlineCodeBackground);
        m_cursor.insertText(literalOf(node), chars);
    }

    QTextCharFormat emphasis() const
    {
        QTextCharFormat chars = top();
        chars.setFontItalic(true);
        chars.setFontUnderline(true);
        return chars;
    }

    QTextCharFormat strong() const
    {
        QTextCharFormat chars = top();
        chars.setFontWeight(QFont::ExtraBold);
        return chars;
    }

    QTextCharFormat strikethrough() const
    {
        // Qt strikes in the text colour, so the text takes the line's red.
        QTextCharFormat chars = top();
        chars.setFontStrikeOut(true);
        chars.setForeground(m_style.palette.strikethrough);
        return chars;
    }

    QTextCharFormat link(cmark_node *node) const
    {
        QTextCharFormat chars = top();
        const char *url = cmark_node_get_url(node);
        const char *title = cmark_node_get_title(node);
        chars.setAnchor(true);
        chars.setAnchorHref(url ? QString::fromUtf8(url) : QString());
        if (title && *title)
            chars.setToolTip(QString::fromUtf8(title));
        chars.setForeground(m_style.palette.link);
        chars.setFontUnderline(true);
        chars.setUnderlineColor(m_style.palette.text);
        return chars;
    }

    void image(cmark_node *node)
    {
        flush();
        const char *url = cmark_node_get_url(node);
        const QString address = url ? QString::fromUtf8(url) : QString();
        const QString alt = altTextOf(node);
        QTextCharFormat object = top();
        object.setObjectType(MarkdownFormat::ImageObject);
        object.setProperty(MarkdownFormat::ImageUrl, address);
        object.setProperty(MarkdownFormat::ImageAlt, alt);
        object.setVerticalAlignment(QTextCharFormat::AlignBottom);
        if (!alt.isEmpty())
            object.setToolTip(alt);
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
        m_imageUrls.append(address);
    }

    bool enterTable(cmark_node *node)
    {
        const int columns = cmark_gfm_extensions_get_table_columns(node);
        int rows = 0;
        for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row))
            ++rows;
        if (columns <= 0 || rows <= 0)
            return false;
        beforeFrame();
        const MarkdownPalette &palette = m_style.palette;
        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setBorder(1);
        format.setBorderBrush(palette.tableBorder);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellSpacing(0);
        format.setCellPadding(6);
        format.setHeaderRowCount(1);
        format.setLeftMargin(frameIndent());
        format.setBottomMargin(m_style.em());
        Table table;
        table.table = m_cursor.insertTable(rows, columns, format);
        const uint8_t *alignments = cmark_gfm_extensions_get_table_alignments(node);
        for (int c = 0; c < columns; ++c) {
            const char a = alignments ? char(alignments[c]) : 0;
            QTextBlockFormat block;
            block.setAlignment(a == 'c' ? Qt::AlignHCenter : a == 'r' ? Qt::AlignRight : Qt::AlignLeft);
            table.columnBlocks << block;
        }
        table.bodyChars = top();
        table.headerChars = top();
        table.headerChars.setFontWeight(QFont::DemiBold);
        table.bodyCell = table.bodyChars;
        QTextTableCellFormat header;
        header.setBackground(palette.tableHeaderBackground);
        header.merge(table.headerChars);
        table.headerCell = header;
        m_tables.push_back(table);
        return true;
    }

    bool enterCell()
    {
        if (m_tables.isEmpty())
            return false;
        flush();
        Table &t = m_tables.back();
        ++t.column;
        if (t.row < 0 || t.row >= t.table->rows() || t.column >= t.table->columns())
            return false;
        QTextTableCell cell = t.table->cellAt(t.row, t.column);
        // One change gives the cell its background and its first block its characters.
        cell.setFormat(t.header ? t.headerCell : t.bodyCell);
        m_cursor = cell.firstCursorPosition();
        m_cursor.setBlockFormat(t.columnBlocks.at(t.column));
        m_charStack.push_back(t.header ? t.headerChars : t.bodyChars);
        return true;
    }

    void exitTable()
    {
        if (m_tables.isEmpty())
            return;
        leaveFrame(m_tables.takeLast().table);
    }

    const MarkdownStyle &m_style;
    QTextDocument *m_document;
    QTextCursor m_cursor;
    bool m_blockFresh = true;
    bool m_freshIsCellStart = false;
    QString m_pending;

    QTextCharFormat m_body;
    QTextCharFormat m_code;
    QTextBlockFormat m_paragraph;
    QColor m_inlineCodeBackground;
    QList<std::pair<QColor, QTextCharFormat>> m_codeFormats; // a theme has a handful of colours
    QList<QTextCharFormat> m_charStack;

    QList<List> m_lists;
    QList<Item> m_items;
    QList<QList<Item>> m_itemBase;
    QList<int> m_listBase;
    QList<QTextTable *> m_quotes;
    QTextFrame *m_chapter = nullptr;
    QTextFrame *m_section = nullptr;
    int m_sectionsInChapter = 0;
    int m_framesInSection = 0;
    int m_sectionCapacity = 1;
    int m_chapterCapacity = 2;
    int m_quoteDepth = 0;
    QList<Table> m_tables;
    QHash<int, Kind> m_kinds;
    QStringList m_imageUrls;
};

} // namespace

MarkdownDocumentBuilder::MarkdownDocumentBuilder(MarkdownStyle style)
    : m_style(std::move(style))
{
}

QStringList MarkdownDocumentBuilder::build(QTextDocument *document, const QString &markdown) const
{
    return build(document, QByteArrayView(markdown.toUtf8()));
}

QStringList MarkdownDocumentBuilder::build(QTextDocument *document, QByteArrayView utf8) const
{
    document->clear();
    const NodePtr root = parse(utf8);
    QStringList images = root ? Walker(m_style, document).run(root.get()) : QStringList();
    // After the content: a document that had no layout yet is built without relayouts.
    MarkdownTextObjects::install(document, m_style);
    return images;
}
