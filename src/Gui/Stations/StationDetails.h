// The station details window: one station of a station file, its geographic, geocentric and grid
// coordinates side by side with their units, recomputed from the one edited, moved to another
// CRS, saved, copied, added, deleted, and stepped through.
//
// The window holds its station by code, not by position: when another window deletes an earlier
// station the window follows its own station to its new position, and when its station is gone
// it says so and closes. Nothing it does touches another station or a position outside the file.
//
// A code is given again once its station is deleted, so after another copy of the program wrote
// the file the record under the window's code may be another station. The window follows its
// station look by look, each version compared with the one seen before it (Domain::IsSameStation):
// a station renamed in one look and moved in the next is still its own. A record changed in both
// its name and its place within one look may be the station changed or another one given the
// code: the window says so, naming it, and a window without edits closes, while one with edits
// stays and saves onto it only after a question saying that it may be another station. A station
// seen deleted stays deleted: the window closes, or stays with its edits and refuses to save
// them, naming the station that bears the code now whenever one does; nothing typed vanishes
// unseen.
//
// A save writes only what was changed in the window, on the record as the file holds it now
// (Domain::MergeStationFields, from the record as the window showed it), a value with its unit
// and the position whole: what another copy changed and the window did not keeps the other
// copy's value, with no question, and so does what the window only showed in another unit. A
// value or a position both changed is asked about by name, with both versions as the window
// shows them; Yes writes the window's, whole, and No keeps the other copy's while the window
// keeps its own in view, unsaved.
//
// What it computes, how its texts follow their units and how its numbers are read on Save are
// the rules of Gui/Logic/StationDetailsRules.h: the window hands them its fields and shows what
// they wrote or refused.
#pragma once

#include <array>
#include <vector>
#include <string>

#include <QColor>
#include <QPoint>

#include "Domain/Stations/StationFields.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Logic/StationDetailsRules.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace Domain::EPSG {
class CoordRefSys;
class UOM;
} // namespace Domain::EPSG

namespace Gui {

class TStationDetails : public DBForm, public StationFileObserver {
    Q_OBJECT
public:
    // page 0 "Previous Geographic", 1 "Geocentric" (geographic compute enabled), 2 "Grid" (grid
    // compute enabled); top 0 centres the window.
    TStationDetails(QWidget *owner, int page, int stationIndex, int top, int left,
                    Domain::EPSG::EPSG_DB *db, StationFile *file);
    ~TStationDetails() override;

    static const QColor FreshColour; // 192, 255, 192
    static const QColor StaleColour; // 255, 192, 192
    static constexpr char BothCaption[] = "Compute\nGeocentric\nand\nGrid\nCoordinates";
    static constexpr char GeocentricCaption[] = "Compute\nGeocentric\nCoordinates";
    static constexpr char GridCaption[] = "Compute\nGrid\nCoordinates";

    // ---- DBForm
    void LoadEntity(int) override {}
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;
    void RefreshEntityList(int entityType) override;
    void RefreshAllEntityLists() override;
    // ---- StationFileObserver
    void StationFileChanged(int position) override;

    void ShowGridAxisLabels(Domain::EPSG::CoordRefSys *crs);
    bool ComputeGeocentric();
    bool ComputeGrid();
    void ComputeGeographicFromGeocentric();
    void ComputeGeographicFromGrid();
    // The coordinates from the previous geographic CRS, the one they are in, into the geographic
    // CRS. False when that cannot be done, with the reason in `why`: no transformation between
    // the two, none chosen among several, or one that fails for these coordinates.
    bool TransformToNewGeographicCRS(std::string &why);
    // "Change": the station to another CRS. Its coordinates are transformed from the CRS they
    // are in; when they cannot be, one question says why and offers the change with the
    // coordinates cleared (Yes) or no change at all (No). A coordinate that does not read stops
    // the change before anything is asked. The previous geographic CRS is always the one the
    // coordinates are in: the new one after a transformation or a clearing, the former one when
    // the change does not go ahead.
    void ChangeGeographicCRS();
    // Validates and saves; a failed save shows "UNABLE TO SAVE DATA" with the file's reason. A
    // save that went through shows the record as stored, and the window counts as saved.
    bool SaveStation();

    int GetStationIndex() const { return stationIndex_; }
    int GetStationCode() const { return stationCode_; }
    // The station shown was deleted while the window held edits, which it keeps in view.
    bool IsStationGone() const { return gone_; }
    // The record under the window's code may be another station (see the head of this file).
    bool IsStationUnsure() const { return unsure_; }
    Domain::EPSG::CoordRefSys *GetGeographicCRS() const { return geogCRS_; }
    Domain::EPSG::CoordRefSys *GetGridCRS() const { return gridCRS_; }
    static bool IsFresh(const QLineEdit *edit);
    static bool IsStale(const QLineEdit *edit);
    // The width a coordinate field needs to show `sample` whole in its font and style.
    static int FieldWidthFor(const QLineEdit *edit, const QString &sample);

