// The CRS Inspector: a CRS as a tree of everything it depends on, with integrity marks that rise
// to the nodes above, and beside the tree the detail form of the selected node, embedded and
// editable where the database allows. The frame holds its embedded forms by QPointer: a form
// that released itself (its record deleted) simply drops out of the cache.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Management/TreeWalkers.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Logic/CRSWindowRules.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace Gui {

class CRSIntegrity_ColumnComboMediator;
class TColumnComboBox;

// A label that shows its text cut with "..." at the end when it does not fit.
class TEllipsLabel : public QLabel {
    Q_OBJECT
public:
    explicit TEllipsLabel(QWidget *parent) : QLabel(parent) {}
    void SetFullText(const QString &text);
    QString FullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Elide();
    QString m_text;
};

class TCRSInspectorFrame : public QWidget, public Domain::EPSG::EPSG_DB_Observer {
    Q_OBJECT
public:
    TCRSInspectorFrame(QWidget *owner, QWidget *parent, Domain::EPSG::EPSG_DB *db);
    ~TCRSInspectorFrame() override;

    void EntityTypeChanged(int entityType) override;
    void AllEntitiesChanged() override;
    void DatabaseClosed() override;

    void ShowCRS(int code, bool keepExpansion);
    void ShowNode(int index);
    // Widens the window, as far as the area (its screen's) allows, so that the page shown is whole
    // across.
    void MakeRoomForDetails(const QRect &area);
    void SelectNode(int index);
    bool CanClose();
    void SaveShownForm();
    void UpdateHeader();
    void ShowTransformationList(int index);
    void PurgeForms();
    void SetTreeWidthPercent(int percent);

    const std::vector<Domain::EPSG::TreeNode> &Nodes() const { return m_nodes; }
    DBForm *CurrentForm() const { return m_currentForm; }
    int CurrentCode() const { return m_currentCode; }
    // Deprecated operations are listed only while the window's "Show Deprecated" is ticked.
    void SetShowDeprecated(bool show);
    // The cached form of an entity, null when none is cached.
    DBForm *CachedForm(int entityType, int code) const;
    // The tree item that stands for node `index` (made, with its siblings, when asked for).
    QTreeWidgetItem *ItemOfNode(int index);
    // "Expand All": every node made and opened.
    void ExpandAll();

    QWidget *TreePanel;
    QTreeWidget *CRSTree;
    QScrollArea *DetailsScrollBox;
    QWidget *HeaderPanel;
    TEllipsLabel *EntityType, *EntityName;
    QPushButton *SaveButton;
    QWidget *DetailsPanel;
    QPlainTextEdit *DetailsText;
    QMenu *CRSTreePopupMenu;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TreeClicked(QTreeWidgetItem *item);
    Domain::EPSG::EPSG_DB *m_db;
    std::map<std::pair<int, int>, QPointer<DBForm>> m_forms;
    // The edit panels lent to DetailsPanel, each with its form: a panel whose form is gone
    // (released after its record was deleted, or dropped here) goes too.
    std::vector<std::pair<QPointer<DBForm>, QPointer<QWidget>>> m_panels;
    void SweepPanels();
    QPointer<DBForm> m_currentForm;
    std::vector<Domain::EPSG::TreeNode> m_nodes;
    // The operations of every CRS, read once and dropped when the database changes.
    std::unique_ptr<Domain::EPSG::OperationSummaryIndex> m_operationIndex;
    std::vector<InspectorTreeItem> m_plan;      // place and image of each node
    std::vector<QTreeWidgetItem *> m_items;     // null until made
    std::vector<std::vector<int>> m_children;   // the nodes below each node
    std::vector<bool> m_childrenMade;
    QTreeWidgetItem *MakeItem(int index, QTreeWidgetItem *parent);
    void MakeChildren(int index);
    int m_currentCode = 0;
    bool m_showDeprecated = false;
    int m_treeWidthPercent = 30;
    bool m_widthApplied = false;
    QWidget *m_owner;
};

class TCRSInspectorForm : public DBForm {
    Q_OBJECT
public:
    TCRSInspectorForm(QWidget *owner, Domain::EPSG::EPSG_DB *db, const QString &captionSuffix,
                      int initialCode);
    ~TCRSInspectorForm() override;
    void LoadEntity(int) override {}
    void ShowEntity() override;
    void RefreshEntityList(int entityType) override;
    void RefreshAllEntityLists() override;
    void RefreshCRSList();
    void InspectCode(int code);
    void QuickCodeGoButtonClick();
    TCRSInspectorFrame *Frame() const { return m_frame; }

    QLabel *DBImage;
    TColumnComboBox *CRSList;
    QPushButton *SearchCRSButton, *QuickCodeGoButton;
    QLineEdit *QuickCode;
    QCheckBox *ShowDeprecated;
    QWidget *CRSPanel;

protected:
    // The question of the record shown in the details, when it holds edits.
    bool QueryCloseEdits() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_initialCode;
    TCRSInspectorFrame *m_frame = nullptr;
    std::unique_ptr<CRSIntegrity_ColumnComboMediator> m_list;
};

} // namespace Gui
