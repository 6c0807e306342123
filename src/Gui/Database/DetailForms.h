// The detail forms of the reference entities of the EPSG tables: axes and axis names, operation
// methods and parameters, coordinate systems, ellipsoids, prime meridians, units of measure and
// datums. Each follows the pattern of DBForm: constructor (owner, database, left, top, code),
// load, show, compare, validate, save; read-only on a read-only database.
#pragma once

#include <optional>

#include <memory>

#include "Gui/Database/DBForm.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QTextEdit;
class QToolButton;

namespace Domain::EPSG {
class CoordAxis;
class CoordAxisName;
class CoordOpMethod;
class CoordOpParm;
class CoordSys;
class Datum;
class Ellipsoid;
class PrimeMeridian;
class UOM;
} // namespace Domain::EPSG

namespace Gui {

class ColumnComboMediator;
class SingleColumnComboMediator;
class YesNoSingleColumnComboMediator;

class TCoordAxisDetails : public DBForm {
    Q_OBJECT
public:
    TCoordAxisDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TCoordAxisDetails() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool ReadNumberFields() override;
    bool SaveEntity() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;
    void RefreshEntityList(int entityType) override;
    void RefreshAllEntityLists() override;

    TColumnComboBox *Name, *UOM;
    QPushButton *NameBtn, *UOMBtn;
    QLineEdit *Orientation, *Abbreviation, *Order;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Domain::EPSG::CoordAxis *m_axis = nullptr;
    // The coordinate system the axis belongs to; null when the database lacks it.
    Domain::EPSG::CoordSys *AxisCoordSys() const;
    std::optional<int> OrderShown() const;
    int m_order = 0; // the Order field as read for the save
    std::unique_ptr<ColumnComboMediator> m_name, m_uom;
};

class TCoordAxisNameDetails : public DBForm {
    Q_OBJECT
public:
    TCoordAxisNameDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool SaveEntity() override;

    QPlainTextEdit *Description;

private:
    Domain::EPSG::CoordAxisName *m_axisName = nullptr;
};

// Shows a method; saves nothing, so every field stays locked.
class TCoordOpMethodDetails : public DBForm {
    Q_OBJECT
public:
    TCoordOpMethodDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TCoordOpMethodDetails() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    void SetColumnWidths();

    TColumnComboBox *Reversible;
    QToolButton *FormulaDropDown, *ExampleDropDown;
    QTextEdit *Formula, *Example;
    QTableWidget *ParmGrid;
    QMenu *ParmGridPopupMenu;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowParameterOfCurrentRow();
    Domain::EPSG::CoordOpMethod *m_method = nullptr;
    std::unique_ptr<YesNoSingleColumnComboMediator> m_reversible;
};

// Shows a parameter; saves nothing, so the description stays locked.
class TParmDetails : public DBForm {
    Q_OBJECT
public:
    TParmDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    void LoadEntity(int code) override;
    void ShowEntity() override;

    QPlainTextEdit *Description;

private:
    Domain::EPSG::CoordOpParm *m_parm = nullptr;
};

class TCoordSysDetails : public DBForm {
    Q_OBJECT
public:
    TCoordSysDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TCoordSysDetails() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;

    TColumnComboBox *Type, *Dimension, *Axis1, *Axis2, *Axis3;
    QPushButton *Axis1Btn, *Axis2Btn, *Axis3Btn;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Domain::EPSG::CoordSys *m_cs = nullptr;
    std::unique_ptr<ColumnComboMediator> m_axis1, m_axis2, m_axis3;
    std::unique_ptr<SingleColumnComboMediator> m_type, m_dimension;
};

class TEllipsoidDetails : public DBForm {
    Q_OBJECT
public:
    TEllipsoidDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TEllipsoidDetails() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool ReadNumberFields() override;
    bool SaveEntity() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;

    QLineEdit *SMA, *InvFlattening, *SMinA;
    QLabel *Comp_a, *Comp_f, *Comp_b;
    TColumnComboBox *UOM;
    QPushButton *UOMBtn;

private:
    Domain::EPSG::Ellipsoid *m_ellipsoid = nullptr;
    std::unique_ptr<ColumnComboMediator> m_uom;
    // The defining values read by ReadNumberFields, the derived one 0.
    struct {
        double semiMajorAxis = 0, inverseFlattening = 0, semiMinorAxis = 0;
    } m_typed;
};

class TPrimeMeridianDetails : public DBForm {
    Q_OBJECT
public:
    TPrimeMeridianDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TPrimeMeridianDetails() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool ReadNumberFields() override;
    bool SaveEntity() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;

    QLineEdit *GLon;
    TColumnComboBox *UOM;
    QPushButton *UOMBtn;

private:
    Domain::EPSG::PrimeMeridian *m_meridian = nullptr;
    std::unique_ptr<ColumnComboMediator> m_uom;
    double m_longitude = 0;
};

class TUOMDetails : public DBForm {
    Q_OBJECT
public:
    TUOMDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TUOMDetails() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool ReadNumberFields() override;
    bool SaveEntity() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;
    void FactorChange();

    TColumnComboBox *Type, *Target;
    QPushButton *TargetUOMBtn;
    QLineEdit *FactorB, *FactorC;
    QLabel *Conversion;

private:
    Domain::EPSG::UOM *m_uom = nullptr;
    std::unique_ptr<SingleColumnComboMediator> m_type;
    std::unique_ptr<ColumnComboMediator> m_target;
    double m_factorB = 0, m_factorC = 0;
};

class TDatumDetails : public DBForm {
    Q_OBJECT
public:
    TDatumDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TDatumDetails() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool ReadNumberFields() override;
    bool SaveEntity() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;

    TColumnComboBox *Type, *Ellipsoid, *PrimeMeridian, *Extent;
    QPushButton *EllipsoidBtn, *PrimeMeridianBtn, *ExtentBtn;
    QPlainTextEdit *Origin;
    QLineEdit *PublicationDate, *AnchorEpoch;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A dynamic datum of a database with usages shows its frame reference epoch in the date
    // field, and the field is saved back there.
    bool ShowsFrameEpoch() const;
    // The ellipsoid and prime meridian rows, shown for the types that have them.
    void ShowEllipsoidRows(int type);
    void ShowCaption(int type);
    double m_frameEpoch = 0;
    std::optional<double> m_anchorEpoch;
    // The frame reference (or publication) epoch and the anchor epoch hold what is stored.
    bool EpochFieldsUnchanged() const;
    Domain::EPSG::Datum *m_datum = nullptr;
    std::unique_ptr<ColumnComboMediator> m_ellipsoid, m_primeMeridian, m_extent;
    std::unique_ptr<SingleColumnComboMediator> m_type;
};

} // namespace Gui
