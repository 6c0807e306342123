/*
 * Builds and drives the part that the two-point computation dialogs share: three group boxes for
 * point 1, the 1-to-2 leg and point 2, the station lists kept in step with the station file, and
 * the reading, unit conversion and display of values. BuildFrame must run first, because it gives
 * each group the grid layout that Grid casts back and makes the compute and save buttons.
 * BuildPointGroup and BuildResultGroup then place those buttons among the fields, and
 * ConnectControls wires everything last. State shared across these methods includes m_updating,
 * which is raised while the dialog writes its own texts; each unit box's Tag, which holds the code
 * of the unit its values are written in; and, per point, the picked station, the station last
 * shown and whether the boxes still show it.
 */
#include "Gui/Computations/TwoPointDialog.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QCloseEvent>
#include <utility>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "Gui/Colours.h"
#include "Domain/Computations/FiniteResults.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/FieldReaders.h"
#include "Gui/Logic/AzimuthTexts.h"
#include "Gui/Logic/UnitChange.h"
#include "Gui/Logic/ListPicks.h"
#include "Gui/Logic/StationPicks.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Stations/StationForm.h"
#include "Gui/StoredNumbers.h"
#include "Gui/UiHooks.h"
#include "Utils/Angularutils.h"
#include "Utils/Mathutils.h"

using namespace Domain::EPSG;

namespace Gui {

TTwoPointDialog::TTwoPointDialog(QWidget *owner, StationFile *stationFile, EPSG_DB *db)
    : DBForm(owner, db), m_stationFile(stationFile)
{
}

TTwoPointDialog::~TTwoPointDialog()
{
    // Detaching stops the station file from calling StationFileChanged on a dialog that is being
    // destroyed.
    if (m_stationFile)
        m_stationFile->DetachObserver(this);
}

void TTwoPointDialog::BuildFrame(const char *caption, int width, int height)
{
    setWindowTitle(caption);
    // The groups row gets stretch 1 below, so extra height goes to the groups and not to the
    // bottom bar.
    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    GroupBox1 = new QGroupBox("1", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox12 = new QGroupBox("1 to 2", this);
    GroupBox12->setObjectName("GroupBox12");
    GroupBox2 = new QGroupBox("2", this);
    GroupBox2->setObjectName("GroupBox2");
    // Each group gets a grid layout owned by the group; Grid later depends on this layout being a
    // QGridLayout.
    for (QGroupBox *group : {GroupBox1, GroupBox12, GroupBox2}) {
        new QGridLayout(group);
        groups->addWidget(group);
    }
    layout->addLayout(groups, 1);

    auto makeButton = [this](QWidget *parent, const char *name, const char *text, const char *hint) {
        auto *button = new QPushButton(text, parent);
        button->setObjectName(name);
        button->setToolTip(hint);
        return button;
    };
    // The compute and save buttons belong to their groups now, but are placed in the grids later
    // by BuildPointGroup and BuildResultGroup.
    Compute1Btn = makeButton(GroupBox1, "Compute1Btn", "Compute\nCoords 1", "Compute 1 from 2");
    Save1Btn = makeButton(GroupBox1, "Save1Btn", "Save", "Save 1 as a New Station");
    Compute2Btn = makeButton(GroupBox2, "Compute2Btn", "Compute\nCoords 2", "Compute 2 from 1");
    Save2Btn = makeButton(GroupBox2, "Save2Btn", "Save", "Save 2 as a New Station");
    Compute12Btn = makeButton(GroupBox12, "Compute12Btn", "Compute\n1 to 2", "Compute Dist/Az from 1 to 2");
    Compute21Btn = makeButton(GroupBox12, "Compute21Btn", "Compute\n2 to 1", "Compute Dist/Az from 2 to 1");

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setObjectName("CloseBtn");
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);
    resize(width, height);
    CentreWhenShown(this);
    connect(CloseBtn, &QPushButton::clicked, this, &TTwoPointDialog::CloseBtnClick);
    AddCloseKeys(this, [this] { CloseBtnClick(); });
}

QGridLayout *TTwoPointDialog::Grid(QGroupBox *group) const
{
    // The static_cast is sound only for the three groups that BuildFrame gave a QGridLayout.
    return static_cast<QGridLayout *>(group->layout());
}

QToolButton *TTwoPointDialog::DetailButton(QWidget *parent, const char *name, const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText("...");
    button->setToolTip(hint);
    return button;
}

QLineEdit *TTwoPointDialog::ResultEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // A new result box starts in the colour of agreement, since it holds nothing an edit could
    // have made stale.
    SetColour(edit, FreshColour);
    return edit;
}

