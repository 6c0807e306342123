/*
 * Implements the CRS Inspector window, its frame and the header label that cuts long names. The
 * form holds a CRS combo, a quick-code field and a deprecated toggle. Every path that picks a CRS
 * ends in the frame's ShowCRS, which walks the CRS into a flat list of nodes, plans the tree and
 * makes tree items only as their parents open, followed by ShowNode for the node to show. ShowNode
 * embeds one detail form per entity type and code, cached in m_forms, and lends its edit panel to
 * DetailsPanel; m_panels tracks that panel until SweepPanels deletes it after its form is gone.
 * Leaving or saving an edited form goes through SelectNode or SaveShownForm, both of which rebuild
 * the tree.
 */
#include "Gui/Database/CRSInspector.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DAO.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Entity.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Logic/CRSWindowRules.h"
#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

// ---- Elided label --------------------------------------------------------------------------------

void TEllipsLabel::SetFullText(const QString &text)
{
    m_text = text;
    Elide();
}

void TEllipsLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // A resize changes what fits, so the text is cut again from the stored full text, not from the
    // already cut one that is shown.
    Elide();
}

// Cuts the stored full text to the label's current width, never less than 10 pixels, so a label
// not yet laid out still gets some text. The whole text stays as the tooltip; this runs on every
// text change and every resize.
void TEllipsLabel::Elide()
{
    setText(fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(width(), 10)));
    setToolTip(m_text);
}

// ---- Frame ---------------------------------------------------------------------------------------

TCRSInspectorFrame::TCRSInspectorFrame(QWidget *owner, QWidget *parent, EPSG_DB *db)
    : QWidget(parent), m_db(db), m_owner(owner)
{
    // Called before any tree item takes its icon from the shared image lists in MakeItem.
    TEPSG_ImagesForm::ActivateImages();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    TreePanel = new QWidget(this);
    TreePanel->setObjectName("TreePanel");
    auto *treeLayout = new QVBoxLayout(TreePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    CRSTree = new QTreeWidget(TreePanel);
    CRSTree->setObjectName("CRSTree");
    CRSTree->setHeaderHidden(true);
    CRSTree->setIndentation(19);
    CRSTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CRSTree->setContextMenuPolicy(Qt::CustomContextMenu);
    treeLayout->addWidget(CRSTree);
    // Fixed at 400 until the first resize, when SetTreeWidthPercent replaces it with a share of
    // the parent's width.
    TreePanel->setFixedWidth(400);
    layout->addWidget(TreePanel);

    auto *details = new QWidget(this);
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(8, 0, 0, 0);
    HeaderPanel = new QWidget(details);
    HeaderPanel->setObjectName("HeaderPanel");
    // As high as its two lines need in the font in use (48 pixels at least, as designed).
    HeaderPanel->setMinimumHeight(48);
    HeaderPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *header = new QHBoxLayout(HeaderPanel);
    auto *namePanel = new QWidget(HeaderPanel);
    namePanel->setObjectName("EntityNamePanel");
    // The names take the header's width beside the Save button; they are cut only where it ends.
    namePanel->setMinimumWidth(348);
    auto *nameLayout = new QVBoxLayout(namePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    // The heading in bold and a little larger than the window's text, whatever font that is.
    QFont bold("Tahoma");
    bold.setBold(true);
    // At least 11.25 points; a window font of 12 points gives 12 * 1.125 = 13.5.
    bold.setPointSizeF(std::max(11.25, QFontInfo(font()).pointSizeF() * 1.125));
    EntityType = new TEllipsLabel(namePanel);
    EntityType->setObjectName("EntityType");
    EntityName = new TEllipsLabel(namePanel);
    EntityName->setObjectName("EntityName");
    for (TEllipsLabel *label : {EntityType, EntityName}) {
        label->setFont(bold);
        // Its width comes from the panel, never from the (cut) text it shows.
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        nameLayout->addWidget(label);
    }
    header->addWidget(namePanel, 1);
    SaveButton = new QPushButton("Save", HeaderPanel);
    SaveButton->setObjectName("SaveButton");
    // Stays disabled until UpdateHeader finds an entity while a writable database is open.
    SaveButton->setEnabled(false);
    header->addWidget(SaveButton);
    detailsLayout->addWidget(HeaderPanel);
    DetailsScrollBox = new QScrollArea(details);
    DetailsScrollBox->setObjectName("DetailsScrollBox");
    DetailsScrollBox->setWidgetResizable(true);
    DetailsPanel = new QWidget(DetailsScrollBox);
    DetailsPanel->setObjectName("DetailsPanel");
    auto *panelLayout = new QVBoxLayout(DetailsPanel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    DetailsText = new QPlainTextEdit(DetailsPanel);
    DetailsText->setObjectName("DetailsText");
    DetailsText->setReadOnly(true);
    // Shown only for heading nodes, where ShowNode fills it with the transformation list; detail
    // forms put their panels beside it in DetailsPanel.
    DetailsText->hide();
    panelLayout->addWidget(DetailsText);
    DetailsScrollBox->setWidget(DetailsPanel);
    detailsLayout->addWidget(DetailsScrollBox, 1);
    layout->addWidget(details, 1);

    CRSTreePopupMenu = new QMenu(this);
    QAction *expand = CRSTreePopupMenu->addAction("Expand All");
    QAction *collapse = CRSTreePopupMenu->addAction("Collapse All");
    connect(expand, &QAction::triggered, this, [this] { ExpandAll(); });
    // Opening an item builds the items of its child nodes on demand; the node index travels in the
    // item's UserRole data.
    connect(CRSTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        MakeChildren(item->data(0, Qt::UserRole).toInt());
    });
    connect(collapse, &QAction::triggered, CRSTree, &QTreeWidget::collapseAll);
    connect(CRSTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { CRSTreePopupMenu->popup(CRSTree->viewport()->mapToGlobal(at)); });
    // itemPressed covers mouse selection; the arrow keys reach TreeClicked through the event
    // filter instead.
    connect(CRSTree, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem *item) { TreeClicked(item); });
    CRSTree->installEventFilter(this);
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveShownForm(); });
    // Registers for the database's change calls (EntityTypeChanged, AllEntitiesChanged,
    // DatabaseClosed); the destructor undoes this while m_db is still set.
    if (m_db)
        m_db->AddObserver(this);
}

