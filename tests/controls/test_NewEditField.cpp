#include "Gesture.h"
#include "controls/NewEditField.h"
#include "controls/StyledTextHtml.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using TextRun = StyledTextHtml::Run;

namespace {

const QString kHead = QStringLiteral("<html>\n<head>\n</head>\n<body>\n"
                                     "<p style=\"font-family: Courier\">");
const QString kTail = QStringLiteral("</body>\n</html>\n");
const QString kScript = QStringLiteral("<script>window.print(); window.onafterprint = "
                                       "function() {window.close();};</script>\n");

QString font(const QString &colour, const QString &inner)
{
    return QStringLiteral("<font color=\"") + colour + QStringLiteral("\">") + inner +
           QStringLiteral("</font>\n");
}

} // namespace

TEST(NewEditFieldHtml, Documents)
{
    TextRun black{QStringLiteral("a<b & 'c'"), QColor(0, 0, 0), false, false, false};
    TextRun styled{QStringLiteral("x"), QColor(0x12, 0xAB, 0xEF), true, true, true};
    TextRun bold{QStringLiteral("y"), QColor(255, 0, 0), true, false, false};
    TextRun faint{QString(), QColor(255, 0, 0, 127), false, false, false};
    const struct
    {
        const char *name;
        QList<TextRun> runs;
        bool script;
        QString body;
    } cases[] = {
        {"no runs", {}, false, QString()},
        {"no runs, printing", {}, true, kScript},
        {"escaped run", {black}, false, font("#000000", "a&lt;b &amp; &apos;c&apos;")},
        {"flags nest underline, italic, bold",
         {styled, bold},
         false,
         font("#12ABEF", "<u><i><b>x</b></i></u>") + font("#FF0000", "<b>y</b>")},
        {"translucent colour keeps its long form; empty runs still close",
         {faint, black},
         true,
         font("&h80FF0000", "") + font("#000000", "a&lt;b &amp; &apos;c&apos;") + kScript},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StyledTextHtml::build(QStringLiteral("Courier"), c.runs, c.script),
                  kHead + c.body + kTail)
            << c.name;
    }
}

TEST(NewEditFieldHtml, TextEscapes)
{
    const struct
    {
        const char *text;
        const char *html;
    } cases[] = {
        {"\"q\" > p", "&quot;q&quot; &gt; p"},
        {"a   b", "a&nbsp;&nbsp; b"},
        {"a    b", "a&nbsp;&nbsp;&nbsp;&nbsp;b"},
        {"\t", "&nbsp;&nbsp;&nbsp;&nbsp;"},
        {"a\r\nb", "a<br>\nb"},
        {"a\rb", "a<br>\nb"},
        {"a\nb", "a<br>\nb"},
        {"\n\r", "<br>\n<br>\n"},
        {"&nbsp;", "&amp;nbsp;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StyledTextHtml::escapeText(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.html))
            << c.text;
}

TEST(NewEditField, GetHtmlOfTheViewsRuns)
{
    NewEditField view;
    view.setFont(QFont(QStringLiteral("Courier")));
    QTextCursor cursor(view.document());
    QTextCharFormat plain;
    plain.setForeground(QColor(0, 0, 0));
    QTextCharFormat red = plain;
    red.setForeground(QColor(255, 0, 0));
    red.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("one"), plain);
    cursor.insertText(QStringLiteral("two"), red);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("three"), red);

    const QList<TextRun> runs = view.styleRuns();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("one"));
    EXPECT_EQ(runs[1].text, QStringLiteral("two\nthree"));
    EXPECT_EQ(view.GetHTML(false),
              kHead + font("#000000", "one") + font("#FF0000", "<b>two<br>\nthree</b>") + kTail);
    EXPECT_TRUE(view.GetHTML(true).endsWith(kScript + kTail));
}

TEST(NewEditField, EditCommandsNeverChangeTheView)
{
    NewEditField view;
    view.setPlainText(QStringLiteral("received"));
    view.selectAll();
    int pastes = 0;
    QObject::connect(&view, &NewEditField::PasteText, [&] { ++pastes; });
    showAndWait(&view);
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    EXPECT_TRUE(view.EditPaste_Action());
    EXPECT_TRUE(view.EditCut_Action());
    EXPECT_TRUE(view.EditClear_Action());
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("received"));
    EXPECT_EQ(pastes, 2);
}