void TTwoPointDialog::SetColour(QLineEdit *edit, const QColor &colour)
{
    PaintField(edit, colour);
}

void TTwoPointDialog::StationFileChanged(int)
{
    // The changed record's index is not used: both lists are refilled from the whole file.
    FillStationLists();
}

namespace {
// The station codes a station box holds, in list order.
std::vector<int> CodesOfBox(const QComboBox *box)
{
    // Each row's item data is the station code that FillStationLists stored with the row, so the
    // codes come back in row order.
    std::vector<int> codes;
    codes.reserve(static_cast<std::size_t>(box->count()));
    for (int i = 0; i < box->count(); ++i)
        codes.push_back(box->itemData(i).toInt());
    return codes;
}
} // namespace

void TTwoPointDialog::FillStationLists()
{
    // The caller's flag is saved and restored rather than cleared, so a refill made while another
    // handler is updating leaves that handler's flag raised.
    const bool updating = m_updating;
    m_updating = true;
    std::vector<int> codes;
    // Without a station file, `codes` stays empty, so the fill loop below never touches
    // m_stationFile.
    if (m_stationFile)
        for (const KelvarinStation &station : m_stationFile->GetRecords())
            codes.push_back(station.code);
    std::string gone;
    std::vector<int> changed;
    for (int point = 0; point < 2; ++point) {
        QComboBox *box = StationBox(point);
        // The pick is taken from the box before it is cleared: the code at its current row, with
        // the row itself. For an empty box or no selection there is no pick.
        const std::optional<ListPick<int>> pick = PickOfRow(CodesOfBox(box), box->currentIndex());
        const QString name = box->currentText();
        // While the box is refilled its signals are blocked, so neither InputChange nor
        // NotePickedStation sees the intermediate clear and add steps.
        const QSignalBlocker block(box);
        box->clear();
        for (std::size_t i = 0; i < codes.size(); ++i)
            box->addItem(QString::fromStdString(m_stationFile->GetStation(static_cast<int>(i)).GetName()),
                         codes[i]);
        // A code is given again once its station is deleted: the station that took it is another.
        const int index = pick ? RowOfPick(codes, *pick, [&](const ListPick<int> &, int row) {
            // A row with the same code is taken only when the file's station there is still the
            // station that was picked.
            return m_pickedStation[point].IsStill(m_stationFile->GetStation(row));
        })
                               : -1;
        // Index -1 leaves the box with no selection when nothing was picked or the picked station
        // was not found.
        box->setCurrentIndex(index);
        // The point loses its station but not its values. Its boxes no longer count as the
        // station's, so a later change in the file cannot overwrite them.
        if (pick && index < 0) {
            m_showsStation[point] = false;
            const std::string p = std::to_string(point + 1);
            std::string said = "Station \"" + name.toStdString() + "\" (" + std::to_string(pick->key) +
                               "), chosen for point " + p + ", is no longer in the station file.\n\n" +
                               "Point " + p + " keeps its coordinates as a typed point.";
            if (const std::string more = StationGone(point); !more.empty())
                said += " " + more;
            // Messages for both points are gathered into one box, separated by a blank line,
            // rather than shown as two dialogs.
            gone += (gone.empty() ? "" : "\n\n") + said;
        } else if (index >= 0 && m_showsStation[point] &&
                   ShowsOtherValues(m_shownStation[point], m_stationFile->GetStation(index))) {
            // A point is re-shown only when it still shows its station and the station's shown
            // values differ, so typed values and unchanged stations are left alone.
            changed.push_back(point);
        }
    }
    // The blocked signals never fired currentIndexChanged, so each point's pick is refreshed here
    // by hand.
    for (int point = 0; point < 2; ++point)
        NotePickedStation(point);
    m_updating = updating;
    // A station changed elsewhere whose values the point still shows: shown again, as when it is
    // chosen, which makes what was computed from the old values stale.
    if (!m_updating)
        for (const int point : changed)
            InputChange(StationBox(point));
    // A hidden dialog raises no box. Its lost points are still marked as no longer showing their
    // station.
    if (!gone.empty() && isVisible())
        InformationBox(gone);
}

