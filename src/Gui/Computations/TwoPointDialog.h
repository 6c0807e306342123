// What the geodetic and the grid forward/inverse dialogs share: two points, each from the
// station file or typed, a distance and an azimuth between them, four compute buttons, two save
// buttons, units remembered per unit box, and the colours that tell fresh results from values an
// edit has made stale.
//
// The station lists follow the station file through its observer. A point's station is held by
// its code, not by its place in the list: when the file changes (another window, another copy of
// the program) the list is refilled and the same station is chosen again wherever it now stands.
// A station no longer in the file leaves its point without a station, and the dialog says so;
// no other station ever takes its place, not even one that was given its code (a code is given
// again once its station is deleted): a point keeps its station only while the station under its
// code has the name or the place that the chosen station had. A station changed elsewhere is shown again while its
// point's boxes still hold what the station gave them; what the user typed stays.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Domain/Stations/StationFile.h"
#include "Domain/Stations/StationPosition.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Logic/StationPicks.h"

class QComboBox;
class QGroupBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Domain::EPSG {
class Datum;
class Ellipsoid;
class UOM;
} // namespace Domain::EPSG

namespace Gui {

// Light green: agrees with the last computation; light red: made stale by an edit.
inline const QColor FreshColour(192, 255, 192);
inline const QColor StaleColour(255, 192, 192);

class TTwoPointDialog : public DBForm, public StationFileObserver {
    Q_OBJECT
public:
    // Detaches from the station file.
    ~TTwoPointDialog() override;

    void LoadEntity(int) override {}
    void StationFileChanged(int index) override;
    // Units and ellipsoids are those of the active database, chosen by code.
    bool FollowsActiveDatabase() const override { return true; }

    QComboBox *Station1 = nullptr;
    QComboBox *Station2 = nullptr;
    QToolButton *Station1FormBtn = nullptr;
    QToolButton *Station2FormBtn = nullptr;
    QComboBox *Units1 = nullptr;
    QComboBox *Units2 = nullptr;
    QToolButton *Units1FormBtn = nullptr;
    QToolButton *Units2FormBtn = nullptr;
    QLineEdit *Distance = nullptr;
    QComboBox *DistanceUnits = nullptr;
    QToolButton *DistanceUnitsFormBtn = nullptr;
    QLineEdit *Azimuth = nullptr;
    QComboBox *AzimuthUnits = nullptr;
    QToolButton *AzimuthUnitsFormBtn = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox12 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QPushButton *Compute1Btn = nullptr;
    QPushButton *Compute2Btn = nullptr;
    QPushButton *Compute12Btn = nullptr;
    QPushButton *Compute21Btn = nullptr;
    QPushButton *Save1Btn = nullptr;
    QPushButton *Save2Btn = nullptr;
    QPushButton *CloseBtn = nullptr;

    StationFile *GetStationFile() const { return m_stationFile; }

    // The handlers of the controls both dialogs have, each with its sender.
    virtual void InputChange(QObject *sender) = 0;
    virtual void UOMChange(QObject *sender) = 0;
    virtual void UnitsFormBtnClick(QObject *sender) = 0;
    virtual void ComputeBtnClick(QObject *sender) = 0;
    virtual void SaveBtnClick(QObject *sender) = 0;
    // A station's "..." opens the station details window on the station chosen on its side.
    void StationFormBtnClick(QObject *sender);

public slots:
    void CloseBtnClick();

protected:
    static constexpr int UomEntityType = 15;
    // Pages of the station details window: the previous geographic coordinates, the geocentric
    // page (computing from geographic coordinates) and the grid page (computing from grid ones).
    static constexpr int PreviousGeographicPage = 0;
    static constexpr int GeocentricPage = 1;
    static constexpr int GridPage = 2;

    // Sets the updating flag for a handler and clears it on every way out.
    struct UpdatingScope {
        explicit UpdatingScope(bool &flag) : flag_(flag) { flag_ = true; }
        ~UpdatingScope() { flag_ = false; }
        bool &flag_;
    };

    TTwoPointDialog(QWidget *owner, StationFile *stationFile, Domain::EPSG::EPSG_DB *db);

