#include "Gui/Shell/TextPrinting.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTimer>

#include "Gui/Shell/LogTextCore.h"
#include "Gui/Shell/LogViewForm.h"
#include "Gui/Shell/LogViewFrame.h"
#include "Gui/Shell/Printing.h"
#include "ShellTest.h"
#include "support/TestSupport.h"

namespace {

using Gui::LayOutText;
using Gui::PrintedLine;
using Gui::TextLayout;
using Gui::TextPrintStyle;

// ---- The layout rule, over a fixed-pitch measure: 6 units a character at the reading size ----

double Columns(QStringView text)
{
    return 6.0 * static_cast<double>(text.size());
}

// The printed pieces of each text line put together again (marks taken off).
QStringList Rejoined(const QStringList &lines, const TextLayout &layout)
{
    QStringList out;
    for (const PrintedLine &p : layout.Lines) {
        if (!p.Continued) {
            EXPECT_EQ(p.Start, 0);
            out.append(QString());
        }
        EXPECT_EQ(p.Line, out.size() - 1) << "every line once, in order";
        out.back() += lines[p.Line].mid(p.Start, p.Length);
    }
    return out;
}

TEST(TextLayout, TextIsSetAtTheReadingSizeShrunkToFitThenWrappedAndMarked)
{
    // An area 480 units wide: 80 characters at the reading size of 10, 133 at the smallest of 6.
    struct Case {
        const char *name;
        int widest;
        double size;
        bool wrapped;
    };
    for (const Case &c : {Case{"narrow", 78, 10, false}, Case{"exactly the width", 80, 10, false},
                          Case{"made smaller", 129, 10.0 * 80 / 129, false},
                          Case{"at the smallest", 133, 10.0 * 80 / 133, false},
                          Case{"wrapped", 300, 6, true}}) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines.append(QString("R%1 ").arg(i, 4, 10, QChar('0')) + QString(i % 7 * 9, 'x'));
        lines.insert(75, QString(c.widest, 'w'));
        lines.insert(10, QString());
        const TextLayout layout = LayOutText(lines, Columns, 12, 480, 600, TextPrintStyle());
        EXPECT_NEAR(layout.PointSize, c.size, 1e-9);
        EXPECT_EQ(Rejoined(lines, layout), lines);
        const double scale = layout.PointSize / 10;
        bool anyContinued = false;
        for (const PrintedLine &p : layout.Lines) {
            anyContinued |= p.Continued;
            const double width = (p.Length + (p.Continued ? Gui::ContinuationMark.size() : 0)) * 6.0 * scale;
            EXPECT_LE(width, 480 + 1e-6) << "line " << p.Line;
        }
        EXPECT_EQ(anyContinued, c.wrapped);
        // 600 / (12 * scale) lines a page.
        EXPECT_EQ(layout.LinesPerPage, static_cast<int>(600 / (12 * scale) + 1e-9));
        EXPECT_EQ(layout.Pages(), (static_cast<int>(layout.Lines.size()) + layout.LinesPerPage - 1) / layout.LinesPerPage);
    }
}

TEST(TextLayout, ALineOfMillionsOfCharactersIsWrappedWhole)
{
    QString line;
    for (int i = 0; line.size() < 3000000; ++i)
        line += QString::number(i) + ' ';
    const QStringList lines{"first", line, "last"};
    for (const bool words : {false, true}) {
        TextPrintStyle style;
        style.WrapAtWords = words;
        const TextLayout layout = LayOutText(lines, Columns, 12, 480, 600, style);
        EXPECT_EQ(Rejoined(lines, layout), lines);
        EXPECT_GT(layout.Lines.size(), 3000000U / 134);
    }
}

