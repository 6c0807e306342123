// Text on paper: the lines of a text set in a font at a reading size inside a print area, page
// by page, each line of the text printed once, in order, and a page ending between lines.
//
// LayOutText is the plain rule (sizes, fitting, wrapping, pages) over a width measure; PrintText
// paints its result on a printer.
#pragma once

#include <functional>
#include <vector>

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>

class QPrinter;
class QTextDocument;

namespace Gui {

struct TextPrintStyle {
    // The size of the printed text, in points, when every line fits the area's width at it.
    double ReadingSize = 10;
    // A line wider than the area makes the whole text smaller, down to this size; only a line
    // that does not fit even then is wrapped, each continuation starting with ContinuationMark.
    double SmallestSize = 6;
    // Paragraphs wrapped at words to the area's width (as a text control with word wrap shows
    // them), at the reading size, continuations unmarked.
    bool WrapAtWords = false;
};

// The mark that starts the continuation of a line wrapped because it does not fit.
inline constexpr QStringView ContinuationMark = u"\u00BB ";

// Columns between tab stops in printed text.
inline constexpr int PrintTabColumns = 8;

// One printed line: `Length` characters of text line `Line` from `Start`; `Continued` when it
// continues the printed line above (and, unless wrapped at words, starts with ContinuationMark).
struct PrintedLine {
    int Line = 0;
    int Start = 0;
    int Length = 0;
    bool Continued = false;
};

struct TextLayout {
    double PointSize = 0;
    std::vector<PrintedLine> Lines;
    int LinesPerPage = 1;
    int Pages() const;
};

// `line` with its tabs expanded to blanks up to the next tab stop (every PrintTabColumns).
QString ExpandTabs(const QString &line);

// Sets `lines` (without tabs) in an area `areaWidth` wide and `areaHeight` high.
// `width(text)`: the width of a text at the reading size; `lineSpacing`: the distance between
// baselines at the reading size (both in the area's units). Widths and spacing scale with the
// size.
TextLayout LayOutText(const QStringList &lines, const std::function<double(QStringView)> &width,
                      double lineSpacing, double areaWidth, double areaHeight,
                      const TextPrintStyle &style);

// The print area of a page: a tenth of the page width clear on the left and right and a tenth
// of the page height at the top and bottom (`margins`), or the printer's page area; in the
// coordinates of a painter on the printer.
QRectF TextPrintArea(const QPrinter &printer, bool margins);

// Prints the text of `document` (its lines and their bold, italic and underline) in the family
// and style of `font` inside `area` of each page, laid out by LayOutText. `progress(page,
// pages)` is called before each page is painted; it returns false to stop the print, which is
// then abandoned. False when stopped or when the printer could not be started.
bool PrintText(QPrinter &printer, const QTextDocument &document, const QString &plainText,
               const QFont &font, const QRectF &area, const TextPrintStyle &style,
               const std::function<bool(int page, int pages)> &progress);

} // namespace Gui