    // One point's group: station box, two coordinate edits, unit box, with an ellipsoid box when
    // `ellipsoid` is given, then its compute and save buttons.
    void BuildPointGroup(int point, const char *firstName, const char *firstLabel,
                         const char *secondName, const char *secondLabel, QLineEdit *&first,
                         QLineEdit *&second, QComboBox **ellipsoid, QToolButton **ellipsoidBtn);
    // The middle group: distance and azimuth with their units and one more edit (back azimuth
    // before the azimuth unit, or the scale factor after it), then the two inverse buttons.
    QLineEdit *BuildResultGroup(const char *extraName, const char *extraLabel, bool extraLast);
    // Connects the handlers of every control (the edits given raise InputChange).
    void ConnectControls(std::initializer_list<QLineEdit *> edits);
    // The unit box of a "..." unit button.
    QComboBox *UnitBoxOfButton(QObject *button) const;
    // The datum of a CRS, and its ellipsoid; null when any of them is missing.
    Domain::EPSG::Datum *DatumOfCRS(int crsCode) const;
    Domain::EPSG::Ellipsoid *EllipsoidOfCRS(int crsCode) const;
    // Completes the record from its `given` coordinates through its CRSs (a record without a
    // template takes the station file's default CRS first), so that it holds one position and
    // nothing of the template's point; then appends it to the station file and opens the station
    // details window on it at that page. A position that cannot be completed, or a failed write,
    // is reported; nothing is saved and nothing opens.
    void SaveStation(KelvarinStation &record, Domain::StationGiven given, int page);

    // A station chosen for a point: its values written into the point's boxes (with its unit,
    // and its ellipsoid where the dialog has one).
    virtual void ShowStationValues(int point, const KelvarinStation &station) = 0;
    // Whether the two records give the point's boxes different values.
    virtual bool ShowsOtherValues(const KelvarinStation &a, const KelvarinStation &b) const = 0;
    // A point's station is no longer in the file: what was computed from it goes. What the
    // dialog says of it (empty for nothing).
    virtual std::string StationGone(int /*point*/) { return {}; }
    // Shows the station's values in the point's boxes and notes that they are the station's.
    void ShowStation(int point, const KelvarinStation &station);
    // An input of the user (or a computation) into a point's coordinate boxes: they no longer
    // hold what the point's station gave them.
    void NoteInput(QObject *sender);

    // The three group boxes and the bottom bar with the compute, save and close buttons; the
    // subclass fills the groups' grids.
    void BuildFrame(const char *caption, int width, int height);
    QGridLayout *Grid(QGroupBox *group) const;
    QToolButton *DetailButton(QWidget *parent, const char *name, const char *hint);
    QLineEdit *ResultEdit(QWidget *parent, const char *name);

    void FillStationLists();
    // Selects the unit (when the box lists it) and remembers its code in the box's Tag.
    void SelectUnit(QComboBox *box, int code);
    // The unit of the box's selection, of its remembered code, of a code; null when none.
    Domain::EPSG::UOM *SelectedUnit(const QComboBox *box) const;
    Domain::EPSG::UOM *RememberedUnit(const QComboBox *box) const;
    Domain::EPSG::UOM *UnitOfCode(int code) const;