TEST(TextLayout, WordWrapBreaksAfterBlanksAtTheReadingSizeWithoutMarks)
{
    TextPrintStyle style;
    style.WrapAtWords = true;
    const QStringList lines{"alpha beta gamma delta epsilon zeta eta theta", "",
                            "short", "abcdefghijklmnopqrstuvwxyz0123456789 tail"};
    // 20 characters a line.
    const TextLayout layout = LayOutText(lines, Columns, 12, 120, 600, style);
    EXPECT_EQ(layout.PointSize, 10);
    QStringList printed;
    for (const PrintedLine &p : layout.Lines)
        printed.append(QString::number(p.Line) + (p.Continued ? "+" : " ") + lines[p.Line].mid(p.Start, p.Length));
    EXPECT_EQ(printed, (QStringList{"0 alpha beta gamma ", "0+delta epsilon zeta ", "0+eta theta", "1 ",
                                    "2 short", "3 abcdefghijklmnopqrst", "3+uvwxyz0123456789 ", "3+tail"}));
}

TEST(TextLayout, TabsGoToTheNextStopOfEightColumns)
{
    EXPECT_EQ(Gui::ExpandTabs("a\tb"), "a       b");
    EXPECT_EQ(Gui::ExpandTabs("\tx\t12345678\ty"), QString(8, ' ') + "x" + QString(7, ' ') + "12345678" + QString(8, ' ') + "y");
    EXPECT_EQ(Gui::ExpandTabs("no tabs"), "no tabs");
}

// ---- Printed to a PDF file and read back ----

struct Word {
    int Page;
    double X0, Y0, X1, Y1;
    QString Text;
};

struct PdfText {
    std::vector<QSizeF> Pages;
    std::vector<Word> Words;
    // The size in points of each text shown, as the PDF sets it: the font size its Tf gives,
    // scaled by the text and transformation matrices in force.
    std::vector<double> TextSizes;
};

// An affine matrix of a PDF content stream, [a b c d e f].
struct PdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This matrix, then `then`.
    PdfMatrix operator*(const PdfMatrix &then) const
    {
        return {a * then.a + b * then.c, a * then.b + b * then.d, c * then.a + d * then.c,
                c * then.b + d * then.d, e * then.a + f * then.c + then.e, e * then.b + f * then.d + then.f};
    }
    double Scale() const { return std::sqrt(std::abs(a * d - b * c)); }
};

