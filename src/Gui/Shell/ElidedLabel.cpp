/*
 * Holds the whole text in m_text and shows an elided copy as QLabel's text, recomputed whenever
 * the text is set or the label resized.
 */
#include "Gui/Shell/ElidedLabel.h"

#include <algorithm>

#include <QFontMetrics>
#include <QResizeEvent>

namespace Gui {

namespace {
// The least room asked for: a few characters on either side of the "…".
constexpr int LeastCharacters = 8;
} // namespace

TElidedLabel::TElidedLabel(QWidget *parent, Qt::TextElideMode mode) : QLabel(parent), m_mode(mode)
{
    // Plain text, so characters in a path are never read as markup.
    setTextFormat(Qt::PlainText);
}

void TElidedLabel::SetFullText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    Elide();
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const int least = fontMetrics().averageCharWidth() * LeastCharacters + margins.left() + margins.right();
    // With a 7-pixel average character and 2-pixel side margins: 7 × 8 + 4 = 60, unless QLabel's
    // own hint is smaller.
    return {std::min(least, QLabel::minimumSizeHint().width()), QLabel::minimumSizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide()
{
    // Clamped at 0, so a very narrow label never passes a negative width.
    const int room = std::max(contentsRect().width() - 2 * margin() - std::max(indent(), 0), 0);
    const QString shown = fontMetrics().elidedText(m_text, m_mode, room);
    // Skips setText when the shown text is unchanged.
    if (shown != text())
        setText(shown);
}

} // namespace Gui
