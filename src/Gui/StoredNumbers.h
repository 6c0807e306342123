// Number fields that show a value of a stored record. Shown with ShowStoredNumber, a line edit
// or a grid cell keeps the stored double beside the text it shows. As long as the field still
// shows that text, reading it gives the stored double back bit for bit, so a value the user did
// not change is saved exactly as it was, however many digits its text carries; once the user
// changes the text, the text is what is read. The field readers of FieldReaders.h ask here
// first, so a form that shows its numbers with ShowStoredNumber reads them as before.
//
//     ShowStoredNumber(SMA, e.semiMajorAxis, QString::fromStdString(unit->FormatWholeValue(...)));
//     ...
//     double a;
//     if (!ReadFloatField(SMA, "Semi-major axis", a))   // e.semiMajorAxis while untouched
//         return false;
#pragma once

#include <optional>

class QLineEdit;
class QString;
class QTableWidgetItem;
class QWidget;

namespace Gui {

// Shows `text` for `stored` and keeps both.
void ShowStoredNumber(QLineEdit *edit, double stored, const QString &text);
void ShowStoredNumber(QTableWidgetItem *cell, double stored, const QString &text);
// The same in the general number form with every digit the double needs (FloatToShortestText).
void ShowStoredNumber(QLineEdit *edit, double stored);
// Shows a text that stands for no stored value (an empty field, a converted or proposed text).
void ShowUnstoredText(QLineEdit *edit, const QString &text);
void ShowUnstoredText(QTableWidgetItem *cell, const QString &text);

// The stored value while the field shows the text it was shown with (blanks at both ends do
// not count); nothing once the text was changed, or when the field shows no stored value.
std::optional<double> UnchangedStoredNumber(const QWidget *control);
std::optional<double> UnchangedStoredNumber(const QTableWidgetItem *cell);

// Whether a field holds `stored`: it still shows the text it was shown with for that value, or
// its text reads as exactly that double. What a form's "edited and not saved" asks of a field.
bool FieldHoldsNumber(const QWidget *control, double stored);

} // namespace Gui
