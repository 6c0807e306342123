// Picking entities: the entity search dialog (CRSs or coordinate operations by kind, extent,
// name or code, and recent use), the transformation list dialog, and the functions through
// which every window asks for a CRS, an operation or a transformation, or fills and reads the
// plain combo boxes whose items stand for entities (the entity code as the item's data, 0 none).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Gui/Database/DBForm.h"

class QCheckBox;
class QEventLoop;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

namespace Domain::EPSG {
class CoordOp;
class EPSG_DAO;
class Entity;
class Filter;
} // namespace Domain::EPSG

namespace Gui {

class ColumnListBoxMediator;
class CRS_ColumnListBoxMediator;
class EntitySearch;
class TColumnListBox;

class TEntitySearchDialog : public DBForm {
    Q_OBJECT
public:
    ~TEntitySearchDialog() override;

    void SetCandidates(const std::vector<Domain::EPSG::EntitySummary> &candidates);
    int GetChosenCode() const { return m_chosenCode; }
    // Runs the dialog modally; QDialog::Accepted after OK with a row.
    int ShowModal();
    void LoadEntity(int) override {}
    void ShowEntity() override;
    void UpdateExtentList();
    void UpdateEntityList();
    void ShowSelectedDetails();
    EntitySearch *GetSearch() const { return m_search.get(); }

    QListWidget *SelectionList;
    QCheckBox *FilterByExtent;
    QLabel *ExtentHeaderLabel, *EntityHeaderLabel;
    QWidget *ExtentPanel;
    QLineEdit *ExtentFilter, *EntityFilter;
    QToolButton *ClearExtentFilterButton, *ClearEntityFilterButton;
    TColumnListBox *ExtentList, *EntityList;
    QPushButton *OkBtn, *CancelBtn, *DetailsBtn;

protected:
    TEntitySearchDialog(QWidget *owner, const std::string &caption,
                        Domain::EPSG::EPSG_DB *db, std::unique_ptr<EntitySearch> search);
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void OkBtnClick();
    void Done(int result);

    std::unique_ptr<ColumnListBoxMediator> m_extentList;
    std::unique_ptr<CRS_ColumnListBoxMediator> m_entityList;
    std::unique_ptr<EntitySearch> m_search;
    int m_chosenCode = 0;
    int m_result = QDialog::Rejected;
    QEventLoop *m_loop = nullptr;

    friend TEntitySearchDialog *CreateCRSSearchDialog(QWidget *, const std::string &, int,
                                                      Domain::EPSG::EPSG_DB *, bool);
    friend TEntitySearchDialog *CreateCoordOpSearchDialog(QWidget *, const std::string &, int,
                                                          Domain::EPSG::EPSG_DB *, bool);
};

// One creation function per entity kind (the two dialogs take the same arguments).
TEntitySearchDialog *CreateCRSSearchDialog(QWidget *owner, const std::string &caption, int scope,
                                           Domain::EPSG::EPSG_DB *db, bool includeDeprecated);
TEntitySearchDialog *CreateCoordOpSearchDialog(QWidget *owner, const std::string &caption,
                                               int scope, Domain::EPSG::EPSG_DB *db,
                                               bool includeDeprecated);

class TTransformationListDialog : public QDialog {
    Q_OBJECT
public:
    TTransformationListDialog(QWidget *owner,
                              const std::vector<Domain::EPSG::CoordOp *> &operations,
                              Domain::EPSG::EPSG_DB *db);
    ~TTransformationListDialog() override;
    Domain::EPSG::CoordOp *GetChoice() const { return m_choice; }
    void ShowSelectedOperation();

    TColumnListBox *TransList;
    QPushButton *OKButton, *CancelButton, *CRSDetailsButton;

private:
    // Takes the selected operation; false (the dialog stays open) when it is deprecated and the
    // user does not confirm it.
    bool OKButtonClick();
    std::unique_ptr<ColumnListBoxMediator> m_list;
    std::vector<Domain::EPSG::CoordOp *> m_operations;
    Domain::EPSG::EPSG_DB *m_db;
    Domain::EPSG::CoordOp *m_choice = nullptr;
};

// ---- Selection helpers -------------------------------------------------------------------------

int SelectCRS(const std::string &caption, int scope, Domain::EPSG::EPSG_DB *db,
              bool includeDeprecated);
int SelectCoordOp(const std::string &caption, int scope, Domain::EPSG::EPSG_DB *db,
                  bool includeDeprecated);
int SelectTransformation(const std::string &caption, int scope,
                         const std::vector<Domain::EPSG::EntitySummary> &candidates,
                         Domain::EPSG::EPSG_DB *db);
// The operation from the source to the target CRS, the user choosing among several (or a single
// deprecated one) in the transformation list dialog, the deprecated ones listed last and named
// so, each asking before it is taken; `*reversed` set true when it runs backwards (never set
// false); `*offered` the number of operations found (a null result with some offered: none
// was chosen).
Domain::EPSG::CoordOp *ChooseTransformation(Domain::EPSG::EPSG_DB *db,
                                            Domain::EPSG::Entity *sourceCRS,
                                            Domain::EPSG::Entity *targetCRS, bool *reversed,
                                            int *offered = nullptr);
Domain::EPSG::CoordOp *
ShowTransformationListDialog(const std::vector<Domain::EPSG::CoordOp *> &operations,
                             Domain::EPSG::EPSG_DB *db);

void FillComboWithEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao);
void FillComboWithFilteredEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao, int filterKind);
void FillComboWithFilteredEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao,
                                   const Domain::EPSG::Filter &filter);
void FillComboWithCodedEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao);
void SelectComboEntity(QComboBox *combo, const Domain::EPSG::Entity *entity);
void SelectComboCode(QComboBox *combo, int code);
int GetSelectedComboCode(const QComboBox *combo);
// Sets the text a list without a choice shows in its place, keeping the choice as it is (none
// stays none: Qt would have a list without a choice take its first item when that text is
// emptied). Sends no signal.
void SetComboPlaceholder(QComboBox *combo, const QString &text);
int GetSelectedListCode(const QListWidget *list);
void FillItemsFromSummaries(QComboBox *combo,
                            const std::vector<Domain::EPSG::EntitySummary> &summaries,
                            bool withCode);

} // namespace Gui
