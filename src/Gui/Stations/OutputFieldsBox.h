// The "Output Fields" group that the import/conversion and export dialogs share: the field
// check boxes, the decimal-degree or DMSH choice and the number of decimals, with the rules
// that show and fill them, and their exchange with the dialogs' option records (both records
// name the fields alike).
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <string>

#include "Gui/UiHooks.h"
#include "Utils/Stringutils.h"

namespace Gui {

struct OutputFieldControls {
    QGroupBox *box = nullptr;
    QCheckBox *name = nullptr, *geog = nullptr, *height = nullptr, *grid = nullptr, *elev = nullptr,
              *xyz = nullptr, *epoch = nullptr;
    QRadioButton *decimal = nullptr, *dmsh = nullptr;
    QLabel *degNDPLabel = nullptr;
    QLineEdit *degNDP = nullptr;
};

// Builds the group (object names OutputFields, OutputName, OutputGeog, OutputHeight, OutputGrid,
// OutputElev, OutputXYZ, OutputEpoch, Decimal, Dmsh, DegNDP). A click on "Lat Lon", "Decimal
// deg" or "Dmsh" applies the rules below, then calls `changed`.
OutputFieldControls MakeOutputFields(QWidget *parent, std::function<void()> changed);

// The most decimals of decimal degrees written (more than a double holds would be noise).
inline constexpr int MaxDegreeDecimals = 17;

// Before a run that writes decimal degrees ("Lat Lon" and "Decimal deg"): true when "Deg NDP"
// holds a whole number from 0 to MaxDegreeDecimals, else false after a box naming the field.
bool ReadDegreeDecimals(const OutputFieldControls &c);

// "Decimal deg" and "Dmsh" shown with "Lat Lon"; with "Lat Lon" and neither chosen, decimal
// degrees; "Deg NDP" shown with "Lat Lon" and decimal degrees. Hidden, they keep their place.
void UpdateDegreeControls(const OutputFieldControls &c);

// The units the easting and northing, and the elevation, are written in, as their labels name
// them ("Easting Northing (ftUS)"); an empty unit names none. The labels are built with metres,
// the height and X, Y, Z are always metres.
void SetOutputFieldUnits(const OutputFieldControls &c, const std::string &grid, const std::string &elevation);

template <class Parms>
void SetOutputFields(const OutputFieldControls &c, const Parms &p)
{
    c.name->setChecked(p.output_name);
    c.geog->setChecked(p.output_geog);
    c.height->setChecked(p.output_geog_height);
    c.grid->setChecked(p.output_grid);
    c.elev->setChecked(p.output_grid_elev);
    c.xyz->setChecked(p.output_geocen);
    c.epoch->setChecked(p.output_epoch);
    c.dmsh->setChecked(p.output_dmsh);
    c.decimal->setChecked(!p.output_dmsh);
    c.degNDP->setText(QString::number(p.ndp_deg));
}

template <class Parms>
void GetOutputFields(const OutputFieldControls &c, Parms &p)
{
    p.output_name = c.name->isChecked();
    p.output_geog = c.geog->isChecked();
    p.output_geog_height = c.height->isChecked();
    p.output_grid = c.grid->isChecked();
    p.output_grid_elev = c.elev->isChecked();
    p.output_geocen = c.xyz->isChecked();
    p.output_epoch = c.epoch->isChecked();
    p.output_dmsh = c.dmsh->isChecked(); // also while hidden
    // A text that is no whole number of decimals keeps the record's value: nothing misread is kept.
    int decimals = 0;
    if (TryFieldToInt(c.degNDP->text().toStdString(), decimals) && decimals >= 0 && decimals <= MaxDegreeDecimals)
        p.ndp_deg = decimals;
}

} // namespace Gui
