// Lists of names (units of measure) as wide as the names they show, at the list's own font.
#pragma once

#include <QStringList>

class QComboBox;

// The list is kept wide enough for the name it shows and for each of `usual` (the long names of
// its kind a user meets most: "degree minute second hemisphere", "US survey foot"), and no wider:
// a rarer, longer name is read whole in the open list, which widens to its widest item. The
// widths follow the list's items, its choice and its font.
void FitListToNames(QComboBox *list, const QStringList &usual);

// The width the list's closed box needs to show `text` whole, in the list's font and style.
int ListWidthFor(const QComboBox *list, const QString &text);

// The usual long names of angle and of length units.
QStringList UsualAngleUnitNames();
QStringList UsualLengthUnitNames();
