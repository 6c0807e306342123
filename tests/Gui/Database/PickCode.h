// Chooses a row of a column combo by the code it shows, as a user's pick does (the combo's
// activated signal included).
#pragma once

#include <gtest/gtest.h>

#include "Gui/Database/ColumnControls.h"

inline void PickCode(Gui::TColumnComboBox *combo, int code)
{
    // The code stands in column 0, or in column 1 after a row number.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->RowText(i, 0).toInt() == code || combo->RowText(i, 1).toInt() == code) {
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            return;
        }
    ADD_FAILURE() << "no row " << code << " in " << combo->objectName().toStdString();
}