void TTwoPointDialog::NotePickedStation(int point)
{
    // A box with no verified selection keeps the previous pick unchanged.
    if (const KelvarinStation *station = SelectedStation(StationBox(point)))
        m_pickedStation[point] = PickedStation(*station);
}

void TTwoPointDialog::ShowStation(int point, const KelvarinStation &station)
{
    // The record is copied before the point's boxes are written, and this copy is the one kept in
    // m_shownStation.
    const KelvarinStation record = station;
    ShowStationValues(point, record);
    // After the texts, whose writing counts as an input into the boxes.
    m_shownStation[point] = record;
    m_showsStation[point] = true;
}

void TTwoPointDialog::NoteInput(QObject *sender)
{
    // An edit to either coordinate box of a point clears the mark for that point only. The unit
    // box is handled separately in ConvertUnitTexts and TakeFromUnit.
    for (int point = 0; point < 2; ++point)
        if (sender == m_pointBoxes[point][0] || sender == m_pointBoxes[point][1])
            m_showsStation[point] = false;
}

bool TTwoPointDialog::ReadUnitField(QLineEdit *edit, const std::string &field, const UOM *unit,
                                    double &value, bool toBase, int geographicAxis)
{
    // What is refused does not pass for a value the others agree with.
    const auto refused = [edit] {
        // A refused box turns stale, so its colour does not mark it as agreeing with a result.
        SetColour(edit, StaleColour);
        return false;
    };
    double inUnit = 0.0;
    if (!ReadParsedField(edit, field, unit->ValueKindText(),
                         [unit](const std::string &text, double &read) { return unit->TryParseValueText(text, read); },
                         inUnit))
        return refused();
    // With `toBase` false the value stays in the unit and no range check applies, even when
    // `geographicAxis` is given.
    if (!toBase) {
        value = inUnit;
        return true;
    }
    // The range check works on the base value, in radians for angles, so it does not depend on the
    // unit the text was typed in.
    double base = unit->ConvertToBase(inUnit);
    if (geographicAxis >= 0) {
        // The text the unit writes for a pole or the antimeridian reads as that limit.
        base = GeographicLimitOfText(unit, GetTrimmedControlText(edit), geographicAxis, base);
        if (!(geographicAxis == 0 ? LatitudeInRange(base) : LongitudeInRange(base))) {
            RefuseFieldWithMessage(edit, field + ": " + AngleOutOfRangeReason(base, geographicAxis));
            return refused();
        }
    }
    value = base;
    return true;
}

bool TTwoPointDialog::ReadUnitFields(const std::vector<UnitField> &fields,
                                     const std::vector<QLineEdit *> &results)
{
    for (const UnitField &field : fields) {
        // Fields are read in the order given and each one writes through its `baseValue` pointer.
        // A refusal part way through leaves the earlier fields written, but the results are
        // cleared.
        if (!ReadUnitField(field.edit, field.name, field.unit, *field.baseValue, true,
                           field.geographicAxis)) {
            ClearResults(results);
            return false;
        }
    }
    return true;
}

bool TTwoPointDialog::ShowResults(const std::vector<ResultValue> &values,
                                  const std::vector<QLineEdit *> &results)
{
    // Checked in the units shown: a finite distance in metres may be none in feet.
    std::vector<Domain::ComputedValue> shown;
    shown.reserve(values.size());
    // Each value is converted into its shown unit once, and that same converted value is the one
    // displayed below.
    for (const ResultValue &result : values)
        shown.push_back({result.name, result.unit->ConvertFromBase(result.baseValue)});
    if (const std::string reason = Domain::NonFiniteResultReason(shown); !reason.empty()) {
        ClearResults(results);
        RefuseFieldWithMessage(nullptr, "Unable to compute\n\n" + reason);
        return false;
    }
    // Results are written only after every value has passed, so a refusal never leaves some
    // results new and others old.
    for (std::size_t i = 0; i < values.size(); ++i)
        ShowValue(values[i].edit, values[i].unit, shown[i].value, values[i].form);
    return true;
}

