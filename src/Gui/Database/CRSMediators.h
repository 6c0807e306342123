// The mediators of the CRS Manager's pages and of the operation form: the parameter table of an
// operation method (one row per parameter: name, value or file, unit chosen from a drop-down),
// the choice between the reference, user and working databases, and the three database markers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QStyledItemDelegate>

#include "Domain/EPSG/Entities/EntityOptions.h"

class QButtonGroup;
class QLabel;
class QMenu;
class QTableWidget;

namespace Domain::EPSG {
class CoordOpMethod;
class CoordOpParm;
class EPSG_DB;
class UOM;
} // namespace Domain::EPSG

namespace Gui {

// The drop-down of a unit cell: every unit of the database, the unit code kept as the cell's
// Qt::UserRole data and its name as the text.
class UnitComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    UnitComboDelegate(QObject *parent, Domain::EPSG::EPSG_DB *db) : QStyledItemDelegate(parent), m_db(db) {}
    void SetDatabase(Domain::EPSG::EPSG_DB *db) { m_db = db; }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    Domain::EPSG::EPSG_DB *m_db;
};

// Why `given` cannot be stored as the value of `parm` (CRSManager::CheckParameterValue, the
// check of the save and of set-up), naming the parameter as a grid shows it (`name`): "Z-axis
// rotation: a number in arc-second is required", "...: \"metre\" is not a unit of angle", "...: a
// unit of measure is required", "Latitude of natural origin: \"91\" is not a latitude from -90 to
// 90 degree", "Scale difference: \"-1000000\" is not a number greater than -1000000 parts per
// million" (the range of CheckParameterRange for `methodCode`); empty when it can be stored. The
// grid column to correct (1 the value, 2 the unit) goes to `column`.
std::string ParameterValueRefusal(const Domain::EPSG::CoordOpParm &parm,
                                  const Domain::EPSG::ParmOptions &given,
                                  Domain::EPSG::EPSG_DB *db, const std::string &name,
                                  int *column = nullptr, int methodCode = 0);

// Why `unit` cannot be given to a value of `parm`, named as a grid shows it: "False easting:
// \"year\" is not a unit of length" for a unit of another kind than the parameter takes
// (UnitFitsParameter, the check of the save and of set-up); empty when it fits, and for no unit.
std::string ParameterUnitKindRefusal(const Domain::EPSG::CoordOpParm &parm, const Domain::EPSG::UOM *unit,
                                     const std::string &name);

class ParmGridMediator : public QObject {
    Q_OBJECT
public:
    ParmGridMediator(QTableWidget *grid, Domain::EPSG::EPSG_DB *db);
    ~ParmGridMediator() override;
    void SetDatabase(Domain::EPSG::EPSG_DB *db);
    void SetReadOnly(bool readOnly);
    void Reset();
    void SetMethod(int methodCode);
    // SetMethod for another method; for the method shown the grid keeps the typed values.
    void KeepMethod(int methodCode);
    void ShowOperation(int operationCode);
    Domain::EPSG::ParmOptionsMap GetParameters() const;
    // Why the typed values cannot be stored, naming the first such parameter as the grid shows
    // it ("Z-axis rotation: a number in arc-second is required", "...: \"4x8\" is not a number in
    // arc-second", "...: a unit of measure is required"); empty when every row holds a value that
    // its unit reads. The cell to correct (column 1 the value, 2 the unit) goes to `row` and
    // `column`.
    std::string ParameterRefusal(int *row = nullptr, int *column = nullptr) const;
    const std::vector<int> &UnitCodes() const { return m_unitCodes; }
    QMenu *PopupMenu() const { return m_popup; }

protected:
    // Refits the columns whenever the grid's viewport changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UnitChanged(int row, int column);
    // The columns sized to their heading and texts, the grid's width shared out among them.
    void FitColumns();
    QTableWidget *m_grid;
    UnitComboDelegate *m_unitEditor;
    QMenu *m_popup;
    Domain::EPSG::EPSG_DB *m_db;
    std::vector<int> m_unitCodes;
    Domain::EPSG::CoordOpMethod *m_method = nullptr;
    int m_methodCode = 0; // the method whose parameters the grid shows
    bool m_readOnly = false;
    bool m_filling = false;
};

// Three radio buttons of a button group with ids 0 (reference), 1 (user), 2 (working).
class DBSelectionMediator {
public:
    DBSelectionMediator(QButtonGroup *group, Domain::EPSG::EPSG_DB *reference,
                        Domain::EPSG::EPSG_DB *user, Domain::EPSG::EPSG_DB *working);
    Domain::EPSG::EPSG_DB *GetSelectedDB() const;
    void SelectDB(int mode);

private:
    QButtonGroup *m_group;
    Domain::EPSG::EPSG_DB *m_dbs[3];
};

// The markers "EPSG DB", "User DB", "Working DB" above a row of database choices.
class DBImageMediator {
public:
    explicit DBImageMediator(QWidget *host);
    QLabel *Image(int i) const { return m_images[i]; }

private:
    QLabel *m_images[3];
};

// The list dialog (300 wide) of the operations that may follow the last step of a concatenated
// operation: every transformation for the first step (last step code 0), else every operation
// from or to the last step's target CRS, deprecated ones included. True with the chosen one.
bool ChooseNextStep(QWidget *owner, Domain::EPSG::EPSG_DB *db, int lastStepCode,
                    Domain::EPSG::EntitySummary &chosen);

} // namespace Gui
