/*
 * Checks a code highlighter at two levels: the token stream it sends to a sink, and the coloured
 * text built from it. The tokenizer tests run source through walk(), which records each sink call,
 * and then compare either the token kinds or the rejoined text. The other tests go through
 * MarkdownCodeHighlighter or its builder and check colours, the ignored language argument and the
 * running time. One rule runs through both levels: the output text, put back together, equals the
 * input.
 */
#include "markdown/MarkdownCodeHighlighter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

namespace {

struct Recorded
{
    QString text;
    QString kind; // a token kind, "plain" or "space"
    friend bool operator==(const Recorded &, const Recorded &) = default;
};

// The switch has no default, so a compiler with switch warnings can point out a newly added kind.
// A kind without a case would get an empty name and fail its row with a bare "text:".
QString nameOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::keyword: return QStringLiteral("keyword");
    case TokenKind::string: return QStringLiteral("string");
    case TokenKind::type: return QStringLiteral("type");
    case TokenKind::call: return QStringLiteral("call");
    case TokenKind::number: return QStringLiteral("number");
    case TokenKind::comment: return QStringLiteral("comment");
    case TokenKind::property: return QStringLiteral("property");
    case TokenKind::dotAccess: return QStringLiteral("dotAccess");
    case TokenKind::preprocessing: return QStringLiteral("preprocessing");
    case TokenKind::custom: return QStringLiteral("custom");
    }
    return {};
}

// Keeps one item per sink call, in call order, without merging neighbours, so the tests see
// exactly where the tokenizer cuts its runs. The views are copied into strings, which keeps the
// items valid after the source text is gone.
struct Recorder : CodeTokenSink
{
    QList<Recorded> items;
    void addToken(QStringView text, TokenKind kind) override { items.append({text.toString(), nameOf(kind)}); }
    void addPlainText(QStringView text) override { items.append({text.toString(), QStringLiteral("plain")}); }
    void addWhitespace(QStringView text) override { items.append({text.toString(), QStringLiteral("space")}); }

    // The kinds of everything but whitespace, "text:kind" each.
    QStringList tokens() const
    {
        QStringList out;
        for (const Recorded &r : items) {
            if (r.kind != u"space")
                out << r.text + u':' + r.kind;
        }
        return out;
    }
};

Recorder walk(const QString &code)
{
    Recorder recorder;
    SyntaxHighlighter::tokenize(code, recorder);
    return recorder;
}

} // namespace