bool TTwoPointDialog::NeededBoxesFound(std::initializer_list<NeededBox> boxes)
{
    for (const NeededBox &needed : boxes)
        if (!needed.found)
            return RefuseFieldWithMessage(needed.box, "Unable to compute\n\n" + needed.reason);
    return true;
}

std::string TTwoPointDialog::NoUnitChosen(const std::string &field)
{
    return field + ": no unit of the database is chosen";
}

void TTwoPointDialog::ClearResults(const std::vector<QLineEdit *> &results)
{
    for (QLineEdit *edit : results) {
        // The signals are blocked so that emptying a result box does not count as an input.
        const QSignalBlocker block(edit);
        edit->clear();
        SetColour(edit, StaleColour);
    }
}

std::string TTwoPointDialog::DistanceText(const UOM *unit, double value)
{
    constexpr double Resolution = 1e-4; // metres
    // The unit's length in metres decides how many decimals reach 0.1 mm. For metres,
    // log10(1/1e-4) = 4, giving 4 decimals. For feet, log10(0.3048/1e-4) ≈ 3.48, which rounds up
    // to 4. For kilometres the result is 7.
    const double unitLength = unit->ConvertToBase(1.0);
    int decimals = 4;
    // A length that is zero, negative or not finite keeps 4 decimals. The small 1e-9 keeps an
    // exact power of ten, such as 4.0000000001, from rounding up to one decimal more. The clamp
    // keeps the count within 0 to 12.
    if (unitLength > 0 && std::isfinite(unitLength))
        decimals = std::clamp(
            static_cast<int>(std::ceil(std::log10(unitLength / Resolution) - 1e-9)), 0, 12);
    return unit->FormatValue(RoundToDecimals(value, decimals), 0);
}

void TTwoPointDialog::ShowValue(QLineEdit *edit, const UOM *unit, double value, ValueForm form)
{
    std::string text;
    switch (form) {
    // 15 significant digits are enough for a coordinate such as 512345.678901 to show in full
    // without exponent notation.
    case vfCoordinate: text = QString::number(value, 'g', 15).toStdString(); break;
    case vfLatitude: text = unit->FormatValue(value, 1); break;
    case vfLongitude: text = unit->FormatValue(value, 2); break;
    case vfDistance: text = DistanceText(unit, value); break;
    // AzimuthText is given the base value and the address of `value`, so the value stored beside
    // the text is whatever `value` holds after the call.
    case vfAzimuth: text = AzimuthText(*unit, unit->ConvertToBase(value), &value); break;
    }
    // The exact value is stored with its text, so a later read of an unedited box takes the exact
    // number and not the rounded text.
    ShowStoredNumber(edit, value, QString::fromStdString(text));
}

void TTwoPointDialog::ShowBaseValue(QLineEdit *edit, const UOM *unit, double value, ValueForm form)
{
    ShowValue(edit, unit, unit->ConvertFromBase(value), form);
}

std::string TTwoPointDialog::ConvertBoxes(const UOM *from, const UOM *to,
                                          std::initializer_list<FormedBox> boxes, QLineEdit *&refused)
{
    refused = nullptr;
    // With either unit missing, nothing is converted and no refusal is reported.
    if (!from || !to)
        return {};
    // Every value first: a box that cannot follow leaves all of them as they are.
    std::vector<std::pair<const FormedBox *, double>> converted;
    for (const FormedBox &box : boxes) {
        double value = 0.0;
        // An unedited box converts the exact value it keeps. An edited box is parsed from its text
        // in the old unit, and text that does not parse is skipped, so that box is left as it is.
        if (const std::optional<double> kept = UnchangedStoredNumber(box.edit))
            value = *kept;
        else if (!from->TryParseValueText(GetTrimmedControlText(box.edit), value))
            continue;
        const UnitChange change = ConvertForUnitChange(box.field, *from, *to, value);
        if (!change.refusal.empty()) {
            refused = box.edit;
            // This returns at the first refusal, before any box has been written.
            return change.refusal;
        }
        converted.emplace_back(&box, change.value);
    }
    const bool updating = m_updating;
    // The updating flag is raised while the new texts are written and then the caller's value is
    // restored, as FillStationLists does.
    m_updating = true;
    for (const auto &[box, value] : converted)
        ShowValue(box->edit, to, value, box->form);
    m_updating = updating;
    return {};
}