TCRSInspectorFrame::~TCRSInspectorFrame()
{
    if (m_db)
        m_db->RemoveObserver(this);
    // Deletes every cached form still alive (a released one is already null here). SweepPanels
    // then deletes their edit panels, since no form can reach them any more.
    for (auto &[key, form] : m_forms)
        delete form.data();
    SweepPanels();
}

void TCRSInspectorFrame::SweepPanels()
{
    // Only once the form itself is gone: its mediators may still reach the panel's controls.
    for (auto &[form, panel] : m_panels)
        if (form.isNull())
            delete panel.data();
    // Drops entries whose panel is gone, both those just deleted and any deleted elsewhere;
    // entries with a live form and panel stay.
    std::erase_if(m_panels, [](const auto &entry) { return entry.second.isNull(); });
}

void TCRSInspectorFrame::TreeClicked(QTreeWidgetItem *item)
{
    if (item)
        SelectNode(item->data(0, Qt::UserRole).toInt());
}

bool TCRSInspectorFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CRSTree && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Reacts to key release, not press, so the tree has already moved its current item; the
        // event is passed on, not consumed.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && CRSTree->currentItem())
            TreeClicked(CRSTree->currentItem());
    }
    return QWidget::eventFilter(watched, event);
}

void TCRSInspectorFrame::EntityTypeChanged(int entityType)
{
    // Only a change to coordinate operations invalidates the operation index; other types just
    // rebuild the tree for the current CRS.
    if (entityType == etCoordOp)
        m_operationIndex.reset();
    ShowCRS(m_currentCode, true);
}

void TCRSInspectorFrame::AllEntitiesChanged()
{
    m_operationIndex.reset();
    ShowCRS(m_currentCode, true);
}

void TCRSInspectorFrame::SetShowDeprecated(bool show)
{
    if (show == m_showDeprecated)
        return;
    m_showDeprecated = show;
    m_operationIndex.reset();
    // With no CRS shown yet there is no tree to rebuild; the next ShowCRS uses the new setting.
    if (m_currentCode != 0)
        ShowCRS(m_currentCode, true);
}

void TCRSInspectorFrame::DatabaseClosed()
{
    m_operationIndex.reset();
    // With m_db null, ShowCRS clears the tree and returns, and the destructor skips
    // RemoveObserver.
    m_db = nullptr;
}