// The sizes of the texts shown by content stream `content` (decompressed).
void AddTextSizes(const QByteArray &content, std::vector<double> &sizes)
{
    std::vector<double> operands;
    std::vector<PdfMatrix> saved;
    PdfMatrix ctm, tm;
    double fontSize = 0;
    const auto matrix = [&operands] {
        const std::size_t n = operands.size();
        return n < 6 ? PdfMatrix{}
                     : PdfMatrix{operands[n - 6], operands[n - 5], operands[n - 4],
                                 operands[n - 3], operands[n - 2], operands[n - 1]};
    };
    const auto isSpace = [](char ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f' || ch == '\0'; };
    const auto isDelimiter = [&isSpace](char ch) { return isSpace(ch) || QByteArrayView("()<>[]{}/%").contains(ch); };
    const qsizetype size = content.size();
    for (qsizetype i = 0; i < size;) {
        const char ch = content[i];
        if (isSpace(ch) || ch == '[' || ch == ']' || ch == '{' || ch == '}') {
            ++i;
        } else if (ch == '%') {
            while (i < size && content[i] != '\n' && content[i] != '\r')
                ++i;
        } else if (ch == '(') { // a literal string, its parentheses balanced or escaped
            int depth = 0;
            for (; i < size; ++i) {
                if (content[i] == '\\')
                    ++i;
                else if (content[i] == '(')
                    ++depth;
                else if (content[i] == ')' && --depth == 0)
                    break;
            }
            ++i;
        } else if (ch == '<' || ch == '>') { // a hex string or a dictionary's brackets
            ++i;
            if (ch == '<' && i < size && content[i] != '<') {
                const qsizetype close = content.indexOf('>', i);
                i = close < 0 ? size : close + 1;
            }
            else if (i < size && content[i] == ch)
                ++i;
        } else {
            qsizetype end = i + 1;
            while (end < size && !isDelimiter(content[end]))
                ++end;
            const QByteArray token = content.mid(i, end - i);
            i = end;
            bool number = false;
            const double value = token.toDouble(&number);
            if (number) {
                operands.push_back(value);
                continue;
            }
            if (ch == '/')
                continue; // a name: an operand that is not a number
            if (token == "q") {
                saved.push_back(ctm);
            } else if (token == "Q" && !saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            } else if (token == "cm") {
                ctm = matrix() * ctm;
            } else if (token == "BT") {
                tm = PdfMatrix{};
            } else if (token == "Tm") {
                tm = matrix();
            } else if (token == "Tf" && !operands.empty()) {
                fontSize = operands.back();
            } else if (token == "Tj" || token == "TJ" || token == "'" || token == "\"") {
                sizes.push_back(fontSize * (tm * ctm).Scale());
            }
            operands.clear();
        }
    }
}

// The sizes of the texts shown on the pages of the PDF file `bytes`, in the pages' contents.
std::vector<double> TextSizes(const QByteArray &bytes)
{
    std::vector<double> sizes;
    static const QRegularExpression contents(R"(/Contents\s+(\d+)\s+0\s+R)");
    for (auto it = contents.globalMatch(QString::fromLatin1(bytes)); it.hasNext();) {
        const QByteArray object = it.next().captured(1).toLatin1() + " 0 obj";
        qsizetype at = bytes.indexOf("\n" + object);
        EXPECT_GE(at, 0) << object.toStdString();
        if (at < 0)
            continue;
        const qsizetype stream = bytes.indexOf("stream", at);
        const qsizetype end = bytes.indexOf("endstream", stream);
        const bool deflated = bytes.mid(at, stream - at).contains("/FlateDecode");
        qsizetype start = stream + 6;
        if (bytes[start] == '\r')
            ++start;
        if (bytes[start] == '\n')
            ++start;
        QByteArray data = bytes.mid(start, end - start);
        if (deflated) {
            // qUncompress wants the size ahead of the data: a guess, which it doubles as needed.
            const quint32 guess = static_cast<quint32>(data.size()) * 8 + 1024;
            const char head[4] = {static_cast<char>(guess >> 24), static_cast<char>(guess >> 16),
                                  static_cast<char>(guess >> 8), static_cast<char>(guess)};
            data = qUncompress(QByteArray(head, 4) + data);
            EXPECT_FALSE(data.isEmpty()) << "the contents of " << object.toStdString() << " inflate";
        }
        AddTextSizes(data, sizes);
    }
    return sizes;
}

PdfText ReadPdf(const std::filesystem::path &pdf)
{
    QProcess run;
    run.start("pdftotext", {"-bbox", QString::fromStdString(pdf.string()), "-"});
    EXPECT_TRUE(run.waitForFinished(120000)) << "pdftotext (poppler-utils) reads the PDF";
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    PdfText out;
    static const QRegularExpression item(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            out.Pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        QString text = m.captured(7);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        out.Words.push_back({static_cast<int>(out.Pages.size()) - 1, m.captured(3).toDouble(),
                             m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble(), text});
    }
    QFile file(QString::fromStdString(pdf.string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    out.TextSizes = TextSizes(file.readAll());
    return out;
}

// The one size in which the text is printed.
double OneTextSize(const PdfText &pdf)
{
    EXPECT_FALSE(pdf.TextSizes.empty());
    if (pdf.TextSizes.empty())
        return 0;
    const auto [smallest, largest] = std::minmax_element(pdf.TextSizes.begin(), pdf.TextSizes.end());
    EXPECT_LT(*largest - *smallest, 1e-9) << "one size for every text";
    return *smallest;
}

// How far a size printed may be from the size asked for: half a pixel of the printer, to which
// the font is set.
double SizeTolerance()
{
    return 0.5 * 72.0 / Gui::ApplicationPrinter().resolution();
}

// The printed lines: the words of each page grouped by their baseline, top to bottom, each
// line's words left to right and put together without blanks.
struct PrintedRow {
    int Page;
    double Top;
    QString Text;
};

std::vector<PrintedRow> Rows(const PdfText &pdf)
{
    std::map<std::pair<int, long>, std::vector<const Word *>> byRow;
    for (const Word &w : pdf.Words)
        byRow[{w.Page, std::lround(w.Y1 * 4)}].push_back(&w);
    std::vector<PrintedRow> rows;
    for (auto &[key, words] : byRow) {
        std::sort(words.begin(), words.end(), [](const Word *a, const Word *b) { return a->X0 < b->X0; });
        PrintedRow row{key.first, words.front()->Y0, {}};
        for (const Word *w : words)
            row.Text += w->Text;
        rows.push_back(row);
    }
    return rows;
}

QString WithoutBlanks(QString text)
{
    return text.remove(QRegularExpression("\\s"));
}

// The printer of the application set to print into `pdf` on `size` and `orientation`; as it
// was again afterwards.
class PrintToPdf {
public:
    PrintToPdf(const std::filesystem::path &pdf, QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
        : printer_(Gui::ApplicationPrinter()), layout_(printer_.pageLayout()), file_(printer_.outputFileName())
    {
        printer_.setOutputFileName(QString::fromStdString(pdf.string()));
        printer_.setPageSize(QPageSize(size));
        printer_.setPageOrientation(orientation);
    }
    ~PrintToPdf()
    {
        printer_.setPageLayout(layout_);
        printer_.setOutputFileName(file_);
    }

private:
    QPrinter &printer_;
    QPageLayout layout_;
    QString file_;
};

// A report of `count` lines, each starting with its number, some with tabs and columns.
std::vector<std::string> Report(int count, int wideLine = 0, int wideWidth = 0)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        std::string line = "R" + std::to_string(100000 + i).substr(1) + " BRNG\tP" + std::to_string(i % 97) +
                           "\t" + std::string(static_cast<std::size_t>(i % 11), 'x') + " 123.4567";
        if (i % 25 == 0)
            line.clear();
        if (i == wideLine) {
            line = "W" + std::to_string(i);
            for (int k = 0; static_cast<int>(line.size()) < wideWidth; ++k)
                line += " c" + std::to_string(k % 10);
            line.resize(static_cast<std::size_t>(wideWidth), 'z');
        }
        lines.push_back(line);
    }
    return lines;
}

// The source lines, without blanks (as pdftotext gives words), against the printed rows put
// together: a row starting with the continuation mark continues the line above.
void ExpectEveryLineOnceInOrder(const std::vector<std::string> &source, const std::vector<PrintedRow> &rows,
                                bool &wrapped)
{
    QStringList expected, printed;
    for (const std::string &line : source)
        if (!WithoutBlanks(QString::fromStdString(line)).isEmpty())
            expected.append(WithoutBlanks(QString::fromStdString(line)));
    wrapped = false;
    const QString mark = Gui::ContinuationMark.trimmed().toString();
    for (const PrintedRow &row : rows) {
        if (row.Text.startsWith(mark) && !printed.isEmpty()) {
            printed.back() += row.Text.mid(mark.size());
            wrapped = true;
        } else {
            printed.append(row.Text);
        }
    }
    ASSERT_EQ(printed.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ(printed[i], expected[i]) << "printed line " << i;
}

TEST(PrintedText, ViewerPrintsEveryLineLegiblyInsideATenthOfThePage)
{
    GuiTest::EnsureApplication();
    struct Case {
        const char *name;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        int wideWidth;   // a line this wide in the report (0: none)
        bool shrunk, wrapped;
    };
    for (const Case &c : {Case{"A4 portrait", QPageSize::A4, QPageLayout::Portrait, 0, false, false},
                          Case{"Letter landscape", QPageSize::Letter, QPageLayout::Landscape, 0, false, false},
                          Case{"A4 portrait, 129 columns", QPageSize::A4, QPageLayout::Portrait, 129, true, false},
                          Case{"Letter landscape, 129 columns", QPageSize::Letter, QPageLayout::Landscape, 129, true, false},
                          Case{"A4 portrait, 400 columns", QPageSize::A4, QPageLayout::Portrait, 400, true, true}}) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const std::filesystem::path pdf = dir / "report.pdf";
        const std::vector<std::string> report = Report(400, 130, c.wideWidth);
        {
            PrintToPdf target(pdf, c.size, c.orientation);
            TLogView view(nullptr);
            view.AddLines(report);
            view.show();
            view.PopupMenuPrint->trigger();
        }
        const PdfText text = ReadPdf(pdf);
        ASSERT_FALSE(text.Pages.empty());
        const std::vector<PrintedRow> rows = Rows(text);
        bool wrapped = false;
        ExpectEveryLineOnceInOrder(report, rows, wrapped);
        EXPECT_EQ(wrapped, c.wrapped);

        // The margins: a tenth of the page width and height, the text at its left and top edges.
        const QSizeF page = text.Pages.front();
        double left = 1e9, right = 0, top = 1e9, bottom = 0;
        for (const Word &w : text.Words) {
            left = std::min(left, w.X0);
            right = std::max(right, w.X1);
            top = std::min(top, w.Y0);
            bottom = std::max(bottom, w.Y1);
        }
        EXPECT_NEAR(left, page.width() * 0.1, 1.0);
        EXPECT_LE(right, page.width() * 0.9 + 0.5);
        EXPECT_NEAR(top, page.height() * 0.1, 3.0);
        EXPECT_LE(bottom, page.height() * 0.9 + 0.5);
        // One size for the whole text, the size the PDF sets (the height of the words' boxes is
        // the family's line box): the reading size; else smaller, the widest line filling the
        // width, down to the smallest size, below which lines are wrapped.
        const double size = OneTextSize(text);
        const TextPrintStyle style;
        if (c.wrapped) {
            EXPECT_NEAR(size, style.SmallestSize, SizeTolerance());
        } else if (c.shrunk) {
            EXPECT_GT(size, style.SmallestSize);
            EXPECT_LT(size, style.ReadingSize - 1);
            // No column more would fit: the widest line reaches within one of the right margin.
            EXPECT_GT(right, page.width() * 0.9 - (right - left) / c.wideWidth);
        } else {
            EXPECT_NEAR(size, style.ReadingSize, SizeTolerance());
            // A page's share of lines: as many as the area holds at the distance the lines are
            // printed apart, which is at least the size. Each row tells its line's number
            // (blank lines print no row).
            std::vector<std::pair<int, double>> numbered; // line number, top, on the first page
            for (const PrintedRow &r : rows)
                if (r.Page == 0 && r.Text.startsWith('R'))
                    numbered.emplace_back(r.Text.mid(1, 5).toInt(), r.Top);
            ASSERT_GE(numbered.size(), 2U);
            const double pitch = (numbered.back().second - numbered.front().second) /
                                 (numbered.back().first - numbered.front().first);
            EXPECT_GE(pitch, size);
            EXPECT_NEAR(numbered.back().first, std::floor(page.height() * 0.8 / pitch), 1.0);
        }
        // Columns line up: the second word of every numbered row starts at one place.
        std::vector<double> second;
        for (std::size_t i = 0; i + 1 < text.Words.size(); ++i)
            if (text.Words[i].Text.startsWith('R') && text.Words[i + 1].Text == "BRNG")
                second.push_back(text.Words[i + 1].X0);
        ASSERT_FALSE(second.empty());
        EXPECT_NEAR(*std::min_element(second.begin(), second.end()), *std::max_element(second.begin(), second.end()), 0.05);
    }
}

TEST(PrintedText, FramePrintsWrappedAtWordsInThePrintersPageArea)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    const std::filesystem::path pdf = dir / "news.pdf";
    QString paragraph;
    for (int i = 1; i <= 400; ++i)
        paragraph += QString("word%1 ").arg(i);
    QRectF area;
    {
        PrintToPdf target(pdf, QPageSize::A4, QPageLayout::Portrait);
        area = Gui::ApplicationPrinter().pageLayout().paintRectPoints();
        QWidget window;
        QWidget panel(&window);
        TLogViewFrame frame(&window, &panel, "", "");
        frame.SetWordWrap(true);
        frame.AddLine("What is new");
        frame.AddLine(paragraph.trimmed().toStdString());
        // The heading in bold, as a rich text shows it.
        QTextCursor heading(frame.Log->document());
        heading.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        heading.mergeCharFormat(bold);
        window.show();
        frame.PopupMenuPrint->trigger();
    }
    const PdfText text = ReadPdf(pdf);
    // Every word, in order, none cut.
    QStringList words;
    double left = 1e9, right = 0;
    for (const Word &w : text.Words) {
        words.append(w.Text);
        left = std::min(left, w.X0);
        right = std::max(right, w.X1);
    }
    EXPECT_EQ(words, ("What is new " + paragraph).trimmed().split(' '));
    QProcess fonts;
    fonts.start("pdffonts", {QString::fromStdString(pdf.string())});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QStringList faces = QString::fromUtf8(fonts.readAllStandardOutput()).split('\n').mid(2);
    EXPECT_EQ(faces.filter(QRegularExpression("^\\S*Bold")).size(), 1) << faces.join('\n').toStdString();
    EXPECT_GE(faces.filter(QRegularExpression("^\\S+ ")).size(), 2) << "the heading bold, the rest plain";
    EXPECT_GT(Rows(text).size(), 10U) << "the paragraph wraps";
    EXPECT_NEAR(left, area.left(), 1.0);
    EXPECT_LE(right, area.right() + 0.5);
    EXPECT_NEAR(OneTextSize(text), TextPrintStyle().ReadingSize, SizeTolerance()) << "wrapped, not made smaller";
}

TEST(PrintedText, ALargePrintShowsItsPagesAndTakesNoInputMeanwhile)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    const std::filesystem::path pdf = dir / "log.pdf";
    PrintToPdf target(pdf, QPageSize::A4, QPageLayout::Portrait);

    QPushButton other("Data");
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&clicks] { ++clicks; });
    other.show();
    TLogView view(nullptr);
    view.AddLines(Report(3000));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    // Looks at the screen each time the print lets events through.
    QStringList seen;
    bool busyCursor = true, clicked = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *panel = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        if (seen.isEmpty() || seen.back() != panel->labelText())
            seen.append(panel->labelText());
        busyCursor &= QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        if (!clicked) {
            // As the window system hands it over.
            QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
            clicked = true;
        }
    });
    // Cancel on the panel stops a print; the next one prints whole.
    bool cancel = true, cancelled = false;
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        auto *panel = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (cancel && panel && panel->labelText().startsWith("Printing page 3 ")) {
            panel->cancel();
            cancelled = true;
        }
    });
    stop.start(0);
    view.PopupMenuPrint->trigger();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing more is asked";
    cancel = false;

    look.start(0);
    view.PopupMenuPrint->trigger();
    look.stop();
    QApplication::processEvents();

    ASSERT_FALSE(seen.isEmpty()) << "a panel shows the print";
    const QRegularExpressionMatch last = QRegularExpression("^Printing page (\\d+) of (\\d+)$").match(seen.back());
    ASSERT_TRUE(last.hasMatch()) << seen.back().toStdString();
    const int pages = last.captured(2).toInt();
    EXPECT_GT(pages, 20);
    EXPECT_EQ(last.captured(1).toInt(), pages);
    EXPECT_TRUE(seen.contains(QString("Printing page 1 of %1").arg(pages)));
    EXPECT_GE(seen.size(), pages / 2) << "the panel follows the pages";
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(clicks, 0) << "a click made during the print does nothing, then or later";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ReadPdf(pdf).Pages.size(), static_cast<std::size_t>(pages));
}

} // namespace