const KelvarinStation *TTwoPointDialog::SelectedStation(const QComboBox *box) const
{
    const int index = box->currentIndex();
    // A row index beyond the file's records, such as one left after the file shrank, gives null
    // instead of an out-of-range record.
    if (!m_stationFile || index < 0 || index >= m_stationFile->GetCount())
        return nullptr;
    // The lists are refilled at every change of the file, but a record that stands where the
    // chosen one stood is never taken for it.
    const KelvarinStation &station = m_stationFile->GetStation(index);
    return station.code == box->itemData(index).toInt() ? &station : nullptr;
}

UOM *TTwoPointDialog::UnitOfCode(int code) const
{
    EPSG_DB *db = GetDatabase();
    // Code 0 stands for no unit: an empty box or a Tag that was never set.
    if (!db || !db->UOMDAO || code == 0)
        return nullptr;
    try {
        // A lookup that throws is treated the same as a unit that is not found.
        return db->UOMDAO->GetByCode(code);
    } catch (const std::exception &) {
        return nullptr;
    }
}

UOM *TTwoPointDialog::SelectedUnit(const QComboBox *box) const
{
    return UnitOfCode(GetSelectedComboCode(box));
}

UOM *TTwoPointDialog::RememberedUnit(const QComboBox *box) const
{
    return UnitOfCode(GetTag(box));
}

void TTwoPointDialog::SelectUnit(QComboBox *box, int code)
{
    // Blocking the box keeps a selection made in code from reaching UOMChange.
    const QSignalBlocker block(box);
    SelectComboCode(box, code);
    // The Tag is updated only when the code was actually selected. If the box does not list that
    // unit, the Tag keeps naming the unit the values are written in.
    if (GetSelectedComboCode(box) == code)
        SetTag(box, code);
}

void TTwoPointDialog::ConvertUnitTexts(QComboBox *unitBox, std::initializer_list<FormedBox> boxes)
{
    QLineEdit *refused = nullptr;
    if (const std::string refusal =
            ConvertBoxes(RememberedUnit(unitBox), SelectedUnit(unitBox), boxes, refused);
        !refusal.empty()) {
        // Back to the unit the values are written in, before the message takes the focus.
        {
            const QSignalBlocker block(unitBox);
            // The box goes back to the Tag's unit, which is the one the unchanged values are still
            // written in.
            SelectComboCode(unitBox, GetTag(unitBox));
        }
        RefuseFieldWithMessage(refused, refusal);
        return;
    }
    // After a unit change, a point's boxes no longer hold the station's texts, so a later change
    // in the file will not re-show them. The distance and azimuth unit boxes match neither point.
    for (int point = 0; point < 2; ++point)
        if (unitBox == UnitBox(point))
            m_showsStation[point] = false;
    // The Tag is updated only after a successful conversion, which keeps it equal to the unit the
    // texts are now in.
    SetTag(unitBox, GetSelectedComboCode(unitBox));
}

bool TTwoPointDialog::TakeFromUnit(int from, int to, std::initializer_list<FormedBox> boxes)
{
    QComboBox *fromBox = UnitBox(from);
    QComboBox *toBox = UnitBox(to);
    // The from-point is read in the unit selected in its box. The to-point's values are in the
    // unit its Tag remembers, which can differ from its box's selection.
    const UOM *fromUnit = SelectedUnit(fromBox);
    const UOM *toUnit = RememberedUnit(toBox);
    // The units are compared as pointers, so no conversion happens only when both lookups returned
    // the same UOM object.
    if (fromUnit != toUnit) {
        QLineEdit *refused = nullptr;
        if (const std::string refusal = ConvertBoxes(toUnit, fromUnit, boxes, refused);
            !refusal.empty())
            return RefuseFieldWithMessage(refused, "Unable to compute\n\n" + refusal);
        m_showsStation[to] = false;
    }
    {
        const QSignalBlocker block(toBox);
        // The row index is copied from one box to the other, so both unit boxes must list the same
        // units in the same order for the to-box to show the from-unit.
        toBox->setCurrentIndex(fromBox->currentIndex());
    }
    // The Tag is set from the box's actual selection, not from `fromUnit`, so it names what the
    // box shows.
    SetTag(toBox, GetSelectedComboCode(toBox));
    return true;
}