DBForm *TCRSInspectorFrame::CachedForm(int entityType, int code) const
{
    const auto found = m_forms.find({entityType, code});
    return found == m_forms.end() ? nullptr : found->second.data();
}

QTreeWidgetItem *TCRSInspectorFrame::ItemOfNode(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    // An unmade item is made together with all its siblings by making its parent's children.
    // MakeChildren asks ItemOfNode for the parent, so missing ancestors are made the same way up
    // to the root, which ShowCRS makes whenever the tree has nodes.
    if (!m_items[index])
        MakeChildren(m_plan[index].parent);
    return m_items[index];
}

void TCRSInspectorFrame::ExpandAll()
{
    // Signals are blocked so setExpanded does not fire itemExpanded; children are made explicitly
    // instead.
    const QSignalBlocker block(CRSTree);
    for (size_t i = 0; i < m_plan.size(); ++i)
        if (!m_children[i].empty()) {
            MakeChildren(static_cast<int>(i));
            ItemOfNode(static_cast<int>(i))->setExpanded(true);
        }
}

void TCRSInspectorFrame::ShowCRS(int code, bool keepExpansion)
{
    TWaitCursor wait;
    // Forms whose records vanished are dropped before the rebuild, so a stale form is not shown
    // again for a node.
    PurgeForms();
    // Expansion is recorded per node index of the old plan. It is restored only when the new plan
    // has the same number of nodes, on the assumption that index i is then the same node.
    std::vector<bool> expanded;
    if (keepExpansion)
        for (size_t i = 0; i < m_plan.size(); ++i)
            expanded.push_back(m_items[i] && m_items[i]->isExpanded());
    m_nodes.clear();
    m_plan.clear();
    m_items.clear();
    m_children.clear();
    m_childrenMade.clear();
    // Blocked for the rest of the rebuild, so the tree's signals do not reach MakeChildren or
    // TreeClicked meanwhile.
    const QSignalBlocker block(CRSTree);
    CRSTree->clear();
    if (!m_db)
        return;
    CoordRefSys *crs = nullptr;
    // A read error counts as no CRS: the tree stays empty and m_currentCode keeps its previous
    // value.
    try {
        crs = m_db->CoordRefSysDAO->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        crs = nullptr;
    }
    if (!crs)
        return;
    m_currentCode = code;
    // Built on first use and kept across rebuilds until a reset (operations changed, deprecated
    // toggled, all entities changed or database closed).
    if (!m_operationIndex)
        m_operationIndex = std::make_unique<OperationSummaryIndex>(m_db, m_showDeprecated);
    {
        // The Use object lives only for the duration of the walk.
        const OperationSummaryIndex::Use use(m_operationIndex.get());
        CoordRefSysTreeWalker walker(crs, crs->name, m_db);
        walker.Walk(m_nodes, 0);
    }
    if (m_nodes.empty())
        return;
    m_plan = BuildInspectorTree(m_nodes, false); // texts made with the items
    m_items.assign(m_plan.size(), nullptr);
    m_children.assign(m_plan.size(), {});
    m_childrenMade.assign(m_plan.size(), false);
    // Node 0 is the root and has no parent; every other node is appended to its parent's list in
    // plan order.
    for (size_t k = 1; k < m_plan.size(); ++k)
        m_children[m_plan[k].parent].push_back(static_cast<int>(k));
    // Items are made when their parent opens: a CRS on WGS 84 lists thousands of nodes under
    // its transformations, most of which are never looked at.
    m_items[0] = MakeItem(0, nullptr);
    CRSTree->addTopLevelItem(m_items[0]);
    MakeChildren(0);
    m_items[0]->setExpanded(true);
    CRSTree->clearSelection();
    CRSTree->setCurrentItem(nullptr);
    // Example: with 12 nodes before and 12 after, node 5 that was open is made and opened again;
    // with 13 after, only the root's default expansion remains.
    if (keepExpansion && expanded.size() == m_plan.size())
        for (size_t i = 0; i < m_plan.size(); ++i)
            if (expanded[i] != (m_items[i] && m_items[i]->isExpanded())) {
                if (expanded[i])
                    MakeChildren(static_cast<int>(i)); // the signal that would is blocked here
                ItemOfNode(static_cast<int>(i))->setExpanded(expanded[i]);
            }
}

