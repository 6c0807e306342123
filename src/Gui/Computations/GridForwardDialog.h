// "Grid Forward/Inverse": the forward and inverse problems on the plane of a projected CRS
// (eastings, northings, grid bearings clockwise from grid north), and between two stations the
// scale factor, plane distance over geodesic distance. A point can be saved as a new station.
#pragma once

#include "Domain/Computations/GridComputations.h"
#include "Gui/Computations/TwoPointDialog.h"

namespace Gui {

class TGridForwardDialog : public TTwoPointDialog {
    Q_OBJECT
public:
    TGridForwardDialog(QWidget *owner, StationFile *stationFile, Domain::EPSG::EPSG_DB *db);
    ~TGridForwardDialog() override;

    void ShowEntity() override;

    QLineEdit *E1 = nullptr;
    QLineEdit *N1 = nullptr;
    QLineEdit *E2 = nullptr;
    QLineEdit *N2 = nullptr;
    QLineEdit *ScaleFactor = nullptr;

    void InputChange(QObject *sender) override;
    void UOMChange(QObject *sender) override;
    void UnitsFormBtnClick(QObject *sender) override;
    void ComputeBtnClick(QObject *sender) override;
    void SaveBtnClick(QObject *sender) override;

protected:
    void ShowStationValues(int point, const KelvarinStation &station) override;
    bool ShowsOtherValues(const KelvarinStation &a, const KelvarinStation &b) const override;
    // The scale factor was the two stations': it is cleared. The other point's save now copies
    // no station.
    std::string StationGone(int point) override;

private:
    void FillUnitLists();
    QLineEdit *EBox(int point) const { return point == 0 ? E1 : E2; }
    QLineEdit *NBox(int point) const { return point == 0 ? N1 : N2; }
    void MarkStale(QObject *sender);
    // The point (base units) is where the station's stored grid coordinates put it.
    bool IsStationPoint(const KelvarinStation &station, double easting, double northing) const;
    // The station's projected CRS, looked up in the database.
    Domain::StationGrid GridOfStation(const KelvarinStation &station) const;
    // The CRS of the code in the database; null when it lacks it, and for 0.
    const Domain::EPSG::CoordRefSys *CRSOfCode(int code) const;
};

} // namespace Gui
