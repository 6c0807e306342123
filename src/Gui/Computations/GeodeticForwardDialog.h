// "Geodetic Forward/Inverse": the direct and inverse geodesic problems between two points on an
// ellipsoid, each point from the station file or typed; a point can be saved as a new station.
#pragma once

#include "Gui/Computations/TwoPointDialog.h"

namespace Gui {

class TGeodeticForwardDialog : public TTwoPointDialog {
    Q_OBJECT
public:
    TGeodeticForwardDialog(QWidget *owner, StationFile *stationFile, Domain::EPSG::EPSG_DB *db);
    ~TGeodeticForwardDialog() override;

    void ShowEntity() override;

    QLineEdit *Lat1 = nullptr;
    QLineEdit *Lon1 = nullptr;
    QLineEdit *Lat2 = nullptr;
    QLineEdit *Lon2 = nullptr;
    QComboBox *Ellipsoid1 = nullptr;
    QComboBox *Ellipsoid2 = nullptr;
    QToolButton *Ellipsoid1FormBtn = nullptr;
    QToolButton *Ellipsoid2FormBtn = nullptr;
    QLineEdit *BackAzimuth = nullptr;

    void InputChange(QObject *sender) override;
    void UOMChange(QObject *sender) override;
    void UnitsFormBtnClick(QObject *sender) override;
    void ComputeBtnClick(QObject *sender) override;
    void SaveBtnClick(QObject *sender) override;

public slots:
    void Ellipsoid1Change(QObject *sender);
    void EllipsoidFormBtnClick(QObject *sender);

protected:
    void ShowStationValues(int point, const KelvarinStation &station) override;
    bool ShowsOtherValues(const KelvarinStation &a, const KelvarinStation &b) const override;

private:
    void FillUnitAndEllipsoidLists();
    QLineEdit *LatBox(int point) const { return point == 0 ? Lat1 : Lat2; }
    QLineEdit *LonBox(int point) const { return point == 0 ? Lon1 : Lon2; }
    QComboBox *EllipsoidBox(int point) const { return point == 0 ? Ellipsoid1 : Ellipsoid2; }
    void MarkStale(QObject *sender);
};

} // namespace Gui