QTreeWidgetItem *TCRSInspectorFrame::MakeItem(int index, QTreeWidgetItem *parent)
{
    const auto &icons = TEPSG_ImagesForm::Instance().IntegrityStatusImageList_16;
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    const InspectorTreeItem &plan = m_plan[index];
    item->setText(0, QString::fromStdString(InspectorNodeText(m_nodes[index], index == 0)));
    item->setData(0, Qt::UserRole, index);
    // The image index is stored as data as well as shown as the icon, so it can be read back from
    // the item.
    item->setData(0, Qt::UserRole + 1, plan.image);
    item->setIcon(0, icons.value(plan.image));
    // The expand arrow shows before any child item exists, because children are made only when the
    // item opens.
    if (!m_children[index].empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TCRSInspectorFrame::MakeChildren(int index)
{
    if (index < 0 || index >= static_cast<int>(m_plan.size()) || m_childrenMade[index])
        return;
    // Marked first, so each node's children are made at most once per tree build.
    m_childrenMade[index] = true;
    QTreeWidgetItem *parent = ItemOfNode(index);
    for (int child : m_children[index])
        m_items[child] = MakeItem(child, parent);
}

void TCRSInspectorFrame::ShowNode(int index)
{
    TWaitCursor wait;
    if (m_nodes.empty())
        return;
    // An out-of-range index falls back to the first or last node; for example, -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(m_nodes.size()) - 1);
    // Panels of forms released since the last show are deleted before another panel is shown.
    SweepPanels();
    if (m_currentForm && m_currentForm->GetEditPanel())
        m_currentForm->GetEditPanel()->hide();
    const TreeNode &node = m_nodes[index];
    // A heading node has no record: the text box lists its transformations and no form is current.
    if (node.isHeading) {
        m_currentForm = nullptr;
        DetailsText->show();
        UpdateHeader();
        ShowTransformationList(index);
        return;
    }
    DetailsText->hide();
    const std::pair<int, int> key{node.entityType, node.code};
    DBForm *form = CachedForm(node.entityType, node.code);
    // A released cached form is replaced by a new one for the same entity; the cache's pointer to
    // the old one is already null.
    if (!form || form->IsReleased()) {
        form = CreateEmbeddedDBForm(node.entityType, m_owner, DetailsPanel, node.code, m_db);
    }
    if (form && form->HasEntity() && !form->IsReleased()) {
        // A form new to this key gets its panel registered, so that the panel is deleted once the
        // form goes.
        if (m_forms[key] != form)
            m_panels.emplace_back(form, form->GetEditPanel());
        m_forms[key] = form;
        m_currentForm = form;
        UpdateHeader();
        form->PrepareForEmbedding();
        if (form->GetEditPanel())
            form->GetEditPanel()->show();
        // Widens the window to fit the embedded form's page, within the area of the window's
        // screen.
        MakeRoomForDetails(AvailableAreaOf(window()));
    } else {
        // A form that could not load its entity, or that released itself, is deleted and the key
        // is cached as empty. A null entry counts as not cached, so the next visit tries again.
        delete form;
        m_currentForm = nullptr;
        m_forms[key] = nullptr;
        UpdateHeader();
    }
}

void TCRSInspectorFrame::MakeRoomForDetails(const QRect &area)
{
    QWidget *form = window();
    // The window's width with the page's whole width in place of the scroll box's least one.
    const int bar = DetailsScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DetailsScrollBox);
    const int page = DetailsPanel->minimumSizeHint().width() + 2 * DetailsScrollBox->frameWidth() + bar;
    // Example: a content minimum of 700 with a scroll box minimum of 100, and a page of 500 plus
    // two 1-pixel frames and a 17-pixel bar, give page 519 and needed 700 - 100 + 519 = 1119. On a
    // 1920-wide area with 16 pixels of decoration, the width is min(1119, 1904) = 1119.
    const int needed = ContentsMinimumSize(form).width() - DetailsScrollBox->minimumSizeHint().width() + page;
    const int frame = form->frameGeometry().width() - form->width();
    const int width = std::min(needed, area.width() - frame);
    // The window only grows here: a page that already fits, or an area too narrow to gain width,
    // leaves it as it is.
    if (width <= form->width())
        return;
    form->resize(width, form->height());
    if (form->isVisible())
        KeepFormInArea(form, area);
}

void TCRSInspectorFrame::SelectNode(int index)
{
    // There are no unsaved edits to lose, so the node is shown directly.
    if (!m_currentForm || m_currentForm->IsSaved()) {
        ShowNode(index);
        return;
    }
    // The user cancelled, so the edited form stays shown.
    if (!m_currentForm->QuerySaveOnClose())
        return;
    // The edits were saved or dropped: the next visit builds a fresh form.
    DBForm *form = m_currentForm;
    // The tree is rebuilt so that it reflects whatever the save did; index is taken to name the
    // same node in the new tree.
    ShowCRS(m_currentCode, true);
    if (QTreeWidgetItem *item = ItemOfNode(index))
        CRSTree->setCurrentItem(item);
    if (form) {
        // Every cache entry for the old form is cleared before the form is deleted, so ShowNode
        // builds a fresh form from the stored record.
        for (auto &[key, cached] : m_forms)
            if (cached == form)
                cached = nullptr;
        delete form;
        SweepPanels();
    }
    m_currentForm = nullptr;
    ShowNode(index);
}

bool TCRSInspectorFrame::CanClose()
{
    return !m_currentForm || m_currentForm->QuerySaveOnClose();
}

void TCRSInspectorFrame::SaveShownForm()
{
    // When validation or saving fails, nothing more happens; the form stays as it is, with its
    // edits.
    if (!m_currentForm || !m_currentForm->ValidateAndSave())
        return;
    UpdateHeader();
    QTreeWidgetItem *selected = CRSTree->currentItem();
    const int index = selected ? selected->data(0, Qt::UserRole).toInt() : -1;
    ShowCRS(m_currentCode, true);
    // Only a non-root selection is shown again through SelectNode. For the root or no selection,
    // the tree is left without a current item and the saved form stays shown.
    if (index > 0) {
        if (QTreeWidgetItem *item = ItemOfNode(index))
            CRSTree->setCurrentItem(item);
        SelectNode(index);
    }
}

void TCRSInspectorFrame::UpdateHeader()
{
    // The entity is reloaded so that the header shows the stored name, for example after a save
    // renamed it.
    Entity *entity = m_currentForm && m_currentForm->HasEntity() ? m_currentForm->ReloadEntity()
                                                                  : nullptr;
    if (entity) {
        EntityType->SetFullText(QString::fromStdString(entity->GetEntityTypeName()) + ":");
        EntityName->SetFullText(QString::fromStdString(entity->GetName()));
        // Save is offered only while a database is open and writable.
        SaveButton->setEnabled(m_db && m_db->IsWritable());
    } else {
        EntityType->SetFullText(QString());
        EntityName->SetFullText(QString());
        SaveButton->setEnabled(false);
    }
}

void TCRSInspectorFrame::ShowTransformationList(int index)
{
    EntityType->SetFullText("Transformations");
    EntityName->SetFullText(QString());
    QStringList lines;
    for (const std::string &line : TransformationListLines(m_nodes, index))
        lines << QString::fromStdString(line);
    DetailsText->setPlainText(lines.join("\n"));
}

void TCRSInspectorFrame::PurgeForms()
{
    for (auto &[key, form] : m_forms) {
        // Entries that are already null or released are cleared; the check against the current
        // form also clears a stale m_currentForm.
        if (!form || form->IsReleased()) {
            if (m_currentForm == form)
                m_currentForm = nullptr;
            form = nullptr;
            continue;
        }
        const int type = key.first;
        bool exists = true;
        // Existence is checked only for these entity types; a form of any other type stays cached
        // as long as it lives.
        if (m_db && (type == etArea || type == etCoordOp || type == etCoordRefSys ||
                     type == etDatum || type == etEllipsoid || type == etExtent ||
                     type == etPrimeMeridian)) {
            try {
                exists = m_db->GetDAO(type)->Exists(key.second);
            } catch (const DB::SQLiteException &) {
                // A failed query treats the record as gone.
                exists = false;
            }
        }
        if (!exists) {
            if (m_currentForm == form)
                m_currentForm = nullptr;
            form = nullptr; // the form releases itself
        }
    }
    SweepPanels();
}

void TCRSInspectorFrame::SetTreeWidthPercent(int percent)
{
    // Only shares from 11 to 89 percent are applied, and only when there is a parent to measure;
    // 30 percent of a 1000-pixel parent fixes the tree at 300 pixels.
    if (percent <= 10 || percent >= 90 || !parentWidget())
        return;
    TreePanel->setFixedWidth(percent * parentWidget()->width() / 100);
    m_treeWidthPercent = percent;
}

void TCRSInspectorFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Applied once, at the first resize, when the parent's width is known; later resizes keep the
    // fixed pixel width.
    if (!m_widthApplied) {
        SetTreeWidthPercent(m_treeWidthPercent);
        m_widthApplied = true;
    }
}

