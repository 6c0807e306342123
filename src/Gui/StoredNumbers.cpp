/*
 * A line edit or table cell remembers the exact double it was filled from, together with the text
 * shown for it. While that text is untouched, reading the field back returns the double to the
 * last bit; once the text is edited, it is parsed instead. ShowStoredNumber sets the pair,
 * ShowUnstoredText clears it, and UnchangedStoredNumber and FieldHoldsNumber read the pair through
 * StoredWhileShown.
 */
#include "Gui/StoredNumbers.h"

#include <QLineEdit>
#include <QTableWidgetItem>
#include <QVariant>

#include "Gui/UiHooks.h"
#include "Utils/Stringutils.h"

namespace Gui {

namespace {

// Where a line edit keeps the stored value and its text (dynamic properties), and a grid cell
// (item data roles far above those the windows use).
constexpr const char *StoredValueProperty = "storedNumberValue";
constexpr const char *StoredTextProperty = "storedNumberText";
constexpr int StoredValueRole = Qt::UserRole + 0x400;
constexpr int StoredTextRole = Qt::UserRole + 0x401;

// The one rule for every kind of field: the stored value counts while the text is the one shown.
std::optional<double> StoredWhileShown(const QVariant &stored, const QVariant &shownText,
                                       const QString &currentText)
{
    // A field never given a stored number, or cleared by ShowUnstoredText, has neither value
    // valid.
    if (!stored.isValid() || !shownText.isValid())
        return std::nullopt;
    // Surrounding spaces are ignored, so " 1.5" over a shown "1.5" still counts as unchanged.
    // "1.50" does not count, though it reads as the same number.
    if (currentText.trimmed() != shownText.toString().trimmed())
        return std::nullopt;
    return stored.toDouble();
}

} // namespace

void ShowStoredNumber(QLineEdit *edit, double stored, const QString &text)
{
    if (!edit)
        return;
    edit->setProperty(StoredValueProperty, stored);
    edit->setProperty(StoredTextProperty, text);
    edit->setText(text);
    // The cursor is placed at 0 so that the start of a text wider than the field is what shows.
    edit->setCursorPosition(0);
}

void ShowStoredNumber(QLineEdit *edit, double stored)
{
    ShowStoredNumber(edit, stored, QString::fromStdString(FloatToShortestText(stored)));
}

void ShowStoredNumber(QTableWidgetItem *cell, double stored, const QString &text)
{
    if (!cell)
        return;
    cell->setData(StoredValueRole, stored);
    cell->setData(StoredTextRole, text);
    cell->setText(text);
}

void ShowUnstoredText(QLineEdit *edit, const QString &text)
{
    if (!edit)
        return;
    edit->setProperty(StoredValueProperty, QVariant());
    edit->setProperty(StoredTextProperty, QVariant());
    edit->setText(text);
}

void ShowUnstoredText(QTableWidgetItem *cell, const QString &text)
{
    if (!cell)
        return;
    cell->setData(StoredValueRole, QVariant());
    cell->setData(StoredTextRole, QVariant());
    cell->setText(text);
}

std::optional<double> UnchangedStoredNumber(const QWidget *control)
{
    if (!control)
        return std::nullopt;
    return StoredWhileShown(control->property(StoredValueProperty),
                            control->property(StoredTextProperty),
                            QString::fromStdString(GetTrimmedControlText(control)));
}

std::optional<double> UnchangedStoredNumber(const QTableWidgetItem *cell)
{
    if (!cell)
        return std::nullopt;
    return StoredWhileShown(cell->data(StoredValueRole), cell->data(StoredTextRole), cell->text());
}

bool FieldHoldsNumber(const QWidget *control, double stored)
{
    if (const std::optional<double> shown = UnchangedStoredNumber(control))
        return *shown == stored;
    // Text that is edited or was never stored is parsed, and text that does not read as a number
    // never holds the value.
    double typed = 0.0;
    return TryFieldToFloat(GetTrimmedControlText(control), typed) && typed == stored;
}

} // namespace Gui
