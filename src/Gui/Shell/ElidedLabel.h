// A label for a text that may be longer than the room its window gives it, such as a path.
#pragma once

#include <QLabel>
#include <QString>

namespace Gui {

// Shows as much of its text as fits, cut with "…" (in the middle by default, so that a path keeps
// its start and its file name), and the whole text in its tool tip. It asks for little room of
// its own, so a long text never widens its window; the text is cut again whenever the label is
// resized, and shown whole once it fits.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

    void SetFullText(const QString &text);
    QString FullText() const { return m_text; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Elide();

    QString m_text;
    Qt::TextElideMode m_mode;
};

} // namespace Gui