// ---- Window --------------------------------------------------------------------------------------

TCRSInspectorForm::TCRSInspectorForm(QWidget *owner, EPSG_DB *db, const QString &captionSuffix,
                                     int initialCode)
    : DBForm(owner, db), m_initialCode(initialCode)
{
    setObjectName("CRSInspectorForm");
    // The window is not deleted when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(captionSuffix.isEmpty() ? QString("CRS Inspector")
                                           : "CRS Inspector - " + captionSuffix);
    resize(1000, 800);
    TEPSG_ImagesForm::ActivateImages();
    auto *main = new QVBoxLayout(this);
    auto *controls = new QWidget(this);
    controls->setObjectName("ControlsPanel");
    controls->setFixedHeight(65);
    auto *row = new QHBoxLayout(controls);
    DBImage = new QLabel(controls);
    DBImage->setObjectName("DBImage");
    // Picture 0 for no database or a reference one, 1 for a user database, 2 for any other; the
    // property keeps the choice readable from the widget.
    const int picture = !db || db->IsReference() ? 0 : db->IsUser() ? 1 : 2;
    DBImage->setProperty("picture", picture);
    DBImage->setPixmap(TEPSG_ImagesForm::Instance().DBImageList_48.value(picture).pixmap(48, 48));
    row->addWidget(DBImage);
    row->addWidget(new QLabel("Select CRS:", controls));
    CRSList = new TColumnComboBox(controls);
    CRSList->setObjectName("CRSList");
    CRSList->setFixedWidth(430);
    CRSList->SetDropDownHeight(200);
    row->addWidget(CRSList);
    SearchCRSButton = new QPushButton(controls);
    SearchCRSButton->setObjectName("SearchCRSButton");
    SearchCRSButton->setFixedSize(23, 23);
    row->addWidget(SearchCRSButton);
    row->addWidget(new QLabel("Enter Code:", controls));
    QuickCode = new QLineEdit(controls);
    QuickCode->setObjectName("QuickCode");
    QuickCode->setFixedWidth(73);
    // No validator: the event filter lets through only digits and control keys, and ReadIntField
    // checks the whole text on Go.
    QuickCode->setValidator(nullptr);
    QuickCode->installEventFilter(this);
    row->addWidget(QuickCode);
    QuickCodeGoButton = new QPushButton("Go", controls);
    QuickCodeGoButton->setObjectName("QuickCodeGoButton");
    row->addWidget(QuickCodeGoButton);
    ShowDeprecated = new QCheckBox("Show Deprecated", controls);
    ShowDeprecated->setObjectName("ShowDeprecated");
    row->addWidget(ShowDeprecated);
    row->addStretch(1);
    main->addWidget(controls);
    CRSPanel = new QWidget(this);
    CRSPanel->setObjectName("CRSPanel");
    auto *crsLayout = new QVBoxLayout(CRSPanel);
    crsLayout->setContentsMargins(10, 10, 10, 10);
    main->addWidget(CRSPanel, 1);
    if (owner)
        PlaceAt(owner->y() + 20, owner->x() + 20);
    // The mediator fills and reads CRSList, with SearchCRSButton attached to it.
    m_list = std::make_unique<CRSIntegrity_ColumnComboMediator>(CRSList, SearchCRSButton);
    m_frame = new TCRSInspectorFrame(this, CRSPanel, db);
    crsLayout->addWidget(m_frame);

    // A CRS picked from the list is shown with its root node, and the focus moves to the frame.
    connect(CRSList, &QComboBox::activated, this, [this] {
        m_frame->ShowCRS(m_list->GetSelectedCode(), true);
        m_frame->ShowNode(0);
        m_frame->setFocus();
    });
    connect(SearchCRSButton, &QPushButton::clicked, this, [this] {
        // The dialog's result goes through InspectCode; a returned code of 0 makes it select the
        // list's first entry.
        InspectCode(SelectCRS("Select Coordinate Reference System", 0, m_db,
                              ShowDeprecated->isChecked()));
    });
    connect(QuickCodeGoButton, &QPushButton::clicked, this, [this] { QuickCodeGoButtonClick(); });
    // The list is refilled first, then the frame rebuilds its tree with or without deprecated
    // operations.
    connect(ShowDeprecated, &QCheckBox::clicked, this, [this] {
        RefreshCRSList();
        m_frame->SetShowDeprecated(ShowDeprecated->isChecked());
    });
    // Fills the list and shows the initial CRS.
    ShowEntity();
}