    // Handlers (object names as in the window's design).
    void NameChange();
    void CRSChange();
    void GeoChange(QObject *sender);
    void CartChange(QObject *sender);
    void GridChange(QObject *sender);
    void ProjChange();
    void UOMChange(QComboBox *sender);
    void CRSButtonClick();
    void UnitsBtnClick(QComboBox *combo);
    void ProjectionBtnClick();
    void GeoComputeButtonClick();
    void CartComputeButtonClick();
    void GridComputeButtonClick();
    void SelectGeogCRSButtonClick();
    void SaveBtnClick();
    void NewBtnClick();
    void CopyBtnClick();
    void DeleteBtnClick();
    void NextPrevBtnClick(bool next);
    void CloseBtnClick();
    void OpenNewRecord(bool copy);

    // The button bar of the base, public here as the window's other controls.
    using DBForm::CloseBtn;
    using DBForm::CopyBtn;
    using DBForm::DeleteBtn;
    using DBForm::NewBtn;
    using DBForm::NextBtn;
    using DBForm::PreviousBtn;
    using DBForm::SaveBtn;

    QLabel *EPSGCode;
    QLineEdit *Name, *CRS, *Lat, *Lon, *Height, *Epoch;
    QComboBox *Deprecated, *GeoUnits, *HeightUnits, *CartUnits, *GridUnits, *ElevationUnits;
    QPushButton *CRSButton, *SelectGeogCRSButton, *GeoUnitsBtn, *HeightUnitsBtn, *GeoComputeButton;
    QTabWidget *PageControl;
    QWidget *GeogSheet, *CartSheet, *GridSheet, *GeneralSheet;
    QLineEdit *CRS0, *Lat0, *Lon0, *Height0;
    QLineEdit *X, *Y, *Z;
    QPushButton *CartUnitsBtn, *CartComputeButton;
    QLineEdit *Projection, *E, *N, *Elevation, *Convergence, *ScaleFactor;
    QLabel *Axis1, *Axis2;
    QPushButton *ProjectionBtn, *GridUnitsBtn, *ElevationUnitsBtn, *GridComputeButton;
    QPlainTextEdit *Remarks, *InformationSource;
    QLineEdit *DataSource, *RevisionDate;

