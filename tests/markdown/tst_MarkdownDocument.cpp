/*
 * Builds QTextDocuments from Markdown samples and reads back blocks, character formats, lists,
 * frames and tables to check the result. Most tests go through build(), which returns the document
 * together with the style that shaped it, so expected colours and fonts come from the same palette
 * the builder used. The lookup helpers then search for a word and work on its first occurrence, so
 * a result depends on that word not appearing earlier in the sample. Slots with a _data twin run
 * once per row. The tests share no fields, and their order does not matter.
 */
#include "markdown/MarkdownDocumentBuilder.h"
#include "markdown/MarkdownFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <memory>

namespace {

// Owns the document and keeps beside it the style and picture list of the same build. The
// unique_ptr makes it move-only, and the document lives only as long as this value, so blocks,
// frames and lists taken from it must not outlast it.
struct Built
{
    std::unique_ptr<QTextDocument> document = std::make_unique<QTextDocument>();
    QStringList images;
    MarkdownStyle style;
};

// Needs a running application object, because the style starts from QGuiApplication::font(). The
// theme is fixed to ThemeOption::gitHub(), so the literal sizes and colours in the tests hold for
// that theme only.
Built build(const QString &markdown, ColorScheme scheme = ColorScheme::light)
{
    // The braces fill the members in declaration order: document, images, style. Reordering the
    // fields of Built would break this line.
    Built built{std::make_unique<QTextDocument>(), {},
                MarkdownStyle::make(ThemeOption::gitHub(), scheme, QGuiApplication::font())};
    // The builder is a temporary that writes through a raw pointer, so ownership of the document
    // stays with Built. Its return value is the list of picture addresses found on the way.
    built.images = MarkdownDocumentBuilder(built.style).build(built.document.get(), markdown);
    return built;
}

// The format of the first character of the first occurrence of `text`.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    // This form of find() starts at the beginning and ignores case, so a sample holding both
    // "Code" and "code" yields whichever comes first.
    const QTextCursor found = doc.find(text);
    // A miss returns an empty format, on which a check such as "not italic" would still pass; the
    // warning is what tells a missing word from a wrongly formatted one.
    if (found.isNull()) {
        qWarning() << "not found:" << text;
        return {};
    }
    // A cursor needs a non-const document. The found cursor supplies that pointer, although `doc`
    // is const here.
    QTextCursor at(found.document());
    // charFormat() describes the character before the cursor, hence the one step to the right: for
    // a word at position 7 the cursor goes to 8 and reads the character at 7.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

// When the text is missing this gives an invalid block, which has no list and an empty text, so
// callers that dereference textList() check it first.
QTextBlock blockOf(const QTextDocument &doc, const QString &text)
{
    return doc.find(text).block();
}

// Walks the frame tree depth first and lists a parent before its children, so for nested quotes
// index 0 is the outer one. The root itself is not tested, only what lies below it. Tables are
// frames too and are found the same way.
QList<QTextFrame *> framesOfKind(QTextFrame *root, int kind)
{
    QList<QTextFrame *> found;
    for (QTextFrame *child : root->childFrames()) {
        // intProperty() gives 0 for a frame that lacks the property, so unmarked frames don't
        // match a nonzero kind.
        if (child->frameFormat().intProperty(MarkdownFormat::FrameKind) == kind)
            found << child;
        // The search goes on inside a child whatever its kind, because marked frames can sit
        // within unmarked grouping frames.
        found << framesOfKind(child, kind);
    }
    return found;
}

// The object characters of a block, as (symbol name, marker text).
QList<QTextCharFormat> objectsIn(const QTextBlock &block)
{
    QList<QTextCharFormat> objects;
    // A fragment is a run of characters with one format, so two neighbouring objects with
    // identical formats would count as one entry. Callers pick the properties they need from the
    // returned formats.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        // Qt reserves values from UserObject upwards for an application's own objects. Ordinary
        // text has type 0 and Qt's built-in image type lies below the limit, so neither is
        // collected.
        if (f.objectType() >= QTextFormat::UserObject)
            objects << f;
    }
    return objects;
}

// Returns 0 when the size was set in points or not at all, so a comparison with a pixel size also
// proves that the format is sized in pixels.
int pixelSize(const QTextCharFormat &f)
{
    return f.intProperty(QTextFormat::FontPixelSize);
}

} // namespace