TCRSInspectorForm::~TCRSInspectorForm()
{
    // The mediator goes before the combo it works on, which the base destructor deletes with the
    // other child widgets.
    m_list.reset();
}

void TCRSInspectorForm::ShowEntity()
{
    TWaitCursor wait;
    RefreshCRSList();
    InspectCode(m_initialCode);
    // The initial code is used once; later calls show the list's first entry.
    m_initialCode = 0;
}

void TCRSInspectorForm::RefreshEntityList(int entityType)
{
    if (entityType == etCoordRefSys)
        RefreshCRSList();
}

void TCRSInspectorForm::RefreshAllEntityLists()
{
    RefreshCRSList();
}

void TCRSInspectorForm::RefreshCRSList()
{
    if (!m_db)
        return;
    TWaitCursor wait;
    std::vector<EntitySummary> summaries;
    try {
        // When the box is unticked, the summaries are read through a filter; when it is ticked,
        // all are read.
        if (ShowDeprecated->isChecked())
            m_db->CoordRefSysDAO->GetSummaries(summaries);
        else
            m_db->CoordRefSysDAO->GetSummaries(summaries, SimpleFilter(30));
        // Only a loaded CRS can carry a status: the integrity checks set it on the loaded
        // entity, and one read afresh is unchecked, which the summary says already. So the
        // list reads the loaded ones and leaves the rest on disk until they are inspected.
        for (EntitySummary &summary : summaries)
            if (const CoordRefSys *crs = m_db->CoordRefSysDAO->GetCached(summary.code))
                summary.integrityStatus = crs->GetIntegrityStatus();
    } catch (const DB::SQLiteException &) {
        // A read error leaves the list empty.
        summaries.clear();
    }
    // Fill keeps the CRS the user picked, by its code.
    m_list->Fill(summaries);
}

