/*
 * Lays plain text out on printed pages and paints it. ExpandTabs turns tabs into blanks first.
 * LayOutText then picks one point size, cuts each text line into printed lines with
 * LongestFitting, and works out how many lines fit on a page. PrintText builds a width measure
 * from the printer's font metrics, calls LayOutText, and paints the result page by page. While it
 * paints, it walks the document's blocks in step with the text lines so that bold, italic and
 * underline runs from StyledRuns can be drawn piece by piece. TextPrintArea supplies the area that
 * both steps measure against.
 */
#include "Gui/Shell/TextPrinting.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>

namespace Gui {

int TextLayout::Pages() const
{
    const auto lines = static_cast<int>(Lines.size());
    // Rounds up, and an empty layout still has one page. For example, 25 lines at 10 per page give
    // (25 + 9) / 10 = 3 pages; 0 lines give 1.
    return std::max(1, (lines + LinesPerPage - 1) / LinesPerPage);
}

QString ExpandTabs(const QString &line)
{
    if (!line.contains(u'\t'))
        return line;
    QString out;
    out.reserve(line.size() + PrintTabColumns);
    int column = 0;
    for (const QChar c : line) {
        if (c == u'\t') {
            // The blanks reach the next multiple of PrintTabColumns. For "ab\tc" the tab sits at
            // column 2 and becomes 8 - 2 = 6 blanks, so "c" lands on column 8.
            const int blanks = PrintTabColumns - column % PrintTabColumns;
            out.append(QString(blanks, u' '));
            column += blanks;
        } else {
            out.append(c);
            // The low half of a surrogate pair takes no column, so a pair counts as one column,
            // the same as the fixed-pitch width measure in PrintText counts it.
            if (!c.isLowSurrogate())
                ++column;
        }
    }
    return out;
}

namespace {

// The end of the longest piece of `text` from `start` that `fits`, at least one character
// (a surrogate pair kept whole). Pieces are measured only up to twice the length found, so a line
// of millions of characters costs no more a piece than a short one.
int LongestFitting(const QString &text, int start, const std::function<bool(QStringView)> &fits)
{
    const auto size = static_cast<int>(text.size());
    const auto piece = [&](int end) { return QStringView(text).mid(start, end - start); };
    // The search starts with one character already taken, or two when they form a surrogate pair,
    // so the result is always past `start` whenever `start < size`.
    int lo = std::min(size, start + 1), hi = size;
    if (lo < size && text[lo].isLowSurrogate())
        ++lo;
    // lo fits (or is the one character that must go anyway); find an end that does not.
    for (int step = 1; lo < hi; step *= 2) {
        const int next = std::min(hi, lo + step);
        if (!fits(piece(next))) {
            hi = next - 1;
            break;
        }
        lo = next;
    }
    // Binary search between the last end that fit and the one before the failing end. Continuing
    // the example: mid 12 fails, 10 fits, 11 fails, so the result is 10.
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(piece(mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    // Steps back so that a surrogate pair is not split across two printed lines. It never steps
    // back to just one character past `start`.
    if (lo < size && lo > start + 1 && text[lo].isLowSurrogate())
        --lo;
    return lo;
}

} // namespace

TextLayout LayOutText(const QStringList &lines, const std::function<double(QStringView)> &width,
                      double lineSpacing, double areaWidth, double areaHeight,
                      const TextPrintStyle &style)
{
    TextLayout out;
    // Wrapping at words always prints at the reading size. Only unwrapped text shrinks.
    out.PointSize = style.ReadingSize;
    if (!style.WrapAtWords) {
        double widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, width(line));
        if (widest > areaWidth)
            out.PointSize = std::max(style.SmallestSize, style.ReadingSize * areaWidth / widest);
    }
    const double scale = out.PointSize / style.ReadingSize;
    // `width` measures at the reading size, so every width is scaled to the chosen size. The tiny
    // slack keeps a line whose scaled width equals the area's width, up to rounding, from being
    // wrapped.
    const double room = areaWidth * (1 + 1e-9);
    const std::function<bool(QStringView)> fits = [&](QStringView text) { return width(text) * scale <= room; };
    const QString mark = ContinuationMark.toString();
    // A marked continuation is measured together with ContinuationMark, so the mark's width counts
    // against the room on that line.
    const std::function<bool(QStringView)> fitsMarked = [&](QStringView text) {
        return width(mark + text.toString()) * scale <= room;
    };

    out.Lines.reserve(static_cast<std::size_t>(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const auto size = static_cast<int>(line.size());
        if (fits(line)) {
            out.Lines.push_back({i, 0, size, false});
            continue;
        }
        int start = 0;
        bool continued = false;
        while (start < size) {
            int end;
            if (style.WrapAtWords) {
                end = LongestFitting(line, start, fits);
                if (end < size) {
                    // Back to the last blank in the piece, when there is one after its start.
                    int at = end;
                    // Walks back until `at` is a blank or the first character after a blank.
                    // Example: "hello world foo" with a fit ending at 13 backs up to 12 ("f"), the
                    // first character after the blank.
                    while (at > start && !line[at].isSpace() && !line[at - 1].isSpace())
                        --at;
                    if (at > start) {
                        // The blanks after the break stay on this line, so the next printed line
                        // starts at a word. With no blank after `start`, the hard end from
                        // LongestFitting is kept.
                        while (at < size && line[at].isSpace())
                            ++at;
                        end = at;
                    }
                }
            } else {
                end = LongestFitting(line, start, continued ? fitsMarked : fits);
            }
            out.Lines.push_back({i, start, end - start, continued});
            start = end;
            continued = true;
        }
    }
    // The tiny slack keeps floor from losing a whole line to rounding. Example: height 1000,
    // spacing 20, scale 0.5 gives 100 lines per page. At least one line per page is kept, even on
    // a very short area.
    out.LinesPerPage = std::max(1, static_cast<int>(std::floor(areaHeight / (lineSpacing * scale) + 1e-9)));
    return out;
}

QRectF TextPrintArea(const QPrinter &printer, bool margins)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // Without margins the area is the whole page rect, placed at the origin.
    if (!margins)
        return QRectF(0, 0, page.width(), page.height());
    const double left = std::floor(paper.width() * 0.1), right = std::floor(paper.width() * 0.9);
    const double top = std::floor(paper.height() * 0.1), bottom = std::floor(paper.height() * 0.9);
    // The margins are tenths of the paper, not of the page. Example: paper 5000 wide gives left
    // 500 and right 4500, so the width is 4000. The rectangle is then shifted by the paper's
    // offset from the page rect's top-left.
    return QRectF(left, top, right - left, bottom - top).translated(paper.topLeft() - page.topLeft());
}

namespace {

// A stretch of a printed text line in one style.
struct StyledRun {
    int Start;
    int Length;
    QTextCharFormat Format;
};

bool Styled(const QTextCharFormat &f)
{
    return f.fontWeight() >= QFont::Bold || f.fontItalic() || f.fontUnderline();
}

// The styled runs of `block` over its text with the tabs expanded, when it has a style and its
// text is `line`; else none.
std::vector<StyledRun> StyledRuns(const QTextBlock &block, const QString &line)
{
    bool any = false;
    // A first pass that returns no runs for a block with no bold, italic or underline, so an
    // unstyled line is printed as one piece.
    for (auto it = block.begin(); !it.atEnd() && !any; ++it)
        any = it.fragment().isValid() && Styled(it.fragment().charFormat());
    if (!any)
        return {};
    std::vector<StyledRun> runs;
    QString expanded;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        // Tabs expand by the column reached so far on the line.
        const auto start = static_cast<int>(expanded.size());
        // The whole text so far is expanded again, so a tab in a later fragment stops at the
        // column the earlier fragments reached. Text that is already expanded has no tabs and
        // stays as it is.
        expanded = ExpandTabs(expanded + fragment.text());
        // Every valid fragment gives a run, styled or not, so the runs cover the expanded line end
        // to end in its character offsets.
        runs.push_back({start, static_cast<int>(expanded.size()) - start, fragment.charFormat()});
    }
    // When the block's text does not match the plain-text line, its runs would land on the wrong
    // characters, so the line is printed unstyled.
    if (expanded != line)
        return {};
    return runs;
}

} // namespace

bool PrintText(QPrinter &printer, const QTextDocument &document, const QString &plainText,
               const QFont &font, const QRectF &area, const TextPrintStyle &style,
               const std::function<bool(int page, int pages)> &progress)
{
    QStringList lines = plainText.split(u'\n');
    for (QString &line : lines)
        line = ExpandTabs(line);

    QFont reading(font);
    reading.setPointSizeF(style.ReadingSize);
    const QFontMetricsF readingMetrics(reading, &printer);
    std::function<double(QStringView)> width;
    // For a fixed-pitch font, a width is a character count times the advance of 'M', so no text is
    // measured.
    if (QFontInfo(reading).fixedPitch()) {
        // Every character one column wide: a line is as wide as its characters are many.
        const double column = readingMetrics.horizontalAdvance(u'M');
        width = [column](QStringView text) {
            const auto lows = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
            return static_cast<double>(text.size() - lows) * column;
        };
    } else {
        // Captures the metrics by reference. The metrics outlive the call to LayOutText.
        width = [&readingMetrics](QStringView text) { return readingMetrics.horizontalAdvance(text.toString()); };
    }
    const TextLayout layout =
        LayOutText(lines, width, readingMetrics.lineSpacing(), area.width(), area.height(), style);

    QFont printed(font);
    printed.setPointSizeF(layout.PointSize);
    const QFontMetricsF metrics(printed, &printer);
    // The spacing is taken from the reading size and scaled, the same way LayOutText counted lines
    // per page, so the pages hold exactly LinesPerPage lines.
    const double spacing = readingMetrics.lineSpacing() * layout.PointSize / style.ReadingSize;
    const QString mark = ContinuationMark.toString();
    const int pages = layout.Pages();

    // The first page is offered to `progress` before the painter starts. Stopping there returns
    // false without beginning a print job.
    if (!progress(1, pages))
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setPen(Qt::black);
    painter.setFont(printed);

    QTextBlock block = document.begin();
    int blockLine = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            // A stop after printing has begun abandons the job on the printer before the painter
            // ends.
            if (!progress(page + 1, pages)) {
                printer.abort();
                painter.end();
                return false;
            }
            printer.newPage();
        }
        const auto first = static_cast<std::size_t>(page) * static_cast<std::size_t>(layout.LinesPerPage);
        const std::size_t last = std::min(layout.Lines.size(), first + static_cast<std::size_t>(layout.LinesPerPage));
        for (std::size_t k = first; k < last; ++k) {
            const PrintedLine &p = layout.Lines[k];
            const QString &line = lines[p.Line];
            // The baseline of row `k - first`: the area's top, plus the ascent, plus one spacing
            // per row above it.
            QPointF at(area.left(), area.top() + metrics.ascent() + static_cast<double>(k - first) * spacing);
            if (p.Continued && !style.WrapAtWords) {
                painter.drawText(at, mark);
                at.rx() += metrics.horizontalAdvance(mark);
            }
            // Printed lines come in text-line order, so the block cursor only moves forward. It
            // pairs the n-th block with text line n.
            while (block.isValid() && blockLine < p.Line) {
                block = block.next();
                ++blockLine;
            }
            const std::vector<StyledRun> runs =
                block.isValid() && blockLine == p.Line ? StyledRuns(block, line) : std::vector<StyledRun>{};
            if (runs.empty()) {
                painter.drawText(at, line.mid(p.Start, p.Length));
                continue;
            }
            for (const StyledRun &run : runs) {
                // Each run is clipped to this printed line's piece. Example: a run 5–15 on a piece
                // 10–30 draws characters 10–14.
                const int from = std::max(run.Start, p.Start);
                const int to = std::min(run.Start + run.Length, p.Start + p.Length);
                if (from >= to)
                    continue;
                QFont styled(printed);
                styled.setBold(run.Format.fontWeight() >= QFont::Bold);
                styled.setItalic(run.Format.fontItalic());
                styled.setUnderline(run.Format.fontUnderline());
                painter.setFont(styled);
                const QString piece = line.mid(from, to - from);
                painter.drawText(at, piece);
                // The next run starts where this one ended, measured in its own font, because bold
                // text is wider.
                at.rx() += QFontMetricsF(styled, &printer).horizontalAdvance(piece);
            }
            // Restores the plain font so that the next line and its continuation mark are not
            // drawn in the last run's style.
            painter.setFont(printed);
        }
    }
    return painter.end();
}

} // namespace Gui
