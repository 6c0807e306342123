// The detail forms of a coordinate reference system and of a coordinate operation. Both follow
// the pattern of DBForm and keep the record, its usage and its scope in one transaction: a save
// stores all three or nothing. A scope record that other usages share is left as it is; the
// edited usage gets a scope record of its own. A record saved without an extent has no usage.
#pragma once

#include <memory>

#include "Gui/Database/DBForm.h"

class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTableWidget;

namespace Domain::EPSG {
class CoordOp;
class CoordRefSys;
class Extent;
class Scope;
class Usage;
} // namespace Domain::EPSG

namespace Gui {

class ColumnComboMediator;
class ColumnListBoxMediator;
class CRS_ColumnComboMediator;
class SingleColumnComboMediator;
class TColumnListBox;

// A "label: combo [search] [...]" row of a panel that has a form layout; the search and "..."
// buttons only when asked for. A choice in a read-only form snaps back (the combo's Tag).
TColumnComboBox *AddPanelComboRow(QWidget *panel, const char *name, const QString &label,
                                  QPushButton **search, const char *searchName,
                                  QPushButton **button, const char *buttonName,
                                  const QString &hint);

// The scope text a window shows and compares: in a database with usages that of the record's
// usage (none without one; the record's own scope column is not what such a window saves), else
// the record's own.
std::string ShownScopeText(const Domain::EPSG::EPSG_DB *db, const Domain::EPSG::Scope *scope,
                           const std::string &recordText);

// A scope typed without an extent cannot be stored in a database with usages (a usage needs
// both): refused by name, with the focus on the scope field. True when it may be saved.
bool RefuseScopeWithoutExtent(Domain::EPSG::EPSG_DB *db, int extentCode, QPlainTextEdit *scope);

class TCRSDetails : public DBForm {
    Q_OBJECT
public:
    TCRSDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TCRSDetails() override;
    void AdjustForEmbedding() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    // The parts chosen fit the kind chosen, as a new CRS's must (a datum or coordinate system
    // of another kind is refused by name); parts left blank are asked about by ValidateFields.
    bool CheckParts() override;
    bool SaveEntity() override;
    virtual void ShowPanelsForKind();

    TColumnComboBox *Type, *Extent, *CoordSys, *Datum, *SourceCRS, *Projection, *HCompoundCRS,
        *VCompoundCRS;
    QPushButton *ExtentBtn, *CoordSysBtn, *DatumBtn, *SourceCRSBtn, *ProjectionBtn,
        *HCompoundCRSBtn, *VCompoundCRSBtn;
    QPushButton *SelectSourceCRSButton, *SelectHCompoundCRSButton, *SelectVCompoundCRSButton;
    QWidget *CSPanel, *DatumPanel, *ProjectionPanel, *CompoundPanel;
    QLabel *TransformationsLabel;
    TColumnListBox *Transformations;
    QPlainTextEdit *Scope;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *AddPanel(const char *name);
    void ListChange(QObject *sender);
    void SearchCRS(QPushButton *sender);
    Domain::EPSG::CoordRefSys *m_crs = nullptr;
    std::unique_ptr<ColumnComboMediator> m_extent, m_projection;
    std::unique_ptr<CRS_ColumnComboMediator> m_baseCRS;
    std::unique_ptr<ColumnComboMediator> m_datum, m_coordSys;
    std::unique_ptr<CRS_ColumnComboMediator> m_horizontalCRS, m_verticalCRS;
    std::unique_ptr<ColumnListBoxMediator> m_operations;
    std::unique_ptr<SingleColumnComboMediator> m_kind;
};

class TCoordOpDetails : public DBForm {
    Q_OBJECT
public:
    TCoordOpDetails(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    ~TCoordOpDetails() override;
    void RefreshReferenceList(int entityType) override;
    void RefreshAllReferenceLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool ReadNumberFields() override;
    bool CheckParts() override;
    bool SaveEntity() override;

    void FillParameterGrid(int operationCode, int methodCode);
    void UpdateUnitPanel();
    void StepChange();
    void MethodChange();
    void AddStepBtnClick();
    void DeleteStepBtnClick();
    // The unit of a parameter row changed from the old to the new unit code.
    void ParmUnitChange(int row, int newUnitCode);

    QLineEdit *Type, *Version;
    QWidget *CRSPanel, *StepPanel, *UOMPanel;
    TColumnComboBox *SourceCRS, *TargetCRS, *Extent, *Step, *Method, *SourceUOM, *TargetUOM;
    QPushButton *SelectSourceCRSButton, *SelectTargetCRSButton, *SourceCRSBtn, *TargetCRSBtn,
        *ExtentBtn, *StepBtn, *AddStepBtn, *DeleteStepBtn, *MethodBtn, *SourceUOMBtn,
        *TargetUOMBtn;
    QPlainTextEdit *Scope;
    QTableWidget *Grid;
    QMenu *GridPopupMenu;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int RowUnitCode(int row) const;
    int SelectedTypeIndex() const;
    // The value of a parameter row read whole in the row's unit; false when it is not one.
    bool ParseParameterCell(int row, double &value) const;
    Domain::EPSG::CoordOp *m_op = nullptr;
    std::vector<double> m_parameterValues; // read by ReadNumberFields, in the method's order
    std::unique_ptr<CRS_ColumnComboMediator> m_sourceCRS, m_targetCRS;
    std::unique_ptr<ColumnComboMediator> m_extent, m_sourceUOM, m_targetUOM, m_step, m_method;
    bool m_filling = false;
};

} // namespace Gui
