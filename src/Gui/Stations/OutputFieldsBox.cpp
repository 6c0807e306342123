#include "Gui/Stations/OutputFieldsBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>

#include "Gui/FieldReaders.h"

namespace Gui {

OutputFieldControls MakeOutputFields(QWidget *parent, std::function<void()> changed)
{
    OutputFieldControls c;
    c.box = new QGroupBox("Output Fields", parent);
    c.box->setObjectName("OutputFields");
    auto check = [&c](const char *name, const char *text) {
        auto *box = new QCheckBox(text, c.box);
        box->setObjectName(name);
        return box;
    };
    c.name = check("OutputName", "Name");
    c.geog = check("OutputGeog", "Lat Lon");
    c.height = check("OutputHeight", "Height (m)");
    c.grid = check("OutputGrid", "Easting Northing (m)");
    c.elev = check("OutputElev", "Elevation (m)");
    c.xyz = check("OutputXYZ", "X Y Z (m)");
    c.epoch = check("OutputEpoch", "Epoch");
    c.decimal = new QRadioButton("Decimal deg", c.box);
    c.decimal->setObjectName("Decimal");
    c.dmsh = new QRadioButton("Dmsh", c.box);
    c.dmsh->setObjectName("Dmsh");
    // The two exclude each other by the rule below, not by Qt's grouping, so that neither may be
    // checked when the options say so.
    c.decimal->setAutoExclusive(false);
    c.dmsh->setAutoExclusive(false);
    c.degNDPLabel = new QLabel("Deg NDP", c.box);
    c.degNDP = new QLineEdit("8", c.box);
    c.degNDP->setObjectName("DegNDP");
    // No validator: one would drop what it does not take ("1,5" would become 15); the field is
    // read whole before a run (ReadDegreeDecimals) and refused by name.
    // Two digits: the field need not widen the group when it shows.
    c.degNDP->setMaximumWidth(c.degNDP->fontMetrics().horizontalAdvance("0000") + 16);
    // The number format comes and goes with "Lat Lon" and "Decimal deg"; its place stays, so that
    // the boxes below never move under the mouse.
    for (QWidget *w : std::initializer_list<QWidget *>{c.decimal, c.dmsh, c.degNDPLabel, c.degNDP}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // The number format of "Lat Lon" on a row of its own under it, so that its parts take no
    // width from the field names and keep their row whether they show or not.
    auto *layout = new QGridLayout(c.box);
    layout->addWidget(c.name, 0, 0);
    layout->addWidget(c.geog, 1, 0);
    auto *degrees = new QHBoxLayout;
    degrees->setContentsMargins(c.geog->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8, 0, 0, 0);
    degrees->addWidget(c.decimal);
    degrees->addWidget(c.dmsh);
    degrees->addSpacing(12);
    degrees->addWidget(c.degNDPLabel);
    degrees->addWidget(c.degNDP);
    degrees->addStretch(1);
    layout->addLayout(degrees, 2, 0);
    layout->addWidget(c.height, 3, 0);
    layout->addWidget(c.grid, 4, 0);
    layout->addWidget(c.elev, 5, 0);
    layout->addWidget(c.xyz, 6, 0);
    layout->addWidget(c.epoch, 7, 0);

    QObject::connect(c.geog, &QCheckBox::clicked, c.box, [c, changed] {
        UpdateDegreeControls(c);
        changed();
    });
    QObject::connect(c.decimal, &QRadioButton::clicked, c.box, [c, changed] {
        if (c.decimal->isChecked())
            c.dmsh->setChecked(false);
        UpdateDegreeControls(c);
        changed();
    });
    QObject::connect(c.dmsh, &QRadioButton::clicked, c.box, [c, changed] {
        if (c.dmsh->isChecked())
            c.decimal->setChecked(false);
        UpdateDegreeControls(c);
        changed();
    });
    return c;
}

void SetOutputFieldUnits(const OutputFieldControls &c, const std::string &grid, const std::string &elevation)
{
    const auto label = [](const char *what, const std::string &unit) {
        return QString::fromStdString(unit.empty() ? std::string(what) : std::string(what) + " (" + unit + ")");
    };
    c.grid->setText(label("Easting Northing", grid));
    c.elev->setText(label("Elevation", elevation));
}

bool ReadDegreeDecimals(const OutputFieldControls &c)
{
    if (!c.geog->isChecked() || !c.decimal->isChecked())
        return true;
    int decimals = 0;
    return ReadIntField(c.degNDP, "Deg NDP", 0, MaxDegreeDecimals, decimals);
}

void UpdateDegreeControls(const OutputFieldControls &c)
{
    const bool geog = c.geog->isChecked();
    c.decimal->setVisible(geog);
    c.dmsh->setVisible(geog);
    if (geog && !c.decimal->isChecked() && !c.dmsh->isChecked())
        c.decimal->setChecked(true);
    const bool ndp = geog && c.decimal->isChecked();
    c.degNDP->setVisible(ndp);
    c.degNDPLabel->setVisible(ndp);
}

} // namespace Gui
