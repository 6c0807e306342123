#include "Gui/Shell/NameLists.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// A closed list draws its text this far inside its edit field, on either side.
constexpr int LabelInset = 1;

// Keeps its list's widths as the list changes.
class NameListWidths : public QObject {
public:
    NameListWidths(QComboBox *list, const QStringList &usual) : QObject(list), list_(list), usual_(usual)
    {
        list->installEventFilter(this);
        connect(list, &QComboBox::currentIndexChanged, this, [this] { Fit(); });
        QAbstractItemModel *model = list->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Fit(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { Fit(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { Fit(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { Fit(); });
        Fit();
    }

    void Fit()
    {
        int closed = ListWidthFor(list_, list_->currentText());
        for (const QString &name : usual_)
            closed = std::max(closed, ListWidthFor(list_, name));
        if (list_->minimumWidth() != closed)
            list_->setMinimumWidth(closed);
        // The open list: its widest item whole, beside a scroll bar when it scrolls.
        QAbstractItemView *view = list_->view();
        const QFontMetricsF metrics(view->font());
        int widest = 0;
        for (int i = 0; i < list_->count(); ++i)
            widest = std::max(widest, static_cast<int>(std::ceil(metrics.horizontalAdvance(list_->itemText(i)))));
        const int frame = 2 * view->frameWidth();
        const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        // An item's own margins, as the item delegate pads its text.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) +
                            static_cast<int>(std::ceil(metrics.horizontalAdvance(QLatin1Char('x'))));
        view->setMinimumWidth(widest + margins + frame + bar);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == list_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox *list_;
    QStringList usual_;
};

} // namespace

int ListWidthFor(const QComboBox *list, const QString &text)
{
    // As QComboBox sizes itself for its longest item, for this text alone.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.currentText = text;
    // The text's own width, in fractions of a pixel, rounded up (a whole-pixel advance may be a
    // fraction short of what the text covers), and the pixel the label is drawn in from each side
    // of the edit field.
    const QFontMetricsF metrics(list->font());
    const int textWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 2 * LabelInset;
    const QSize contents(textWidth, static_cast<int>(std::ceil(metrics.height())));
    const QSize box = list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, list);
    // The text is drawn inside the edit field: what the style takes off around it is added back.
    option.rect = QRect(QPoint(0, 0), box);
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    return box.width() + std::max(0, contents.width() - field.width());
}

void FitListToNames(QComboBox *list, const QStringList &usual)
{
    if (!list)
        return;
    // The closed box is sized here, not to the list's longest item (some run to 40 characters).
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(1);
    new NameListWidths(list, usual);
}

QStringList UsualAngleUnitNames() { return {"degree minute second hemisphere", "sexagesimal DMS"}; }

QStringList UsualLengthUnitNames() { return {"US survey foot", "metre"}; }