class tst_CodeHighlighter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokenKinds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        // foo is a call because "(" follows it, while x stays plain. The comment token includes
        // its slashes.
        QTest::newRow("call, number, comment")
            << "let x = foo(1) // c"
            << QStringList{"let:keyword", "x:plain", "=:plain", "foo:call", "(:plain", "1:number", "):plain", "// c:comment"};
        // "::plain" is the text ":" followed by the separator and the kind. The escaped quotes do
        // not end the string, so the whole literal is one token with its backslashes kept.
        QTest::newRow("type and string")
            << "var name: String = \"a \\\"q\\\" b\""
            << QStringList{"var:keyword", "name:plain", "::plain", "String:type", "=:plain", "\"a \\\"q\\\" b\":string"};
        // A name after a dot is a property, unless "(" follows, as with rounded, which makes it a
        // call. view has no dot before it and stays plain. Adjacent punctuation arrives as one
        // run, hence "()".
        QTest::newRow("property and method call")
            << "view.frame.size.width.rounded()"
            << QStringList{"view:plain", ".:plain", "frame:property", ".:plain", "size:property", ".:plain",
                           "width:property", ".:plain", "rounded:call", "():plain"};
        // Here the dot follows a space or an opening parenthesis instead of a value, so the name
        // is a dotAccess and not a property. The dot itself stays plain and joins the punctuation
        // before it, giving "(.".
        QTest::newRow("dot access without a value")
            << "x = .red; f(.blue)"
            << QStringList{"x:plain", "=:plain", ".:plain", "red:dotAccess", ";:plain", "f:call", "(.:plain",
                           "blue:dotAccess", "):plain"};
        // The "#" and "@" belong to their tokens. "()" and "{}" are separate runs because the
        // space between them breaks the punctuation.
        QTest::newRow("preprocessor and attribute")
            << "#if DEBUG\n@objc func f() {}\n#endif"
            << QStringList{"#if:preprocessing", "DEBUG:type", "@objc:keyword", "func:keyword", "f:call", "():plain",
                           "{}:plain", "#endif:preprocessing"};
        // Prefix, digit separators, fraction, signed exponent and suffix all stay inside one
        // token; splitting 1e-9 at the minus would give three.
        QTest::newRow("numbers")
            << "0x1F 1_000 3.25 1e-9 2.5e3f 10u"
            << QStringList{"0x1F:number", "1_000:number", "3.25:number", "1e-9:number", "2.5e3f:number", "10u:number"};
        QTest::newRow("digits inside a name are not numbers")
            << "v2 = x1"
            << QStringList{"v2:plain", "=:plain", "x1:plain"};
        QTest::newRow("block comment, nested")
            << "a /* x /* y */ z */ b"
            << QStringList{"a:plain", "/* x /* y */ z */:comment", "b:plain"};
        // Neither a newline nor a single quote mark ends a triple-quoted string; only three quotes
        // in a row do.
        QTest::newRow("multi-line string")
            << "s = \"\"\"\nline \" one\n\"\"\" + t"
            << QStringList{"s:plain", "=:plain", "\"\"\"\nline \" one\n\"\"\":string", "+:plain", "t:plain"};
        // The apostrophe in "it's" finds no partner before the line ends, so it becomes a plain
        // run of its own and the names around it are read as usual.
        QTest::newRow("single-quoted only when closed on the line")
            << "c = 'x'; it's"
            << QStringList{"c:plain", "=:plain", "'x':string", ";:plain", "it:plain", "':plain", "s:plain"};
        // The newline is not part of the string token. It is recorded as whitespace, which
        // tokens() leaves out, and b is read normally on the next line.
        QTest::newRow("unterminated string stops at the line end")
            << "a = \"open\nb"
            << QStringList{"a:plain", "=:plain", "\"open:string", "b:plain"};
    }
    void tokenKinds()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        QCOMPARE(walk(code).tokens(), expected);
    }

    void everyCharacterOnceInOrder_data()
    {
        // The rows need no expected column, since the code itself must come back. Several stop in
        // the middle of a construct, such as an open comment, a backslash with nothing after it or
        // a bare "0x", where a scanner could drop the tail or run past the end.
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QString();
        QTest::newRow("only spaces") << QStringLiteral(" \t\n  ");
        QTest::newRow("unterminated comment") << QStringLiteral("a /* never closed\n more");
        QTest::newRow("unterminated triple string") << QStringLiteral("\"\"\"abc\\");
        QTest::newRow("trailing backslash") << QStringLiteral("\"abc\\");
        QTest::newRow("lone punctuation") << QStringLiteral("#@/.'\"");
        QTest::newRow("unicode") << QStringLiteral("let 名字 = \"图秀 🚀\" // 注释 ١٢٣ 𝑥");
        QTest::newRow("odd digits") << QStringLiteral("x = ١٢٣ + 0x + 1e + 1.");
        QTest::newRow("crlf") << QStringLiteral("if a {\r\n  b()\r\n}\r\n");
    }
    void everyCharacterOnceInOrder()
    {
        QFETCH(QString, code);
        const Recorder recorder = walk(code);
        QString joined;
        for (const Recorded &r : recorder.items) {
            // An empty run would not change the joined text, so the comparison below could not
            // notice it.
            QVERIFY2(!r.text.isEmpty(), "no empty runs");
            joined += r.text;
        }
        QCOMPARE(joined, code);

        const MarkdownCodeHighlighter highlighter(CodeColorTheme::light());
        const StyledText styled = highlighter.highlightCode(code);
        // The same rule for the second level: turning tokens into styled runs must not lose or
        // alter text either.
        QCOMPARE(plainTextOf(styled), code);
        QCOMPARE(highlighter.highlightCode(code), styled); // deterministic
        if (code.isEmpty())
            QVERIFY(styled.isEmpty());
    }

    void themeColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QColor>("expected");
        const auto rgb = [](float r, float g, float b) { return QColor::fromRgbF(r, g, b, 1.0f); };
        QTest::newRow("dark keyword") << true << "return" << rgb(0.948f, 0.14f, 0.547f);
        QTest::newRow("dark string") << true << "\"s\"" << rgb(0.988f, 0.273f, 0.317f);
        QTest::newRow("dark type") << true << "Image" << rgb(0.584f, 0.898f, 0.361f);
        QTest::newRow("dark number") << true << "42" << rgb(0.587f, 0.517f, 0.974f);
        QTest::newRow("dark comment") << true << "// x" << rgb(0.424f, 0.475f, 0.529f);
        QTest::newRow("dark preprocessor") << true << "#if" << rgb(0.952f, 0.526f, 0.229f);
        QTest::newRow("dark plain") << true << "value" << rgb(1, 1, 1);
        QTest::newRow("light keyword") << false << "return" << rgb(0.706f, 0.0f, 0.384f);
        QTest::newRow("light string") << false << "\"s\"" << rgb(0.729f, 0.0f, 0.067f);
        // The parenthesis is there only to make run a call; it lands in a later run, which the
        // test does not look at.
        QTest::newRow("light call") << false << "run(" << rgb(0.267f, 0.537f, 0.576f);
        QTest::newRow("light number") << false << "42" << rgb(0.0f, 0.043f, 1.0f);
        QTest::newRow("light comment") << false << "/* x */" << rgb(0.336f, 0.376f, 0.42f);
        QTest::newRow("light preprocessor") << false << "#if" << rgb(0.431f, 0.125f, 0.051f);
        QTest::newRow("light plain") << false << "value" << rgb(0, 0, 0);
    }
    void themeColours()
    {
        QFETCH(bool, dark);
        QFETCH(QString, code);
        QFETCH(QColor, expected);
        const MarkdownCodeHighlighter highlighter(dark ? CodeColorTheme::dark() : CodeColorTheme::light());
        const StyledText styled = highlighter.highlightCode(code);
        QVERIFY(!styled.isEmpty());
        // Only the first run is compared, so each row starts with the token it is about. The check
        // above keeps front() from being called on an empty list.
        QCOMPARE(styled.front().color, std::optional<QColor>(expected));
    }

    void sharedNameColour()
    {
        // Types, calls, properties and dot accesses share one colour per theme.
        for (const CodeColorTheme &theme : {CodeColorTheme::dark(), CodeColorTheme::light()}) {
            const QColor names = theme.tokenColors.value(TokenKind::type);
            QCOMPARE(theme.tokenColors.value(TokenKind::call), names);
            QCOMPARE(theme.tokenColors.value(TokenKind::property), names);
            QCOMPARE(theme.tokenColors.value(TokenKind::dotAccess), names);
            // custom has no colour on purpose of the fallback: builderRuns expects such a token to
            // take the plain colour.
            QVERIFY(!theme.tokenColors.contains(TokenKind::custom));
            QCOMPARE(theme.font.pixelSize(), 16);
        }
    }

    void builderRuns()
    {
        // Neighbouring calls differ in kind, so the four of them give four runs in call order, and
        // the indexes below follow that order.
        TextOutputFormat::Builder builder = TextOutputFormat{CodeColorTheme::dark()}.makeBuilder();
        builder.addToken(u"custom", TokenKind::custom);
        builder.addWhitespace(u" \n");
        builder.addPlainText(u"+");
        builder.addToken(u"let", TokenKind::keyword);
        const StyledText text = builder.build();
        QCOMPARE(text.size(), 4);
        // A kind the theme does not colour is drawn in the plain colour.
        QCOMPARE(text[0].color, std::optional<QColor>(CodeColorTheme::dark().plainTextColor));
        // Whitespace carries no colour of its own.
        QCOMPARE(text[1].color, std::nullopt);
        // Unlike whitespace, plain text does carry a colour, which is white in the dark theme.
        QCOMPARE(text[2].color, std::optional<QColor>(QColor::fromRgbF(1, 1, 1, 1)));
        QCOMPARE(text[3].color, std::optional<QColor>(CodeColorTheme::dark().tokenColors.value(TokenKind::keyword)));
        QCOMPARE(plainTextOf(text), QStringLiteral("custom \n+let"));
    }

    void languageChangesNothing()
    {
        const MarkdownCodeHighlighter highlighter(CodeColorTheme::light());
        // In Python the "#" would start a comment, so a highlighter that switched grammar by
        // language would give a different result for this line.
        const QString code = QStringLiteral("func f() -> Int { return 1 } # not a comment in this grammar");
        const StyledText none = highlighter.highlightCode(code);
        QCOMPARE(highlighter.highlightCode(code, u"python"), none);
        QCOMPARE(highlighter.highlightCode(code, u"swift"), none);
        QCOMPARE(highlighter.highlightCode(code, u"no-such-language"), none);
    }

    void largeInputIsLinear()
    {
        // A big block must not stall the GUI thread: a megabyte in well under a second in a release
        // build; the bound is loose for sanitized builds on a loaded machine.
        QString code;
        // The shift binds tighter than the comparison, so the loop runs until the text has at
        // least 1048576 UTF-16 units, ending less than one snippet above that.
        while (code.size() < 1 << 20)
            code += QStringLiteral("let value = compute(\"text\", 42) // note\n/* a */ x.y.z = .none\n");
        QElapsedTimer timer;
        timer.start();
        const StyledText styled = MarkdownCodeHighlighter(CodeColorTheme::dark()).highlightCode(code);
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        // Comparing lengths is enough to show that nothing was cut off; everyCharacterOnceInOrder
        // compares the contents on small inputs.
        QCOMPARE(plainTextOf(styled).size(), code.size());
    }
};

// The themes carry a font, and Qt needs a GUI application object before fonts are used, so the
// guiless main would not do here.
QTEST_MAIN(tst_CodeHighlighter)
#include "tst_CodeHighlighter.moc"