// Qt Test runs the private slots as separate tests, in the order they are declared. A failing
// QCOMPARE or QVERIFY returns from its slot at once, so lines after a check may rely on it.
class tst_MarkdownDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headingsAndBody()
    {
        const Built b = build("# Title\n\n## Section\n\n###### Small\n\nBody text.\n");
        QTextDocument &doc = *b.document;

        const QTextBlock h1 = blockOf(doc, "Title");
        QCOMPARE(h1.blockFormat().headingLevel(), 1);
        // The margins equal the heading's size before rounding: 2.5 × 15 = 37.5. Margins keep the
        // fraction, while the font's pixel size is a whole number and becomes 38.
        QCOMPARE(h1.blockFormat().topMargin(), 37.5);
        QCOMPARE(h1.blockFormat().bottomMargin(), 37.5);
        const QTextCharFormat title = formatOf(doc, "Title");
        QCOMPARE(pixelSize(title), 38); // 2.5 em of 15
        QCOMPARE(title.fontWeight(), int(QFont::Bold));
        // Only the first family is pinned down; fallbacks behind it may vary. value(0) gives an
        // empty string for an empty list, so that case fails as a comparison instead of an
        // out-of-range access.
        QCOMPARE(title.fontFamilies().toStringList().value(0), QStringLiteral("Trebuchet MS"));

        QCOMPARE(blockOf(doc, "Section").blockFormat().headingLevel(), 2);
        const QTextCharFormat section = formatOf(doc, "Section");
        // 1.5 × 15 = 22.5, which rounds up to 23.
        QCOMPARE(pixelSize(section), 23); // the theme's 1.5 em
        QCOMPARE(section.fontWeight(), int(QFont::DemiBold));
        // The second level uses the body families, unlike the first level with its own leading
        // family.
        QCOMPARE(section.fontFamilies().toStringList(), b.style.bodyFamilies);
        QCOMPARE(blockOf(doc, "Small").blockFormat().headingLevel(), 6);

        const QTextCharFormat body = formatOf(doc, "Body");
        QCOMPARE(pixelSize(body), 15);
        // Alpha takes part in colour equality: 0.8 × 255 = 204, so the same RGB at full opacity
        // would fail here.
        QCOMPARE(body.foreground().color(), QColor(6, 6, 6, 204)); // 80 %
        QCOMPARE(blockOf(doc, "Body").blockFormat().headingLevel(), 0);
        // toPlainText() puts one newline between blocks, so an empty block left by a blank source
        // line would show up as a doubled newline. Trimming hides such blocks only at the two
        // ends.
        QCOMPARE(doc.toPlainText().trimmed(), QStringLiteral("Title\nSection\nSmall\nBody text."));
    }

    // The dark text colour has the same alpha of 204 as the light one; only the RGB part changes
    // with the scheme.
    void darkSchemeText()
    {
        const Built b = build("Body", ColorScheme::dark);
        QCOMPARE(formatOf(*b.document, "Body").foreground().color(), QColor(251, 251, 252, 204));
    }

    void inlineStyles()
    {
        const Built b = build("*em* **strong** ~~gone~~ `code` [link](https://x.test/a \"Tip\") ***both***");
        QTextDocument &doc = *b.document;
        const MarkdownPalette &p = b.style.palette;

        const QTextCharFormat em = formatOf(doc, "em");
        QVERIFY(em.fontItalic());
        QVERIFY(em.fontUnderline());
        // Emphasis is underlined just as links are, so the underline alone cannot identify a link;
        // the anchor flag has to be off.
        QVERIFY(!em.isAnchor());

        QCOMPARE(formatOf(doc, "strong").fontWeight(), int(QFont::ExtraBold));

        const QTextCharFormat gone = formatOf(doc, "gone");
        QVERIFY(gone.fontStrikeOut());
        QCOMPARE(gone.foreground().color(), p.strikethrough);

        const QTextCharFormat code = formatOf(doc, "code");
        QVERIFY(code.fontFixedPitch());
        // rgba() reduces each channel to eight bits before comparing, so a colour built from
        // fractional components can still match the whole numbers given here.
        QCOMPARE(code.background().color().rgba(), qRgba(254, 93, 35, 128));
        QCOMPARE(code.fontFamilies().toStringList(), b.style.monospaceFamilies);

        const QTextCharFormat link = formatOf(doc, "link");
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), QStringLiteral("https://x.test/a"));
        QCOMPARE(link.foreground().color(), p.link);
        QVERIFY(link.fontUnderline());
        // The underline takes the text colour while the letters take the link colour, so the two
        // have to be set separately in the format.
        QCOMPARE(link.underlineColor(), p.text);
        QCOMPARE(link.toolTip(), QStringLiteral("Tip"));

        // Triple markers nest emphasis and strong. The inner format must add to the outer one, or
        // one of the two properties would be lost.
        const QTextCharFormat both = formatOf(doc, "both");
        QVERIFY(both.fontItalic());
        QCOMPARE(both.fontWeight(), int(QFont::ExtraBold));

        // Text between the styles stays plain body text.
        QTextCursor space(&doc);
        // "em" covers positions 0 and 1, so selectionEnd() is 2. Position 3 makes charFormat()
        // describe the space at position 2, the first character after the emphasis.
        space.setPosition(doc.find("em").selectionEnd() + 1);
        QVERIFY(!space.charFormat().fontItalic());
        QCOMPARE(doc.toPlainText(), QStringLiteral("em strong gone code link both"));
    }

    void breaks()
    {
        const Built b = build("one\ntwo  \nthree\n\n---\n\nfour");
        QTextDocument &doc = *b.document;
        // A plain newline turns into a space, while two trailing spaces give a line separator.
        // Both stay within one block, so "three" does not start a new paragraph.
        QCOMPARE(blockOf(doc, "one").text(), QString("one two") + QChar::LineSeparator + "three");
        bool rule = false;
        // A rule has no text to search for: it is a property on a block. The loop therefore visits
        // every block and asks whether the property is present, whatever its value.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            rule |= block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        QVERIFY(rule);
    }

    void nestedBulletMarkers()
    {
        const Built b = build("- one\n  - two\n    - three\n      - four\n- again\n");
        QTextDocument &doc = *b.document;
        // The bullet depends on the depth: disc at 1, circle at 2, square at 3. "four" at depth 4
        // shows that the square is kept for deeper levels instead of starting over.
        const QList<QPair<QString, QTextListFormat::Style>> expected{
            {"one", QTextListFormat::ListDisc},
            {"two", QTextListFormat::ListCircle},
            {"three", QTextListFormat::ListSquare},
            {"four", QTextListFormat::ListSquare},
            {"again", QTextListFormat::ListDisc}};
        // Counts the depth along the first four items: "one" expects 1 and "four" expects 4.
        // "again" is left out because it returns to depth 1.
        int indent = 0;
        for (const auto &[text, style] : expected) {
            const QTextBlock block = blockOf(doc, text);
            // Checked first because the next lines dereference the list; the message names the
            // item that has none.
            QVERIFY2(block.textList(), qPrintable(text));
            QCOMPARE(block.textList()->format().style(), style);
            // Qt paints these bullets itself, so the block holds the item's words and no marker
            // character.
            QCOMPARE(block.text(), text);
            if (text != u"again")
                QCOMPARE(block.textList()->format().indent(), ++indent);
        }
        // Comparing pointers proves that the nested lists did not split the outer one: "again"
        // rejoins the list of "one". The count is 2 because nested items belong to their own
        // lists.
        QCOMPARE(blockOf(doc, "one").textList(), blockOf(doc, "again").textList());
        QCOMPARE(blockOf(doc, "again").textList()->count(), 2);
    }

    void orderedMarkers()
    {
        // The list starts at 3 to show that the source's first number is kept, and the second item
        // carries a lazy line and a further paragraph.
        const Built b = build("3. three\n4. four\n   continued\n\n   second paragraph\n");
        QTextDocument &doc = *b.document;
        const QTextBlock three = blockOf(doc, "three");
        const QTextBlock four = blockOf(doc, "four");
        QVERIFY(three.textList());
        QCOMPARE(three.textList(), four.textList());
        // The number is the kit's own marker: "%lld." trailing in its box, hanging left of the text.
        const QList<QTextCharFormat> markers = objectsIn(three) + objectsIn(four);
        // The size is checked before the entries are indexed below. Each item contributes one
        // object, in document order.
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers[0].stringProperty(MarkdownFormat::SymbolName), QStringLiteral("number"));
        QCOMPARE(markers[0].stringProperty(MarkdownFormat::MarkerText), QStringLiteral("3."));
        QCOMPARE(markers[1].stringProperty(MarkdownFormat::MarkerText), QStringLiteral("4."));
        // With Qt's own numbering left on, a second number would be painted beside the marker
        // object.
        QCOMPARE(three.textList()->format().style(), QTextListFormat::ListStyleUndefined);
        // The negative first-line indent pulls the marker left by exactly its width, so the item's
        // text starts at the same edge as its wrapped lines.
        QCOMPARE(three.blockFormat().textIndent(), -b.style.markerWidth());
        // A later paragraph of the item is indented like the item, outside the list.
        const QTextBlock second = blockOf(doc, "second paragraph");
        QVERIFY(!second.textList());
        QCOMPARE(second.blockFormat().indent(), 1);
    }

    void taskList()
    {
        const Built b = build("- [x] done\n- [ ] open\n- plain\n");
        QTextDocument &doc = *b.document;
        const QTextBlock done = blockOf(doc, "done");
        const QTextBlock open = blockOf(doc, "open");
        const QTextBlock plain = blockOf(doc, "plain");
        QCOMPARE(done.blockFormat().intProperty(MarkdownFormat::TaskState), int(MarkdownFormat::TaskDone));
        QCOMPARE(open.blockFormat().intProperty(MarkdownFormat::TaskState), int(MarkdownFormat::TaskOpen));
        // An ordinary item lacks the property altogether. Asking for its value would not show
        // that, since a missing property also reads as 0.
        QVERIFY(!plain.blockFormat().hasProperty(MarkdownFormat::TaskState));
        // value(0) yields an empty format when the block has no object, so a missing marker fails
        // as a name mismatch.
        QCOMPARE(objectsIn(done).value(0).stringProperty(MarkdownFormat::SymbolName), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(objectsIn(open).value(0).stringProperty(MarkdownFormat::SymbolName), QStringLiteral("circle"));
        QVERIFY(objectsIn(plain).isEmpty());
        // One Markdown list mixes two looks here. A QTextList has a single style for all its
        // items, so the plain item and the tasks end up in different list objects.
        QCOMPARE(plain.textList()->format().style(), QTextListFormat::ListDisc);
        // No bullet is drawn next to a task's own marker.
        QCOMPARE(done.textList()->format().style(), QTextListFormat::ListStyleUndefined);
        // The marker is a real character in front of the text, so positions within a task's words
        // are shifted by one.
        QCOMPARE(done.text(), QString(QChar::ObjectReplacementCharacter) + "done");
    }

    void blockQuote()
    {
        const Built b = build("> Quoted *text*\n> > inner\n\nafter");
        QTextDocument &doc = *b.document;
        const QList<QTextFrame *> quotes = framesOfKind(doc.rootFrame(), MarkdownFormat::QuoteFrame);
        // The second line opens a quote inside the first, giving two frames. The parent is listed
        // first, so index 0 is the outer quote and index 1 the inner one.
        QCOMPARE(quotes.size(), 2);
        // A quote is a table of one row and one column. Cell formats allow a border on one side
        // alone, which gives the bar at the left; a plain frame's border runs all round.
        auto *outer = qobject_cast<QTextTable *>(quotes[0]);
        QVERIFY(outer);
        QCOMPARE(outer->rows(), 1);
        QCOMPARE(outer->columns(), 1);
        const QTextTableCellFormat cell = outer->cellAt(0, 0).format().toTableCellFormat();
        QCOMPARE(cell.leftBorder(), 4.0);
        QCOMPARE(cell.leftBorderBrush().color(), QColor(254, 93, 95));
        QCOMPARE(cell.background().color(), b.style.palette.quoteBackground);
        // The background's alpha is 0.05 of the label colour's alpha: a label at 0.8 would give
        // 0.04. QColor stores channels as integers, so the fractions are compared with a
        // tolerance.
        QVERIFY(std::abs(b.style.palette.quoteBackground.alphaF() - b.style.palette.label.alphaF() * 0.05f) < 1e-3f);

        const QTextCharFormat quoted = formatOf(doc, "Quoted");
        QCOMPARE(quoted.fontCapitalization(), QFont::SmallCaps);
        QCOMPARE(quoted.fontWeight(), int(QFont::Medium));
        QVERIFY(formatOf(doc, "text").fontItalic());
        // The quote's first block already holds its text, so no blank line stands at the top of
        // the cell.
        QVERIFY(outer->cellAt(0, 0).firstCursorPosition().block().text().startsWith("Quoted"));
        const int inner = doc.find("inner").selectionStart();
        // The word's position must fall within the inner frame's range. On failure the message
        // prints the word's position and then the two ends of the frame.
        QVERIFY2(inner >= quotes[1]->firstPosition() && inner < quotes[1]->lastPosition(), qPrintable(QString("%1 %2 %3").arg(inner).arg(quotes[1]->firstPosition()).arg(quotes[1]->lastPosition())));
        QCOMPARE(quotes[1]->parentFrame(), quotes[0]);
        // Text after the quote is back to normal capitals, so the quote's small caps end with it.
        QCOMPARE(formatOf(doc, "after").fontCapitalization(), QFont::MixedCase);
    }

    void hostileNestingIsCapped()
    {
        // Thousands of nested quotes and lists must neither crash the builder nor the layout.
        const Built quotes = build(QString(5000, u'>') + " deep\n");
        // The limit is an upper bound on the frames made; the next check shows that text nested
        // deeper than that is still kept.
        QVERIFY(framesOfKind(quotes.document->rootFrame(), MarkdownFormat::QuoteFrame).size()
                <= MarkdownDocumentBuilder::maximumQuoteDepth);
        QVERIFY(quotes.document->toPlainText().contains("deep"));
        // Building alone does not exercise the layout. Setting a width and asking for the size
        // forces a full pass through the nested frames.
        quotes.document->setTextWidth(400);
        QVERIFY(quotes.document->size().height() > 0);

        QString lists;
        // Item i is indented by 2i spaces, so each one nests in the item before it: 300 levels,
        // the last with 598 leading spaces.
        for (int i = 0; i < 300; ++i)
            lists += QString(i * 2, u' ') + "- item\n";
        const Built nested = build(lists);
        nested.document->setTextWidth(400);
        QVERIFY(nested.document->size().height() > 0);
        QVERIFY(blockOf(*nested.document, "item").textList());
    }

    void manyFramesBuildInLinearTime()
    {
        // Thousands of code blocks and quotes side by side: Qt places each new frame by scanning
        // its siblings, which the builder keeps few.
        QString md;
        // Each round adds one code block and one quote, 24000 frames in all. arg() replaces both
        // %1 marks with the same number.
        for (int i = 0; i < 12000; ++i)
            md += QStringLiteral("```\nlet x = %1\n```\n\n> quote %1\n\n").arg(i);
        QElapsedTimer timer;
        timer.start();
        // Only the build is timed; generating the text and searching the frames fall outside the
        // measured span.
        const Built b = build(md);
        const qint64 elapsed = timer.elapsed();
        // The exact counts show that grouping lost no frame and made no extra one of either kind.
        QCOMPARE(framesOfKind(b.document->rootFrame(), MarkdownFormat::CodeFrame).size(), 12000);
        QCOMPARE(framesOfKind(b.document->rootFrame(), MarkdownFormat::QuoteFrame).size(), 12000);
        QVERIFY2(elapsed < 60000, qPrintable(QString::number(elapsed)));
        QVERIFY(b.document->rootFrame()->childFrames().size() < 1000);
        // Qt lays a document out in steps that stop only between top-level frames, and each step
        // first marks every frame after it: the top level holds a few growing groups.
        QVERIFY(b.document->rootFrame()->childFrames().size() < 40);
        // 11999 is the number of the last round, so finding it shows that the build reached the
        // end of the input.
        QVERIFY(b.document->find("let x = 11999").isNull() == false);
    }

    void groupsOfFramesLeaveNoMark()
    {
        // Enough code blocks for several invisible sections and chapters: where one group ends and
        // the next begins, the blocks stand exactly as far apart as anywhere else.
        QString md;
        for (int i = 0; i < 200; ++i)
            md += QStringLiteral("```\nlet x = %1\n```\n\n").arg(i);
        const Built b = build(md);
        // Frame rectangles mean something only after a layout, and a fixed width makes the result
        // independent of any window.
        b.document->setTextWidth(600);
        QAbstractTextDocumentLayout *layout = b.document->documentLayout();
        const QList<QTextFrame *> code = framesOfKind(b.document->rootFrame(), MarkdownFormat::CodeFrame);
        QCOMPARE(code.size(), 200);
        // The distance between the tops of the first two blocks serves as the measure for all
        // others. Every block holds one line, so equal spacing means equal steps.
        const qreal step = layout->frameBoundingRect(code[1]).top() - layout->frameBoundingRect(code[0]).top();
        QVERIFY(step > 0);
        for (int i = 1; i < code.size(); ++i) {
            // The frames may have different parents, so this relies on the rectangles being in
            // document coordinates. An extra margin at a group's border would appear as one larger
            // gap.
            const qreal gap = layout->frameBoundingRect(code[i]).top() - layout->frameBoundingRect(code[i - 1]).top();
            QVERIFY2(qAbs(gap - step) < 0.5, qPrintable(QStringLiteral("block %1: %2 against %3").arg(i).arg(gap).arg(step)));
        }
    }

    void codeBlockHighlighted_data()
    {
        // The scheme travels as an int, a type the test table handles without registration, and is
        // cast back to ColorScheme in the test.
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(ColorScheme::light);
        QTest::newRow("dark") << int(ColorScheme::dark);
    }
    void codeBlockHighlighted()
    {
        QFETCH(int, scheme);
        const Built b = build("```swift\nlet x = 42 // c\n\"s\"\n```\n\nafter", ColorScheme(scheme));
        QTextDocument &doc = *b.document;
        // The expected colours come from the theme of the same scheme, so the test checks which
        // token gets which colour without repeating colour values.
        const CodeColorTheme theme = CodeColorTheme::forScheme(ColorScheme(scheme));
        const QList<QTextFrame *> code = framesOfKind(doc.rootFrame(), MarkdownFormat::CodeFrame);
        QCOMPARE(code.size(), 1);
        QCOMPARE(code[0]->frameFormat().background().color(), b.style.palette.codeBlockBackground);

        const QTextBlock first = blockOf(doc, "let x");
        QCOMPARE(first.blockFormat().stringProperty(QTextFormat::BlockCodeLanguage), QStringLiteral("swift"));
        QCOMPARE(first.text(), QStringLiteral("let x = 42 // c"));
        QCOMPARE(formatOf(doc, "let").foreground().color(), theme.tokenColors.value(TokenKind::keyword));
        QCOMPARE(formatOf(doc, "42").foreground().color(), theme.tokenColors.value(TokenKind::number));
        QCOMPARE(formatOf(doc, "// c").foreground().color(), theme.tokenColors.value(TokenKind::comment));
        QCOMPARE(formatOf(doc, "\"s\"").foreground().color(), theme.tokenColors.value(TokenKind::string));
        QCOMPARE(formatOf(doc, "x =").foreground().color(), theme.plainTextColor);
        QVERIFY(formatOf(doc, "let").fontFixedPitch());
        // Whitespace takes the code block's own colour.
        QTextCursor space(first);
        // In "let x" the space has offset 3, so the cursor goes to offset 4, just behind it.
        space.setPosition(first.position() + 4);
        QCOMPARE(space.charFormat().foreground().color(), b.style.palette.text);
        // Except between two runs of one colour, which it joins into one fragment.
        QStringList fragments;
        for (auto it = first.begin(); !it.atEnd(); ++it)
            fragments << it.fragment().text();
        // The match is for a whole list entry: "x", the space and "=" must form one fragment,
        // without the spaces at either side, which have another colour.
        QVERIFY2(fragments.contains(QStringLiteral("x =")), qPrintable(fragments.join(u'|')));
        // The trailing newline of the fence is not an extra line; text after the block is outside it.
        QCOMPARE(blockOf(doc, "\"s\"").next().text(), QStringLiteral("after"));
        QVERIFY(!code[0]->firstPosition() || blockOf(doc, "after").position() > code[0]->lastPosition());
    }

    void table()
    {
        const Built b = build("| Left | Mid | Right |\n|:--|:-:|--:|\n| 1 | **2** | 3 |\n| short |\n| a | b | c | extra |\n");
        QTextDocument &doc = *b.document;
        // currentTable() is null when the word is missing or stands outside a table, and the next
        // check stops the test in either case.
        QTextTable *table = doc.find("Left").currentTable();
        QVERIFY(table);
        // The header and three body rows give 4 rows, while the header fixes the width at 3
        // columns: the short row is filled up with empty cells and the fourth cell of the last row
        // is dropped.
        QCOMPARE(table->rows(), 4);
        QCOMPARE(table->columns(), 3);
        const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // Every cell is visited, including the two added to the short row, so filler cells must
        // follow their column's alignment too.
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col)
                QCOMPARE(table->cellAt(row, col).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                         expected[col]);
        }
        // Selects from the first to the last position of a cell, so stray text or a second
        // paragraph in the cell would show in the result.
        const auto text = [&](int row, int col) {
            QTextCursor c = table->cellAt(row, col).firstCursorPosition();
            c.setPosition(table->cellAt(row, col).lastPosition(), QTextCursor::KeepAnchor);
            return c.selectedText();
        };
        QCOMPARE(text(0, 0), QStringLiteral("Left"));
        QCOMPARE(text(1, 1), QStringLiteral("2"));
        QCOMPARE(text(2, 0), QStringLiteral("short"));
        QCOMPARE(text(2, 1), QString());
        QCOMPARE(text(3, 2), QStringLiteral("c"));
        QVERIFY(!doc.toPlainText().contains("extra"));
        QCOMPARE(formatOf(doc, "Left").fontWeight(), int(QFont::DemiBold));
        // Strong text keeps its own weight of ExtraBold in a cell, against DemiBold for the header
        // and Normal for other body cells.
        QCOMPARE(formatOf(doc, "2").fontWeight(), int(QFont::ExtraBold));
        QCOMPARE(formatOf(doc, "short").fontWeight(), int(QFont::Normal));
        QCOMPARE(table->format().borderBrush().color(), b.style.palette.tableBorder);
    }

    // What each cell holds keeps its own look; header cells are shaded and semibold, and even an
    // empty cell has a line of body text's height.
    void tableCellFormats_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("code");
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("alignment");
        // Row 0 is the header and alignment follows the column, so the last value repeats as left,
        // centre, right. Header emphasis and code keep the DemiBold weight and add their own
        // property to it.
        QTest::newRow("header emphasis") << 0 << 0 << "Name" << int(QFont::DemiBold) << true << false << QString() << int(Qt::AlignLeft);
        QTest::newRow("header code") << 0 << 1 << "Code" << int(QFont::DemiBold) << false << true << QString() << int(Qt::AlignHCenter);
        QTest::newRow("header empty") << 0 << 2 << QString() << int(QFont::DemiBold) << false << false << QString() << int(Qt::AlignRight);
        QTest::newRow("plain") << 1 << 0 << "plain" << int(QFont::Normal) << false << false << QString() << int(Qt::AlignLeft);
        QTest::newRow("code") << 1 << 1 << "x = 1" << int(QFont::Normal) << false << true << QString() << int(Qt::AlignHCenter);
        QTest::newRow("link") << 1 << 2 << "site" << int(QFont::Normal) << false << false << "https://a.test/" << int(Qt::AlignRight);
        QTest::newRow("strong") << 2 << 0 << "bold" << int(QFont::ExtraBold) << false << false << QString() << int(Qt::AlignLeft);
        QTest::newRow("italic") << 2 << 1 << "slanted" << int(QFont::Normal) << true << false << QString() << int(Qt::AlignHCenter);
        QTest::newRow("body empty") << 2 << 2 << QString() << int(QFont::Normal) << false << false << QString() << int(Qt::AlignRight);
    }
    void tableCellFormats()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(bool, code);
        QFETCH(QString, href);
        QFETCH(int, alignment);
        const Built b = build("| *Name* | `Code` | |\n|:--|:-:|--:|\n| plain | `x = 1` | [site](https://a.test/) |\n"
                              "| **bold** | _slanted_ | |\n");
        QTextDocument &doc = *b.document;
        QTextTable *table = doc.find("plain").currentTable();
        QVERIFY(table);
        const QTextTableCell cell = table->cellAt(row, column);
        const QTextBlock first = cell.firstCursorPosition().block();
        QCOMPARE(int(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask), alignment);
        const QBrush shade = cell.format().background();
        // Compares two truth values, so header cells must have the shade and body cells must lack
        // it. The style is tested as well because a brush that paints nothing still reports a
        // colour.
        QCOMPARE(shade.style() != Qt::NoBrush && shade.color() == b.style.palette.tableHeaderBackground, row == 0);
        // The cell's first block characters give an empty cell its height.
        QCOMPARE(pixelSize(first.charFormat()), 15);
        QCOMPARE(first.charFormat().fontFamilies().toStringList(), b.style.bodyFamilies);
        QCOMPARE(first.charFormat().fontWeight(), row == 0 ? int(QFont::DemiBold) : int(QFont::Normal));
        if (text.isEmpty()) {
            // A block's length includes its closing separator, so 1 means that the cell has no
            // characters.
            QCOMPARE(first.length(), 1);
            // An empty string gives formatOf() nothing to find, so the checks on characters stop
            // here.
            return;
        }
        QCOMPARE(first.text(), text);
        const QTextCharFormat chars = formatOf(doc, text);
        QCOMPARE(chars.fontWeight(), weight);
        QCOMPARE(chars.fontItalic(), italic);
        QCOMPARE(chars.fontFixedPitch(), code);
        // Tested in both directions: code must have the inline background and other text must not.
        QCOMPARE(chars.background().color() == b.style.palette.inlineCodeBackground, code);
        QCOMPARE(chars.anchorHref(), href);
        QCOMPARE(chars.foreground().color(), href.isEmpty() ? b.style.palette.text : b.style.palette.link);
    }

    // A list item's first block takes the paragraph, heading or picture that opens the item and
    // stays in its list with its marker.
    void listItemFirstBlock_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("headingLevel");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("imageBlock");
        QTest::addColumn<bool>("marker");
        QTest::newRow("paragraph") << "- plain\n- next\n" << "plain" << 0 << 15 << false << false;
        QTest::newRow("heading") << "- # Big\n- next\n" << "Big" << 1 << 38 << false << false;
        // A picture takes up one object character, so that character is what the test searches
        // for. Plain bullets have no marker object, which is why the last column is false here and
        // true for numbers and tasks.
        QTest::newRow("picture") << "- ![p](p.png)\n- next\n" << QString(QChar::ObjectReplacementCharacter) << 0 << 15 << true << false;
        QTest::newRow("ordered") << "1. step\n2. next\n" << "step" << 0 << 15 << false << true;
        QTest::newRow("ordered heading") << "1. ## Part\n2. next\n" << "Part" << 2 << 23 << false << true;
        QTest::newRow("task") << "- [ ] todo\n- [x] next\n" << "todo" << 0 << 15 << false << true;
    }
    void listItemFirstBlock()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        QFETCH(int, headingLevel);
        QFETCH(int, pixelSize);
        QFETCH(bool, imageBlock);
        QFETCH(bool, marker);
        const Built b = build(markdown);
        const QTextBlock block = blockOf(*b.document, text);
        QVERIFY(block.isValid());
        QVERIFY(block.textList());
        // "next" is the item after the one under test. Sharing its list shows that an opening
        // heading or picture did not push the first item out.
        QCOMPARE(block.textList(), blockOf(*b.document, "next").textList());
        QCOMPARE(block.blockFormat().headingLevel(), headingLevel);
        QCOMPARE(block.blockFormat().boolProperty(MarkdownFormat::ImageBlock), imageBlock);
        QCOMPARE(block.blockFormat().textIndent() < 0, marker);
        // The picture is itself an object, so it is subtracted before markers are counted: the
        // picture row has 1 - 1 = 0, the ordered row 1 - 0 = 1.
        QCOMPARE(int(objectsIn(block).size()) - (imageBlock ? 1 : 0), marker ? 1 : 0);
        // The local variable pixelSize hides the helper of that name, so the call needs the
        // leading `::`. The block's own character format and the text's format must agree on the
        // size.
        QCOMPARE(::pixelSize(block.charFormat()), pixelSize);
        QCOMPARE(::pixelSize(formatOf(*b.document, text)), pixelSize);
    }

    void autolinks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("href");
        QTest::newRow("www") << "see www.example.com now" << "www.example.com" << "http://www.example.com";
        QTest::newRow("https") << "go https://a.test/x?y=1 now" << "https://a.test/x?y=1" << "https://a.test/x?y=1";
        QTest::newRow("angle") << "<https://b.test/p>" << "https://b.test/p" << "https://b.test/p";
        QTest::newRow("email") << "mail me@example.com" << "me@example.com" << "mailto:me@example.com";
    }
    void autolinks()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        QFETCH(QString, href);
        const Built b = build(markdown);
        const QTextCharFormat link = formatOf(*b.document, text);
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), href);
        QCOMPARE(link.foreground().color(), b.style.palette.link);
    }

    void images()
    {
        const Built b = build("![A *cat*](https://img.test/cat.png \"t\")\n\nText ![icon](relative/icon.png) inline.\n");
        QTextDocument &doc = *b.document;
        // The list is in document order and holds the addresses as written; the relative one is
        // neither resolved nor left out.
        QCOMPARE(b.images, (QStringList{"https://img.test/cat.png", "relative/icon.png"}));
        // With more than one block the picture is looked up by its object character, and the first
        // hit is the cat. Otherwise the only block is taken directly.
        const QTextBlock block = doc.begin().next().isValid() ? blockOf(doc, QString(QChar::ObjectReplacementCharacter)) : doc.begin();
        const QList<QTextCharFormat> first = objectsIn(block);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].objectType(), int(MarkdownFormat::ImageObject));
        QCOMPARE(first[0].stringProperty(MarkdownFormat::ImageUrl), QStringLiteral("https://img.test/cat.png"));
        // The alternative text is flattened: the emphasis in "A *cat*" leaves only its words.
        QCOMPARE(first[0].stringProperty(MarkdownFormat::ImageAlt), QStringLiteral("A cat"));
        // A picture alone in its paragraph marks the block and gets the 24-pixel margins. The one
        // between words, checked below, leaves its paragraph unmarked.
        QVERIFY(block.blockFormat().boolProperty(MarkdownFormat::ImageBlock));
        QCOMPARE(block.blockFormat().topMargin(), 24.0);
        QCOMPARE(block.blockFormat().bottomMargin(), 24.0);

        const QTextBlock inlineBlock = blockOf(doc, "Text");
        QVERIFY(!inlineBlock.blockFormat().boolProperty(MarkdownFormat::ImageBlock));
        QCOMPARE(objectsIn(inlineBlock).value(0).stringProperty(MarkdownFormat::ImageUrl), QStringLiteral("relative/icon.png"));
        // A picture inside a link keeps the link.
        const Built linked = build("[![x](https://img.test/a.png)](https://site.test/)");
        QCOMPARE(objectsIn(linked.document->begin()).value(0).anchorHref(), QStringLiteral("https://site.test/"));
    }

    void rawHtmlIsInert_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("script block") << "<script>alert(1)</script>\n\nafter" << "after";
        // Inline tags vanish but the words between them stay. The img tag leaves nothing behind,
        // so the spaces on both sides of it meet and the expected text has two in a row.
        QTest::newRow("inline tags") << "text <b>bold</b> <img src=x onerror=alert(1)> end" << "text bold  end";
        // In a block of HTML the lines between the tags are dropped as well, so "hidden" does not
        // appear. Text resumes after the blank line.
        QTest::newRow("html block") << "<div onclick=\"steal()\">\nhidden\n</div>\n\nshown" << "shown";
        QTest::newRow("iframe") << "<iframe src=\"https://evil.test\"></iframe>" << "";
        QTest::newRow("style") << "<style>body{display:none}</style>\nok" << "ok";
        // Entities are decoded into characters of text after tags have been recognised, so the
        // result looks like a tag but is not treated as one.
        QTest::newRow("entities stay text") << "&lt;script&gt;x&lt;/script&gt;" << "<script>x</script>";
        QTest::newRow("code keeps its text") << "`<script>` and\n\n```\n<b>x</b>\n```" << "<script> and\n<b>x</b>";
    }
    void rawHtmlIsInert()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        const Built b = build(markdown);
        // Qt keeps an empty block around frames; those are not text.
        QStringList lines = b.document->toPlainText().split(u'\n');
        lines.removeAll(QString());
        QCOMPARE(lines.join(u'\n').trimmed(), expected);
        // Nothing was read as HTML: no anchors or pictures appear from tags.
        QVERIFY(b.images.isEmpty());
        for (QTextBlock block = b.document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QVERIFY(!it.fragment().charFormat().isAnchor());
                QVERIFY(!it.fragment().charFormat().isImageFormat());
            }
        }
    }

    void textPassesThrough()
    {
        const Built b = build("图秀 🚀 — “quotes” & <3\n\n");
        // The bare ampersand and "<3" start neither an entity nor a tag, so both must come through
        // as typed.
        QCOMPARE(b.document->toPlainText().trimmed(), QStringLiteral("图秀 🚀 — “quotes” & <3"));
        const Built empty = build("");
        QVERIFY(empty.document->toPlainText().trimmed().isEmpty());
        // Invalid UTF-8 is replaced, not trusted.
        QTextDocument doc;
        // This call passes raw bytes instead of a QString. The space after \xfe also ends the hex
        // escape, which would otherwise take in the "b".
        MarkdownDocumentBuilder(MarkdownStyle::make(ThemeOption::gitHub(), ColorScheme::light, QGuiApplication::font()))
            .build(&doc, QByteArrayView("a\xff\xfe b"));
        // Only the two ends are checked, so the test does not fix how many replacement characters
        // stand between them.
        QVERIFY(doc.toPlainText().startsWith("a"));
        QVERIFY(doc.toPlainText().endsWith("b"));
    }

    void rebuildReplacesContent()
    {
        // One const builder serves both calls, so a build must not depend on anything left over
        // from the one before.
        const MarkdownDocumentBuilder builder(MarkdownStyle::make(ThemeOption::gitHub(), ColorScheme::light, QGuiApplication::font()));
        QTextDocument doc;
        builder.build(&doc, QStringLiteral("# First\n\n- a\n"));
        builder.build(&doc, QStringLiteral("Second"));
        QCOMPARE(doc.toPlainText().trimmed(), QStringLiteral("Second"));
        // The first build ended in a list item. Clearing the text alone could leave the remaining
        // block in that list, so membership is checked separately.
        QVERIFY(!doc.begin().textList());
    }

    void themeOptionEquality()
    {
        ThemeOption a = ThemeOption::gitHub();
        // Same name, different theme: the options still compare equal, so identity rests on the
        // name alone.
        ThemeOption b{QStringLiteral("Github"), MarkdownTheme{}};
        b.theme.baseFontSize = 30;
        b.theme.lightTextColor = Qt::red;
        QVERIFY(a == b);
        // Equal values must have equal hashes, or the set below could keep both.
        QCOMPARE(qHash(a), qHash(b));
        QSet<ThemeOption> set{a, b};
        QCOMPARE(set.size(), 1);
        // The reverse case: the theme is the same and only the name differs, which is enough to
        // make the options unequal.
        ThemeOption c = a;
        c.name = QStringLiteral("Other");
        QVERIFY(!(a == c));
        QCOMPARE(a.name, QStringLiteral("Github"));
        // The base size of 15 is also the number from which the heading sizes checked in
        // headingsAndBody() derive.
        QCOMPARE(a.theme.baseFontSize, 15.0);
    }
};

// Creates the application object before any test runs; build() needs it for the default font.
QTEST_MAIN(tst_MarkdownDocument)
#include "tst_MarkdownDocument.moc"