    // How a box writes a value of its unit: eastings and northings as general numbers (up to 15
    // significant digits), latitudes and longitudes in the unit's form, distances to a tenth of
    // a millimetre, azimuths in the unit's form within 0 to below a full turn.
    enum ValueForm { vfCoordinate, vfLatitude, vfLongitude, vfDistance, vfAzimuth };
    // A box, the form it writes its value in, and its name in messages ("Easting 2").
    struct FormedBox {
        QLineEdit *edit;
        ValueForm form;
        std::string field;
    };
    // Shows a value of the unit (`value` in that unit, or in base units, metres and radians) in
    // the box in its form, and keeps the value beside the text: while the text is unchanged, a
    // computation or a unit change takes that value, not the rounded text. A coordinate needs
    // no unit.
    static void ShowValue(QLineEdit *edit, const Domain::EPSG::UOM *unit, double value, ValueForm form);
    static void ShowBaseValue(QLineEdit *edit, const Domain::EPSG::UOM *unit, double value, ValueForm form);
    // The boxes' values from one unit into another, each shown in its form in the new unit: the
    // value a box keeps, else its text read in the old unit. A text that is no value of the old
    // unit (an empty one too) stays as it is. A value that has no finite value in the new unit
    // (ConvertForUnitChange) refuses the whole change: no box changes, and the refusal comes
    // back with its box in `refused`. Empty when the boxes were converted.
    std::string ConvertBoxes(const Domain::EPSG::UOM *from, const Domain::EPSG::UOM *to,
                             std::initializer_list<FormedBox> boxes, QLineEdit *&refused);
    // A unit box's change: its boxes from its remembered unit into its selected one, which it
    // then remembers. A change the values cannot follow is refused by name: the box goes back to
    // its remembered unit and the values stay.
    void ConvertUnitTexts(QComboBox *unitBox, std::initializer_list<FormedBox> boxes);
    static void SetColour(QLineEdit *edit, const QColor &colour);
    // The value of a box in `unit` (the value it keeps, else its text), in base units (metres,
    // radians), or in the unit itself with `toBase` false. A text that is not a whole value of
    // the unit is refused with the field's name, and the caller computes nothing. A latitude (`geographicAxis` 0) or a
    // longitude (1), read into radians, is refused by name as well when it lies outside
    // -90..90 or -180..180 degrees.
    static bool ReadUnitField(QLineEdit *edit, const std::string &field,
                              const Domain::EPSG::UOM *unit, double &value, bool toBase = true,
                              int geographicAxis = -1);
    // The fields of one step of a computation, read in order; at the first refusal the boxes of
    // `results` are cleared (ClearResults) and the answer is false.
    struct UnitField {
        QLineEdit *edit;
        std::string name;
        const Domain::EPSG::UOM *unit;
        double *baseValue;
        int geographicAxis = -1; // 0 latitude, 1 longitude: range checked
    };
    static bool ReadUnitFields(const std::vector<UnitField> &fields,
                               const std::vector<QLineEdit *> &results);
    // A value a computation gives for a box: the box, its name in messages, the unit and form it
    // is shown in, and the value in base units (metres, radians).
    struct ResultValue {
        QLineEdit *edit;
        std::string name;
        const Domain::EPSG::UOM *unit;
        double baseValue;
        ValueForm form;
    };
    // Shows the values, each in its unit and form, when every one of them is a finite number in
    // its unit. Otherwise none is shown: the boxes of `results` are cleared (ClearResults),
    // "Unable to compute" names the first value that is not finite, and the answer is false.
    static bool ShowResults(const std::vector<ResultValue> &values,
                            const std::vector<QLineEdit *> &results);
    // The boxes a computation needs, each with whether its unit or ellipsoid was found and the
    // reason that names it ("Units 1: no unit of the database is chosen"); the first one not
    // found is refused with "Unable to compute" and its reason, and the answer is false.
    struct NeededBox {
        bool found;
        QWidget *box;
        std::string reason;
    };
    static bool NeededBoxesFound(std::initializer_list<NeededBox> boxes);
    static std::string NoUnitChosen(const std::string &field);
    // What a stopped computation leaves: the boxes it would have written are emptied and marked
    // stale, so no earlier value passes for its result.
    static void ClearResults(const std::vector<QLineEdit *> &results);
    // A distance in the unit as its text, to 0.1 mm: more decimals than a survey can use only
    // hide the value.
    static std::string DistanceText(const Domain::EPSG::UOM *unit, double value);
    // The station record selected in a station box, found by the code the box holds for it;
    // null for no selection.
    const KelvarinStation *SelectedStation(const QComboBox *box) const;

    // The compute buttons: from-point (0 or 1), to-point and whether the problem is the direct
    // one; false for a sender that is no compute button.
    bool ComputeDirection(QObject *sender, int &from, int &to, bool &direct) const;

    // Before a computation the to-point takes the from-point's unit: its values are converted
    // from the unit they were written in, and its unit box remembers the new unit. False, after
    // the refusal that names the box, when a value cannot follow (ConvertBoxes): nothing changes
    // and nothing is computed.
    bool TakeFromUnit(int from, int to, std::initializer_list<FormedBox> boxes);
    void closeEvent(QCloseEvent *event) override;

    QComboBox *StationBox(int point) const { return point == 0 ? Station1 : Station2; }
    QComboBox *UnitBox(int point) const { return point == 0 ? Units1 : Units2; }

    StationFile *m_stationFile = nullptr;
    bool m_updating = false;

private:
    // Each point's coordinate boxes, its station as its boxes were filled from it, and whether
    // they still hold what it gave them.
    QLineEdit *m_pointBoxes[2][2] = {};
    // Each point's station as it was when chosen, or when its list was last filled.
    PickedStation m_pickedStation[2];
    void NotePickedStation(int point);
    KelvarinStation m_shownStation[2];
    bool m_showsStation[2] = {false, false};
};

} // namespace Gui