void TTwoPointDialog::closeEvent(QCloseEvent *event)
{
    // The title bar's close hides the dialog; only Close frees it.
    event->accept();
}

bool TTwoPointDialog::ComputeDirection(QObject *sender, int &from, int &to, bool &direct) const
{
    // Compute 2 and Compute 1→2 both run from point 1 to point 2. Compute 1 and Compute 2→1 run
    // the other way.
    if (sender == Compute2Btn || sender == Compute12Btn) {
        from = 0;
        to = 1;
    } else if (sender == Compute1Btn || sender == Compute21Btn) {
        from = 1;
        to = 0;
    } else {
        return false;
    }
    // The "Compute Coords" buttons solve the direct problem. The 1-to-2 and 2-to-1 buttons solve
    // the inverse problem.
    direct = sender == Compute1Btn || sender == Compute2Btn;
    return true;
}

namespace {
// A list as wide as a short name, not as its longest one (unit and ellipsoid names run to 40
// characters): the three groups then keep about the window's designed width, which fits the
// screen of a scaled laptop; the open list shows every name whole.
void FitToNames(QComboBox *combo, int characters = 7)
{
    // The closed list is sized by `characters` and not by its longest item. The station lists pass
    // 12 and the other lists use the default of 7.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(characters);
    // A name cut short in the closed list is read whole in its tip.
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo](const QString &text) { combo->setToolTip(text); });
}
} // namespace

void TTwoPointDialog::BuildPointGroup(int point, const char *firstName, const char *firstLabel,
                                      const char *secondName, const char *secondLabel,
                                      QLineEdit *&first, QLineEdit *&second, QComboBox **ellipsoid,
                                      QToolButton **ellipsoidBtn)
{
    QGroupBox *group = point == 0 ? GroupBox1 : GroupBox2;
    const std::string n = std::to_string(point + 1);
    auto *station = new QComboBox(group);
    station->setObjectName(QString::fromStdString("Station" + n));
    FitToNames(station, 12);
    station->setMaxVisibleItems(12);
    // The Tag of the station box holds its point, 0 or 1, which StationFormBtnClick turns into
    // "Station 1" or "Station 2".
    SetTag(station, point);
    QToolButton *stationBtn = DetailButton(group, ("Station" + n + "FormBtn").c_str(), "Station Details");
    first = ResultEdit(group, (firstName + n).c_str());
    second = ResultEdit(group, (secondName + n).c_str());
    auto *units = new QComboBox(group);
    units->setObjectName(QString::fromStdString("Units" + n));
    FitToNames(units);
    QToolButton *unitsBtn = DetailButton(group, ("Units" + n + "FormBtn").c_str(), "UOM Details");

    QGridLayout *grid = Grid(group);
    grid->addWidget(station, 0, 0, 1, 2);
    grid->addWidget(stationBtn, 0, 2);
    grid->addWidget(new QLabel(firstLabel, group), 1, 0);
    grid->addWidget(first, 1, 1, 1, 2);
    grid->addWidget(new QLabel(secondLabel, group), 2, 0);
    grid->addWidget(second, 2, 1, 1, 2);
    // The unit list under its label, across the group: wide enough for a long unit name whole.
    grid->addWidget(new QLabel("Units:", group), 3, 0, 1, 3);
    grid->addWidget(units, 4, 0, 1, 2);
    grid->addWidget(unitsBtn, 4, 2);
    // Rows 0–4 are fixed: station, the two coordinates, the Units label and the unit box. The
    // ellipsoid, when present, takes row 5 and pushes the compute and save buttons one row down.
    int row = 5;
    if (ellipsoid && ellipsoidBtn) {
        *ellipsoid = new QComboBox(group);
        (*ellipsoid)->setObjectName(QString::fromStdString("Ellipsoid" + n));
        FitToNames(*ellipsoid);
        *ellipsoidBtn = DetailButton(group, ("Ellipsoid" + n + "FormBtn").c_str(), "Ellipsoid Details");
        grid->addWidget(new QLabel("Ellipsoid:", group), row, 0);
        grid->addWidget(*ellipsoid, row, 1);
        grid->addWidget(*ellipsoidBtn, row, 2);
        ++row;
    }
    grid->addWidget(point == 0 ? Compute1Btn : Compute2Btn, row++, 0, 1, 3);
    grid->addWidget(point == 0 ? Save1Btn : Save2Btn, row++, 0, 1, 3);
    // The stretch row below the buttons takes any extra height, so the fields stay at the top.
    grid->setRowStretch(row, 1);

    (point == 0 ? Station1 : Station2) = station;
    (point == 0 ? Station1FormBtn : Station2FormBtn) = stationBtn;
    // These are the boxes NoteInput checks to tell which point an input belongs to.
    m_pointBoxes[point][0] = first;
    m_pointBoxes[point][1] = second;
    (point == 0 ? Units1 : Units2) = units;
    (point == 0 ? Units1FormBtn : Units2FormBtn) = unitsBtn;
}