    // ---- Following the active database: units and CRSs are taken again by code.
    bool FollowsActiveDatabase() const override { return true; }

protected:
    // "Record not saved" with Yes (save), No (drop) and Cancel (stay open).
    bool QueryCloseEdits() override;
    void DatabaseSwitched() override;

private:
    // The unit lists: angle units for latitude and longitude, length units for the others;
    // units of those kinds only, no rates.
    void FillUnitLists();
    bool HasStation() const;
    // Whether every shown value equals that of the record (IsUnchanged with the stored one).
    bool IsUnchangedFrom(const KelvarinStation &record);
    const KelvarinStation &Stored() const;
    Domain::EPSG::UOM *SelectedUnit(const QComboBox *combo) const;
    Domain::EPSG::UOM *UnitByCode(int code) const;
    Domain::EPSG::CoordRefSys *CRSByCode(int code) const;
    void SetColour(std::initializer_list<QLineEdit *> edits, const QColor &colour);
    void SetText(QLineEdit *edit, const std::string &text);
    void UpdateNavigation();
    // The fields and unit lists as the rules see them, and back: the texts of `fields` and the
    // remembered unit (Tag) of every list, written with updating set.
    QLineEdit *Field(StationField field) const;
    QComboBox *UnitList(StationUnitList list) const;
    UnitLookup Units() const;
    StationSheet Sheet() const;
    void ShowSheet(const StationSheet &sheet, std::initializer_list<StationField> fields);
    // Shows what an operation refused or could not do (the refused field's page shown and the
    // field focused); false.
    bool Refuse(const StationOutcome &outcome);
    // Refuses a save while a unit list's values are written in a unit the active database lacks
    // (chosen before a switch; UnitsNotReadable), naming the list and the unit; true when none is.
    bool AcceptUnitsReadable();
    // A unit chosen in `list` over stored values of the station's unit that the active database
    // lacks cannot convert them, and would only relabel them: the list goes back to no choice and
    // the refusal says why; elsewhere the choice stands.
    void RefuseUnconvertibleChoice(StationUnitList list, const StationSheet &sheet);
    // The CRS field: the grid CRS's name, else the geographic CRS's; a CRS the station holds
    // that the active database lacks as its code (NotInActiveDatabaseText), never blank.
    void ShowCRSName();
    // The projection of the grid CRS, or what stands for it when the grid CRS is not found.
    void ShowProjectionName();
    // A unit list without a choice (a unit code the active database lacks) shows that code.
    void ShowMissingUnits();
    // The reason a computation needing the geographic CRS (and the grid CRS with `grid`) cannot
    // be done when the station's CRS is not in the active database; empty when it can.
    std::string MissingCRSReason(bool grid) const;
    // Whether the window shows what ShowEntity last showed, nothing edited or computed since.
    bool ShowsWhatItShowed();
    // Whether the fields outside the sheet (name, CRS codes, texts, deprecated) equal the record's.
    bool ShowsRecordFields(const KelvarinStation &record) const;
    // "Record not saved", naming the station (code and stored name) and its file, "Save now?".
    std::string UnsavedQuestion() const;
    // "Station <code> <name>" as the questions name the station.
    std::string StationNamed() const;
    // "Station <code>: <name shown>".
    void ShowCaption();
    // The record as the window shows it (`s`): the record it showed with the values typed over
    // it, a value left as shown kept to the last bit. False when a field does not read (said).
    bool ReadShown(KelvarinStation &s);
    // Whether the save may write on the record stored now under the window's code, and what
    // (toWrite_): the groups of `mine` changed from the record shown, on the record stored now. A
    // record that may be another station is written on only after a question saying so; groups
    // both changed are asked about, and those whose other value the user keeps go into `kept`.
    // Asked again when the record changed during a question.
    bool AcceptStoredRecord(const KelvarinStation &mine, std::vector<Domain::StationFieldConflict> &kept);
    // SaveStation but for what the file told meanwhile.
    bool SaveShownStation();
    // No station bears the window's code any more: said, and the window closes, or stays with its
    // edits (gone_).
    void StationGone();
    // The record under the window's code may be another station: said, and the window closes, or
    // stays with its edits (unsure_).
    void StationUnsure();
    // "Station <code> \"<name>\"" of the station shown.
    std::string ShownNamed() const;
    // What the user is told of the station shown being gone, naming the station now under its
    // code when there is one.
    std::string GoneText(const KelvarinStation *now) const;
    // What the user is told of the record `now` under the code, which may be another station.
    std::string UnsureText(const KelvarinStation &now) const;
    // Shows the record; it becomes the one shown (shown_).
    void ShowRecord(const KelvarinStation &record);
    // Follows the station shown to another code, where the file holds it unchanged but for its
    // code (and nowhere else so); false when it holds no such record.
    bool FollowMovedStation();

    bool updating_ = false;
    int stationIndex_ = -1;
    int stationCode_ = 0;
    bool deleting_ = false;
    // The station shown was deleted while the window held edits: they stay to be seen, are never
    // saved, and the window counts as changed from what it showed (shown_).
    bool gone_ = false;
    std::string goneText_; // what the user was told of it
    // The record under the code may be another station, and the window holds edits: a save asks
    // first (unsureText_).
    bool unsure_ = false;
    std::string unsureText_;
    // A save is under way (its questions included): the file's news is judged once it is over,
    // so that nothing closes the window or changes what it shows in the middle of it.
    bool saving_ = false;
    bool heard_ = false; // the file told of a change meanwhile
    bool refused_ = false; // the last computation or save stopped at a field that does not read
    Domain::EPSG::CoordRefSys *geogCRS_ = nullptr;
    Domain::EPSG::CoordRefSys *prevGeogCRS_ = nullptr;
    Domain::EPSG::CoordRefSys *gridCRS_ = nullptr;
    Domain::EPSG::CoordRefSys *prevGridCRS_ = nullptr;
    // The CRSs the station is in, by code: those it was shown with until a CRS change goes
    // ahead. A code the active database lacks (a CRS of the other database) stays and is saved
    // as it is; the CRSs above are these codes looked up in the active database.
    int geogCode_ = 0;
    int gridCode_ = 0;
    StationFile *stationFile_ = nullptr;
    // The record the window's values were made on: as ShowEntity last showed it (but for fields
    // whose value here the user kept after a save).
    KelvarinStation shown_;
    KelvarinStation seen_;    // the record under the code as last seen, which the next is judged by
    KelvarinStation toWrite_; // what the save under way writes
    StationSheet shownSheet_; // the fields and unit lists as ShowEntity last showed them
    // The unit code each list stands for: the stored one, or the one chosen before a database
    // switch; shown in a list whose unit the active database lacks.
    std::array<int, ulListCount> unitCodes_{};
};

} // namespace Gui