void TCRSInspectorForm::InspectCode(int code)
{
    // Code 0 picks the first entry, or none in an empty list.
    if (code != 0)
        m_list->SelectCode(code);
    else
        m_list->SetItemIndex(m_list->GetCount() > 0 ? 0 : -1);
    // The frame shows the code the list ends up on, not the code that was asked for.
    m_frame->ShowCRS(m_list->GetSelectedCode(), true);
    m_frame->ShowNode(0);
}

void TCRSInspectorForm::QuickCodeGoButtonClick()
{
    // Nothing to do for an empty field or when no database is open.
    if (QuickCode->text().isEmpty() || !m_db)
        return;
    int code = 0;
    if (!ReadIntField(QuickCode, "Enter Code", code))
        return; // "45x" is no code 45, nor code 0
    CoordRefSys *crs = nullptr;
    try {
        crs = m_db->CoordRefSysDAO->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        crs = nullptr;
    }
    // A deprecated CRS is refused while Show Deprecated is unticked; otherwise the code is
    // inspected.
    if (!crs)
        WarningBox("Unable to find CRS with code " + std::to_string(code), MsgButtons::Ok);
    else if (crs->metadata.deprecated && !ShowDeprecated->isChecked())
        WarningBox("CRS with code " + std::to_string(code) + " is deprecated.", MsgButtons::Ok);
    else
        InspectCode(code);
}

bool TCRSInspectorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QuickCode && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QuickCodeGoButtonClick();
            return true;
        }
        // Printable non-digits are swallowed; control keys such as Backspace and the arrows have
        // no printable text and pass through.
        if (!key->text().isEmpty() && key->text()[0].isPrint() && !key->text()[0].isDigit())
            return true; // digits only
    }
    return DBForm::eventFilter(watched, event);
}

// No frame means there is nothing open whose edits could be lost.
bool TCRSInspectorForm::QueryCloseEdits() { return !m_frame || m_frame->CanClose(); }

} // namespace Gui