QLineEdit *TTwoPointDialog::BuildResultGroup(const char *extraName, const char *extraLabel,
                                             bool extraLast)
{
    QGroupBox *group = GroupBox12;
    QGridLayout *grid = Grid(group);
    Distance = ResultEdit(group, "Distance");
    DistanceUnits = new QComboBox(group);
    DistanceUnits->setObjectName("DistanceUnits");
    FitToNames(DistanceUnits);
    DistanceUnitsFormBtn = DetailButton(group, "DistanceUnitsFormBtn", "UOM Details");
    Azimuth = ResultEdit(group, "Azimuth");
    AzimuthUnits = new QComboBox(group);
    AzimuthUnits->setObjectName("AzimuthUnits");
    FitToNames(AzimuthUnits);
    AzimuthUnitsFormBtn = DetailButton(group, "AzimuthUnitsFormBtn", "UOM Details");
    QLineEdit *extra = ResultEdit(group, extraName);

    // With `extraLast` false the rows are: Distance 0, its Units label 1, its units 2, Azimuth 3,
    // the extra edit 4, the Azimuth Units label 5, its units 6, then the buttons at 7 and 8. With
    // `extraLast` true the extra edit moves to row 7, after the azimuth units.
    int row = 0;
    auto addEdit = [&](const char *label, QLineEdit *edit) {
        grid->addWidget(new QLabel(label, group), row, 0);
        grid->addWidget(edit, row++, 1, 1, 2);
    };
    // A unit list under its label, across the group, as the points' lists stand.
    auto addUnits = [&](QComboBox *box, QToolButton *button) {
        grid->addWidget(new QLabel("Units:", group), row++, 0, 1, 3);
        grid->addWidget(box, row, 0, 1, 2);
        grid->addWidget(button, row++, 2);
    };
    addEdit("Distance:", Distance);
    addUnits(DistanceUnits, DistanceUnitsFormBtn);
    addEdit("Azimuth:", Azimuth);
    if (!extraLast)
        addEdit(extraLabel, extra);
    addUnits(AzimuthUnits, AzimuthUnitsFormBtn);
    if (extraLast)
        addEdit(extraLabel, extra);
    grid->addWidget(Compute12Btn, row++, 0, 1, 3);
    grid->addWidget(Compute21Btn, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
    return extra;
}

void TTwoPointDialog::ConnectControls(std::initializer_list<QLineEdit *> edits)
{
    for (QLineEdit *edit : edits)
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { InputChange(edit); });
    // `activated` fires only when the user picks a station. A refill, or a selection made in code,
    // does not reach InputChange.
    for (QComboBox *box : {Station1, Station2})
        connect(box, &QComboBox::activated, this, [this, box] { InputChange(box); });
    // The station a point's box picks, as it is when picked: the box is filled again at every
    // change of the file, with the signals held.
    for (int point = 0; point < 2; ++point)
        connect(StationBox(point), &QComboBox::currentIndexChanged, this, [this, point] { NotePickedStation(point); });
    // Unit boxes convert only on the user's pick; selections made in code go through SelectUnit
    // with signals blocked.
    for (QComboBox *box : {Units1, Units2, DistanceUnits, AzimuthUnits})
        connect(box, &QComboBox::activated, this, [this, box] { UOMChange(box); });
    for (QToolButton *b : {Units1FormBtn, Units2FormBtn, DistanceUnitsFormBtn, AzimuthUnitsFormBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { UnitsFormBtnClick(b); });
    for (QToolButton *b : {Station1FormBtn, Station2FormBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { StationFormBtnClick(b); });
    for (QPushButton *b : {Compute1Btn, Compute2Btn, Compute12Btn, Compute21Btn})
        connect(b, &QPushButton::clicked, this, [this, b] { ComputeBtnClick(b); });
    for (QPushButton *b : {Save1Btn, Save2Btn})
        connect(b, &QPushButton::clicked, this, [this, b] { SaveBtnClick(b); });
    // The buttons were made with the frame, before the fields they use.
    OrderTabsByLayout(this);
}

QComboBox *TTwoPointDialog::UnitBoxOfButton(QObject *button) const
{
    // Any sender other than the first three buttons resolves to the azimuth unit box.
    return button == Units1FormBtn          ? Units1
           : button == Units2FormBtn        ? Units2
           : button == DistanceUnitsFormBtn ? DistanceUnits
                                            : AzimuthUnits;
}

Datum *TTwoPointDialog::DatumOfCRS(int crsCode) const
{
    EPSG_DB *db = GetDatabase();
    // CRS code 0 means no CRS is set, and an exception from the lookup is treated as no CRS, so
    // both return null.
    if (!db || !db->CoordRefSysDAO || crsCode == 0)
        return nullptr;
    try {
        if (CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(crsCode))
            return crs->datum;
    } catch (const std::exception &) {
    }
    return nullptr;
}

Ellipsoid *TTwoPointDialog::EllipsoidOfCRS(int crsCode) const
{
    Datum *datum = DatumOfCRS(crsCode);
    return datum ? datum->ellipsoid : nullptr;
}

void TTwoPointDialog::SaveStation(KelvarinStation &record, Domain::StationGiven given, int page)
{
    const std::string unable = "Unable to save the station:\n\n";
    // A record with no geographic CRS first takes the station file's default, which may still
    // leave both CRS codes at 0.
    if (m_stationFile && record.geog_crs_code == 0)
        m_stationFile->SetDefaultCRS(record);
    // A leg carries no height: the new point's height and elevation are not known, and are not
    // the template's; without a height it has no geocentric coordinates either.
    record.height = record.elevation = record.X = record.Y = record.Z = 0.0;
    record.height_uom_code = record.elevation_uom_code = record.geocen_uom_code = 0;
    if (record.geog_crs_code == 0 && record.grid_crs_code == 0) {
        // No CRS to derive anything on: the point's own coordinates, and no factors.
        record.convergence = record.scale_factor = StationNotComputed;
    } else {
        EPSG_DB *db = GetDatabase();
        const std::string reason =
            db ? Domain::CompleteStationPosition(record, given, *db) : std::string("no database is open");
        if (!reason.empty()) {
            ErrorBox(unable + "No position can be computed for it: " + reason);
            return;
        }
    }
    // The station file writes itself through a temporary file; a write that fails keeps the
    // file as it was, and the user hears of it.
    const int index = m_stationFile ? m_stationFile->AddStation(record) : -1;
    // A negative index means the append failed, and the station file's error text becomes the
    // message.
    if (index < 0) {
        ErrorBox(unable +
                 (m_stationFile ? m_stationFile->GetErrorText() : std::string("no station file")));
        return;
    }
    // The station details window opens on the new record's index, at the page the caller asked
    // for.
    ShowStationForm(nullptr, page, index, 0, 0, GetDatabase(), m_stationFile);
}

void TTwoPointDialog::StationFormBtnClick(QObject *sender)
{
    QComboBox *box = sender == Station1FormBtn ? Station1 : Station2;
    // SelectedStation also checks the code, so a row whose record has shifted is refused in the
    // same way as having no selection.
    if (!SelectedStation(box)) {
        RefuseFieldWithMessage(box, "Station Details\n\nStation " + std::to_string(GetTag(box) + 1) +
                                        ": no station is chosen");
        return;
    }
    // The box's current index is safe to use here because SelectedStation has just matched it to
    // the chosen station's code.
    ShowStationForm(nullptr, PreviousGeographicPage, box->currentIndex(), 0, 0, GetDatabase(), m_stationFile);
}

void TTwoPointDialog::CloseBtnClick()
{
    Release();
}

} // namespace Gui
