#include "Gui/Database/CRSManagerForm.h"

#include <functional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Management/EPSG_IntegrityChecker.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/CRSInspector.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Logic/CRSWindowRules.h"
#include "Gui/Logic/DialogFolders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/ListDialog.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Utils/Pathutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {

// A row of radio buttons of a button group, ids from 0, in a group box or a plain strip.
QWidget *RadioRow(QWidget *parent, QButtonGroup *&group, const QStringList &items,
                  const QString &title, const char *name)
{
    QWidget *box = title.isEmpty() ? new QWidget(parent) : new QGroupBox(title, parent);
    box->setObjectName(name);
    auto *layout = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    group->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        button->setObjectName(QString(name) + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    if (!items.isEmpty())
        group->button(0)->setChecked(true);
    return box;
}

TColumnComboBox *MakeCombo(QWidget *parent, const char *name, int width = 0)
{
    auto *combo = new TColumnComboBox(parent);
    combo->setObjectName(name);
    combo->SetDropDownHeight(200);
    if (width)
        combo->setMinimumWidth(width);
    return combo;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text,
                        const QString &hint = QString())
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

void Check(QButtonGroup *group, int id)
{
    if (QAbstractButton *button = group->button(id))
        button->setChecked(true);
}

// The pages that write need the user database. While it is missing (or can only be read) a
// line above the pages says why, its "User DB" choices are off (as a source only when it is
// missing), and without a working database to stand in the writing pages are off as well.
void ShowUserDatabaseState(QWidget *form, QVBoxLayout *layout, QTabWidget *pages, EPSG_DB *user,
                           bool hasWorkingDB)
{
    std::string reason;
    if (IsUserDatabaseWritable(user, reason))
        return;
    const QString why = QString::fromStdString("The user database is not available: " + reason);
    auto *line = new QLabel(why, form);
    line->setObjectName("UserDatabaseProblem");
    line->setWordWrap(true);
    layout->insertWidget(0, line);
    const bool readable = user != nullptr && !user->IsNotOpen();
    for (QRadioButton *choice : form->findChildren<QRadioButton *>()) {
        if (choice->text() != "User DB" ||
            (readable && choice->objectName().startsWith("CopyFrom")))
            continue;
        choice->setEnabled(false);
        choice->setToolTip(why);
    }
    if (auto *inspect = form->findChild<QWidget *>("InspectUserDBButton"))
        inspect->setEnabled(readable);
    if (hasWorkingDB)
        return;
    for (const char *name :
         {"CopyTab", "DeleteTab", "CreateCRSTab", "CreateTransformationTab", "ImportGeoFileTab"}) {
        const int index = pages->indexOf(form->findChild<QWidget *>(name));
        if (index < 0)
            continue;
        pages->setTabEnabled(index, false);
        pages->setTabToolTip(index, why);
    }
}

} // namespace

TCRSManagerForm::TCRSManagerForm(QWidget *owner, EPSG_DB *referenceDB, EPSG_DB *userDB,
                                 EPSG_DB *workingDB, CRSManager *manager)
    : QWidget(owner, OwnedWindowFlags()), m_referenceDB(referenceDB), m_userDB(userDB),
      m_workingDB(workingDB), m_manager(manager), m_managerGiven(manager != nullptr)
{
    setObjectName("CRSManagerForm");
    setWindowTitle("CRS Manager");
    resize(948, 800);
    auto *main = new QVBoxLayout(this);
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName("MainPageControl");
    ShowDeprecatedOption = new QCheckBox("Show deprecated", this);
    ShowDeprecatedOption->setObjectName("ShowDeprecatedOption");
    main->addWidget(ShowDeprecatedOption, 0, Qt::AlignRight);
    main->addWidget(MainPageControl, 1);
    CloseButton = MakeButton(this, "CloseButton", "Close");
    main->addWidget(CloseButton, 0, Qt::AlignRight);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ShowDeprecatedOption, &QCheckBox::clicked, this, [this] { RefreshPages(); });
    setAttribute(Qt::WA_DeleteOnClose);

    for (EPSG_DB *db : {m_referenceDB, m_userDB, m_workingDB})
        if (db)
            db->AddObserver(this);
    m_defaultDB = m_workingDB ? m_workingDB : m_userDB ? m_userDB : m_referenceDB;
    m_userChecker = std::make_unique<EPSG_IntegrityChecker>(m_referenceDB, m_userDB);
    m_userChecker->CheckAll();
    m_workingChecker = std::make_unique<EPSG_IntegrityChecker>(m_referenceDB, m_workingDB);
    m_workingChecker->CheckAll();
    if (!m_manager)
        m_manager = new CRSManager(nullptr);
    TEPSG_ImagesForm::ActivateImages();
    SetUpViewPage();
    SetUpCopyPage();
    SetUpDeletePage();
    SetUpCRSPage();
    SetUpTransformationPage();
    SetUpGeoImportPage();
    RefreshPages();
    ShowUserDatabaseState(this, main, MainPageControl, m_userDB, m_workingDB != nullptr);
}

TCRSManagerForm::~TCRSManagerForm()
{
    m_closed = true;
    for (EPSG_DB *db : {m_referenceDB, m_userDB, m_workingDB})
        if (db)
            db->RemoveObserver(this);
    // The checkers take their observer back from every entity they checked.
    m_userChecker.reset();
    m_workingChecker.reset();
    m_lists.clear();
    if (!m_managerGiven)
        delete m_manager;
}

// ---- Observer ------------------------------------------------------------------------------------

void TCRSManagerForm::Refresh(bool allTypes, int entityType)
{
    if (m_closed)
        return;
    const int copyType = TypeList("CopyEntityTypeList")->GetSelectedTag();
    const int deleteType = TypeList("DeleteEntityTypeList")->GetSelectedTag();
    if ((allTypes || entityType == copyType) && !m_copyInProgress)
        LoadCopyList();
    if (allTypes || entityType == deleteType)
        LoadDeleteList();
    RefreshCRSPage();
    RefreshTransformationPage();
}

void TCRSManagerForm::EntityTypeChanged(int entityType)
{
    Refresh(false, entityType);
}

void TCRSManagerForm::AllEntitiesChanged()
{
    Refresh(true, 0);
}

void TCRSManagerForm::DatabaseClosed()
{
    if (m_closed)
        return;
    // Which database closed is not told: let go of all three now, while each still exists.
    m_closed = true;
    for (EPSG_DB *db : {m_referenceDB, m_userDB, m_workingDB})
        if (db)
            db->RemoveObserver(this);
    m_referenceDB = m_userDB = m_workingDB = m_defaultDB = nullptr;
    close();
}

// ---- Shared --------------------------------------------------------------------------------------

ListControlMediator *TCRSManagerForm::List(const char *name) const
{
    const auto found = m_lists.find(name);
    return found == m_lists.end() ? nullptr : found->second.get();
}

SingleColumnComboMediator *TCRSManagerForm::TypeList(const char *name) const
{
    const auto found = m_typeLists.find(name);
    return found == m_typeLists.end() ? nullptr : found->second.get();
}

bool TCRSManagerForm::ShowDeprecated() const
{
    return ShowDeprecatedOption->isChecked();
}

void TCRSManagerForm::RefreshPages()
{
    RefreshCopyPage();
    RefreshDeletePage();
    RefreshCRSPage();
    RefreshTransformationPage();
    ShowGeoImportPicture();
}

void TCRSManagerForm::LoadList(ListControlMediator *list, EPSG_DAO *dao, int kind)
{
    if (!list || !dao)
        return;
    list->LoadWithFilter(dao, CombinedFilter(SimpleFilter(ShowDeprecated() ? 0 : 30), SimpleFilter(kind)));
}

void TCRSManagerForm::ShowSelected(ListControlMediator *list, int entityType, EPSG_DB *db)
{
    if (list && db)
        ShowDBForm(entityType, this, list->GetSelectedCode(), db);
}

EPSG_DB *TCRSManagerForm::ChoiceDB(QButtonGroup *choice) const
{
    const auto found = m_choices.find(choice);
    return found == m_choices.end() ? nullptr : found->second->GetSelectedDB();
}

void TCRSManagerForm::SetPicture(QLabel *label, int picture, int size)
{
    const auto &images = TEPSG_ImagesForm::Instance();
    const QList<QIcon> &list = size == 96 ? images.DBImageList_96 : images.DBImageList_48;
    label->setProperty("picture", picture);
    label->setPixmap(list.value(picture).pixmap(size, size));
}

// ---- View Databases ------------------------------------------------------------------------------

void TCRSManagerForm::SetUpViewPage()
{
    auto *page = new QWidget(MainPageControl);
    page->setObjectName("InspectTab");
    auto *layout = new QHBoxLayout(page);
    const auto &images = TEPSG_ImagesForm::Instance();
    const char *names[] = {"InspectRefDBButton", "InspectUserDBButton", "InspectWorkingDBButton"};
    const char *captions[] = {"EPSG DB", "User DB", "Working DB"};
    QToolButton *buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QToolButton(page);
        buttons[i]->setObjectName(names[i]);
        buttons[i]->setText(captions[i]);
        buttons[i]->setIcon(images.DBImageList_96.value(i));
        buttons[i]->setIconSize(QSize(96, 96));
        buttons[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        buttons[i]->setFixedSize(145, 145);
        layout->addWidget(buttons[i]);
        connect(buttons[i], &QToolButton::clicked, this, [this, i] { InspectDatabase(i); });
    }
    InspectRefDBButton = buttons[0];
    InspectUserDBButton = buttons[1];
    InspectWorkingDBButton = buttons[2];
    InspectWorkingDBButton->setEnabled(m_workingDB != nullptr);
    MainPageControl->addTab(page, "View Databases");
}

void TCRSManagerForm::InspectDatabase(int which)
{
    EPSG_DB *db = which == 0 ? m_referenceDB : which == 1 ? m_userDB : m_workingDB;
    if (!db)
        return;
    QString suffix;
    if (which == 0) {
        suffix = "EPSG Database version " +
                 QString::fromStdString(Domain::DBVersion(db).VersionNumber);
    } else if (which == 1) {
        suffix = "User Database";
    } else {
        suffix = "Working Database";
        if (!db->GetPath().empty())
            suffix += " - " + QString::fromStdString(GetFileName(GetDirectoryName(db->GetPath())));
    }
    auto *inspector = new TCRSInspectorForm(this, db, suffix, 0);
    m_inspectors.emplace_back(inspector);
    inspector->show();
    inspector->raise();
}

// ---- Copy Data -----------------------------------------------------------------------------------

void TCRSManagerForm::SetUpCopyPage()
{
    auto *page = new QWidget(MainPageControl);
    page->setObjectName("CopyTab");
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(RadioRow(page, CopyFromRadioGroup, {"EPSG DB", "User DB", "Working DB"},
                            "Copy From:", "CopyFromRadioGroup"));
    CopyFromImage = new QLabel(page);
    CopyFromImage->setObjectName("CopyFromImage");
    CopyArrowImage = new QLabel(page);
    CopyArrowImage->setObjectName("CopyArrowImage");
    CopyToImage = new QLabel(page);
    CopyToImage->setObjectName("CopyToImage");
    top->addWidget(CopyFromImage);
    top->addWidget(CopyArrowImage);
    top->addWidget(CopyToImage);
    top->addWidget(RadioRow(page, CopyToRadioGroup, {"User DB", "Working DB"}, "Copy To:",
                            "CopyToRadioGroup"));
    layout->addLayout(top);
    SetPicture(CopyArrowImage, 3, 96);
    auto *group = new QGroupBox("Items To Copy", page);
    group->setObjectName("CopyGroupBox");
    auto *form = new QFormLayout(group);
    CopyEntityTypeList = MakeCombo(group, "CopyEntityTypeList");
    form->addRow(CopyEntityTypeList);
    auto *entityRow = new QHBoxLayout;
    CopyEntityList = MakeCombo(group, "CopyEntityList", 500);
    CopySelectEntityButton = MakeButton(group, "CopySelectEntityButton", "");
    CopyDisplayEntityButton = MakeButton(group, "CopyDisplayEntityButton", "...");
    CopyEntityButton = MakeButton(group, "CopyEntityButton", "Copy");
    for (QWidget *w : {static_cast<QWidget *>(CopyEntityList), static_cast<QWidget *>(CopySelectEntityButton),
                       static_cast<QWidget *>(CopyDisplayEntityButton), static_cast<QWidget *>(CopyEntityButton)})
        entityRow->addWidget(w);
    form->addRow(entityRow);
    CopyTransformationsLabel = new QLabel("Transformations for geographic CRS:", group);
    CopyTransformationsLabel->setObjectName("CopyTransformationsLabel");
    form->addRow(CopyTransformationsLabel);
    auto *transformationRow = new QHBoxLayout;
    CopyTransformations = MakeCombo(group, "CopyTransformations", 500);
    CopySelectTransformationButton = MakeButton(group, "CopySelectTransformationButton", "");
    CopyDisplayTransformationsButton = MakeButton(group, "CopyDisplayTransformationsButton", "...");
    CopyTransformationButton = MakeButton(group, "CopyTransformationButton", "Copy");
    for (QWidget *w : {static_cast<QWidget *>(CopyTransformations), static_cast<QWidget *>(CopySelectTransformationButton),
                       static_cast<QWidget *>(CopyDisplayTransformationsButton),
                       static_cast<QWidget *>(CopyTransformationButton)})
        transformationRow->addWidget(w);
    form->addRow(transformationRow);
    layout->addWidget(group);
    layout->addStretch(1);
    MainPageControl->addTab(page, "Copy Data");

    auto typeList = std::make_unique<SingleColumnComboMediator>(CopyEntityTypeList);
    typeList->DisableMouseWheel();
    const std::pair<const char *, int> types[] = {
        {"Coordinate Operation", 3}, {"Coordinate Operation Method", 4},
        {"Coordinate Reference System", 7}, {"Datum", 9}, {"Ellipsoid", 11}, {"Extent", 12},
        {"Prime Meridian", 13}};
    for (const auto &[text, tag] : types)
        typeList->AddItem(text, tag);
    typeList->SelectByTag(7, 0);
    m_typeLists["CopyEntityTypeList"] = std::move(typeList);
    m_lists["CopyEntityList"] =
        std::make_unique<CRS_ColumnComboMediator>(CopyEntityList, CopySelectEntityButton);
    m_lists["CopyTransformations"] = std::make_unique<ColumnComboMediator>(CopyTransformations, 0);
    TEPSG_ImagesForm::SetButtonImage(CopySelectTransformationButton, 0);
    if (!m_workingDB) {
        CopyFromRadioGroup->button(1)->setEnabled(false);
        CopyFromRadioGroup->button(2)->setEnabled(false);
        CopyToRadioGroup->button(1)->setEnabled(false);
        Check(CopyToRadioGroup, 0);
    } else {
        Check(CopyToRadioGroup, 1);
    }
    Check(CopyFromRadioGroup, 0);

    connect(CopyFromRadioGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 1)
            Check(CopyToRadioGroup, 1);
        else if (id == 2)
            Check(CopyToRadioGroup, 0);
        RefreshCopyPage();
    });
    connect(CopyToRadioGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (CopyFromRadioGroup->checkedId() != 0)
            Check(CopyFromRadioGroup, id == 0 ? 2 : 1);
        ShowCopyPictures();
    });
    connect(CopyEntityTypeList, &QComboBox::activated, this, [this] { RefreshCopyPage(); });
    connect(CopyEntityList, &QComboBox::activated, this, [this] {
        if (TypeList("CopyEntityTypeList")->GetSelectedTag() == etCoordRefSys)
            LoadCopyTransformations();
        CopyEntityButton->setFocus();
    });
    connect(CopyTransformations, &QComboBox::activated, this,
            [this] { CopyTransformationButton->setFocus(); });
    connect(CopySelectEntityButton, &QPushButton::clicked, this, [this] {
        const int type = TypeList("CopyEntityTypeList")->GetSelectedTag();
        int code = 0;
        if (type == etCoordRefSys)
            code = SelectCRS("Select Coordinate Reference System to Copy", 0, CopySource(),
                             ShowDeprecated());
        else if (type == etCoordOp)
            code = SelectCoordOp("Select Coordinate Operation to Copy", 0, CopySource(),
                                 ShowDeprecated());
        if (code != 0) {
            List("CopyEntityList")->SelectCode(code);
            if (type == etCoordRefSys)
                LoadCopyTransformations();
        }
    });
    connect(CopySelectTransformationButton, &QPushButton::clicked, this, [this] {
        const int code = SelectTransformation("Select Transformation to Copy", 2,
                                              List("CopyTransformations")->GetItems(), CopySource());
        if (code != 0)
            List("CopyTransformations")->SelectCode(code);
    });
    connect(CopyDisplayEntityButton, &QPushButton::clicked, this, [this] {
        ShowSelected(List("CopyEntityList"), TypeList("CopyEntityTypeList")->GetSelectedTag(),
                     CopySource());
    });
    connect(CopyDisplayTransformationsButton, &QPushButton::clicked, this,
            [this] { ShowSelected(List("CopyTransformations"), etCoordOp, CopySource()); });
    connect(CopyEntityButton, &QPushButton::clicked, this, [this] {
        ListControlMediator *list = List("CopyEntityList");
        CopyEntity(TypeList("CopyEntityTypeList")->GetSelectedTag(), list->GetSelectedCode(),
                   list->GetSelectedName());
    });
    connect(CopyTransformationButton, &QPushButton::clicked, this, [this] {
        ListControlMediator *list = List("CopyTransformations");
        CopyEntity(etCoordOp, list->GetSelectedCode(), list->GetSelectedName());
    });
}

EPSG_DB *TCRSManagerForm::CopySource() const
{
    switch (CopyFromRadioGroup->checkedId()) {
    case 0: return m_referenceDB;
    case 1: return m_userDB;
    case 2: return m_workingDB;
    default: return nullptr;
    }
}

EPSG_DB *TCRSManagerForm::CopyTarget() const
{
    switch (CopyToRadioGroup->checkedId()) {
    case 0: return m_userDB;
    case 1: return m_workingDB;
    default: return nullptr;
    }
}

void TCRSManagerForm::RefreshCopyPage()
{
    ShowCopyPictures();
    const int type = TypeList("CopyEntityTypeList")->GetSelectedTag();
    CopySelectEntityButton->setVisible(type == etCoordRefSys || type == etCoordOp);
    LoadCopyList();
}

void TCRSManagerForm::ShowCopyPictures()
{
    SetPicture(CopyFromImage, std::max(CopyFromRadioGroup->checkedId(), 0), 96);
    SetPicture(CopyToImage, CopyToRadioGroup->checkedId() == 1 ? 2 : 1, 96);
}

void TCRSManagerForm::LoadCopyList()
{
    EPSG_DB *source = CopySource();
    if (!source || m_closed)
        return;
    const int type = TypeList("CopyEntityTypeList")->GetSelectedTag();
    ListControlMediator *list = List("CopyEntityList");
    ForgetPickFromOtherSource(list, m_copyListSource, {type, source});
    if (type == etCoordOpMethod)
        list->LoadFiltered(source->GetDAO(type), 16);
    else if (type >= 0)
        list->LoadFiltered(source->GetDAO(type), ShowDeprecated() ? 0 : 30);
    // The record the user picked stays picked; else the first.
    if (list->GetItemIndex() < 0)
        list->SetItemIndex(list->GetCount() > 0 ? 0 : -1);
    const bool crs = type == etCoordRefSys;
    for (QWidget *w : {static_cast<QWidget *>(CopyTransformationsLabel), static_cast<QWidget *>(CopyTransformations),
                       static_cast<QWidget *>(CopySelectTransformationButton),
                       static_cast<QWidget *>(CopyDisplayTransformationsButton),
                       static_cast<QWidget *>(CopyTransformationButton)})
        w->setVisible(crs);
    if (crs)
        LoadCopyTransformations();
}

void TCRSManagerForm::LoadCopyTransformations()
{
    ListControlMediator *list = List("CopyTransformations");
    list->ClearAll();
    EPSG_DB *source = CopySource();
    if (!source)
        return;
    CoordRefSys *crs = nullptr;
    try {
        crs = source->CoordRefSysDAO->GetByCode(List("CopyEntityList")->GetSelectedCode());
    } catch (const DB::SQLiteException &) {
        crs = nullptr;
    }
    int code = 0;
    if (crs && (crs->IsGeographic() || crs->IsEngineering()))
        code = crs->code;
    else if (crs && crs->IsProjected() && crs->GetProjectedBaseCRS())
        code = crs->GetProjectedBaseCRS()->code;
    CopyTransformationsLabel->setEnabled(code != 0);
    CopyTransformations->setEnabled(code != 0);
    if (code != 0) {
        std::vector<EntitySummary> operations;
        try {
            source->CoordOpDAO->GetOperationSummariesOfCRS(code, operations, ShowDeprecated());
        } catch (const DB::SQLiteException &) {
            operations.clear();
        }
        list->Fill(operations);
    }
    // The operation the user picked stays picked; else the first.
    if (list->GetItemIndex() < 0)
        list->SetItemIndex(list->GetCount() > 0 ? 0 : -1);
}

void TCRSManagerForm::CopyEntity(int entityType, int code, const std::string &name)
{
    TWaitCursor wait;
    EPSG_DB *source = CopySource();
    EPSG_DB *target = CopyTarget();
    if (!source || !target) {
        ErrorBox("Error accessing EPSG databases", MsgButtons::Ok);
        return;
    }
    // The copy runs in a transaction of its own that the service ends, so that a commit that
    // fails (a full disk) fails the copy and is reported with it.
    m_copyInProgress = true;
    const int newCode = m_manager->ImportEntity(source, target, entityType, code);
    m_copyInProgress = false;
    const std::string typeName = GetEntityTypeName(entityType);
    const std::string label = name.empty() ? typeName + ": " : typeName + ": \"" + name + "\"";
    if (newCode != 0)
        InformationBox("Successfully imported:\n\n" + label + " ( code " + std::to_string(newCode) +
                       " )");
    else
        ErrorBox("Unable to import:\n\n" + label + " ( code " + std::to_string(code) + " )\n\n" +
                 m_manager->GetLastError());
}

// ---- Delete Data ---------------------------------------------------------------------------------

void TCRSManagerForm::SetUpDeletePage()
{
    auto *page = new QWidget(MainPageControl);
    page->setObjectName("DeleteTab");
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(RadioRow(page, DeleteFromRadioGroup, {"User DB", "Working DB"}, "Delete From:",
                            "DeleteFromRadioGroup"));
    DeleteFromImage = new QLabel(page);
    DeleteFromImage->setObjectName("DeleteFromImage");
    top->addWidget(DeleteFromImage);
    layout->addLayout(top);
    auto *group = new QGroupBox("Items To Delete", page);
    group->setObjectName("DeleteGroupBox");
    auto *form = new QFormLayout(group);
    DeleteEntityTypeList = MakeCombo(group, "DeleteEntityTypeList");
    form->addRow(DeleteEntityTypeList);
    auto *row = new QHBoxLayout;
    DeleteEntityList = MakeCombo(group, "DeleteEntityList", 500);
    DeleteEntitySearchButton = MakeButton(group, "DeleteEntitySearchButton", "");
    DeleteDisplayEntityButton = MakeButton(group, "DeleteDisplayEntityButton", "...");
    DeleteEntityButton = MakeButton(group, "DeleteEntityButton", "Delete");
    for (QWidget *w : {static_cast<QWidget *>(DeleteEntityList), static_cast<QWidget *>(DeleteEntitySearchButton),
                       static_cast<QWidget *>(DeleteDisplayEntityButton), static_cast<QWidget *>(DeleteEntityButton)})
        row->addWidget(w);
    form->addRow(row);
    layout->addWidget(group);
    layout->addStretch(1);
    MainPageControl->addTab(page, "Delete Data");

    auto typeList = std::make_unique<SingleColumnComboMediator>(DeleteEntityTypeList);
    typeList->DisableMouseWheel();
    const std::pair<const char *, int> types[] = {
        {"Coordinate Operation", 3}, {"Coordinate Reference System", 7}, {"Datum", 9},
        {"Ellipsoid", 11}, {"Extent", 12}, {"Prime Meridian", 13}};
    for (const auto &[text, tag] : types)
        typeList->AddItem(text, tag);
    typeList->SelectByTag(7, 0);
    m_typeLists["DeleteEntityTypeList"] = std::move(typeList);
    m_lists["DeleteEntityList"] =
        std::make_unique<CRS_ColumnComboMediator>(DeleteEntityList, DeleteEntitySearchButton);
    if (m_workingDB) {
        Check(DeleteFromRadioGroup, 1);
    } else {
        Check(DeleteFromRadioGroup, 0);
        DeleteFromRadioGroup->button(1)->setEnabled(false);
    }
    connect(DeleteFromRadioGroup, &QButtonGroup::idClicked, this, [this] { RefreshDeletePage(); });
    connect(DeleteEntityTypeList, &QComboBox::activated, this, [this] { RefreshDeletePage(); });
    connect(DeleteEntitySearchButton, &QPushButton::clicked, this, [this] {
        const int type = TypeList("DeleteEntityTypeList")->GetSelectedTag();
        int code = 0;
        if (type == etCoordRefSys)
            code = SelectCRS("Select Coordinate Reference System to Delete", 0, DeleteDatabase(),
                             ShowDeprecated());
        else if (type == etCoordOp)
            code = SelectCoordOp("Select Coordinate Operation to Delete", 0, DeleteDatabase(),
                                 ShowDeprecated());
        if (code != 0)
            List("DeleteEntityList")->SelectCode(code);
    });
    connect(DeleteDisplayEntityButton, &QPushButton::clicked, this, [this] {
        ShowSelected(List("DeleteEntityList"), TypeList("DeleteEntityTypeList")->GetSelectedTag(),
                     DeleteDatabase());
    });
    connect(DeleteEntityButton, &QPushButton::clicked, this, [this] { DeleteEntity(); });
}

EPSG_DB *TCRSManagerForm::DeleteDatabase() const
{
    switch (DeleteFromRadioGroup->checkedId()) {
    case 0: return m_userDB;
    case 1: return m_workingDB;
    default: return nullptr;
    }
}

void TCRSManagerForm::RefreshDeletePage()
{
    SetPicture(DeleteFromImage, DeleteFromRadioGroup->checkedId() == 1 ? 2 : 1, 96);
    const int type = TypeList("DeleteEntityTypeList")->GetSelectedTag();
    DeleteEntitySearchButton->setVisible(type == etCoordRefSys || type == etCoordOp);
    LoadDeleteList();
}

void TCRSManagerForm::ForgetPickFromOtherSource(ListControlMediator *list, ListSource &filledFrom, const ListSource &source)
{
    if (filledFrom == source)
        return;
    list->Clear();
    filledFrom = source;
}

void TCRSManagerForm::LoadDeleteList()
{
    EPSG_DB *db = DeleteDatabase();
    const int type = TypeList("DeleteEntityTypeList")->GetSelectedTag();
    if (!db || m_closed || type < 0)
        return;
    ListControlMediator *list = List("DeleteEntityList");
    ForgetPickFromOtherSource(list, m_deleteListSource, {type, db});
    list->LoadFiltered(db->GetDAO(type), ShowDeprecated() ? 0 : 30);
    if (list->GetItemIndex() < 0) // the record the user picked stays picked; else the first
        list->SetItemIndex(list->GetCount() > 0 ? 0 : -1);
}

void TCRSManagerForm::DeleteEntity()
{
    EPSG_DB *db = DeleteDatabase();
    if (!db)
        return;
    const int type = TypeList("DeleteEntityTypeList")->GetSelectedTag();
    ListControlMediator *list = List("DeleteEntityList");
    const int code = list->GetSelectedCode();
    const std::string name = list->GetSelectedName();
    const std::string typeName = GetEntityTypeName(type);
    std::vector<UsageSummary> usages;
    if (m_manager->FindUsages(db, type, code, usages)) {
        std::string text = typeName + " " + std::to_string(code) + " " + name +
                           " cannot be deleted because it is still used by the following:\n\n";
        for (const UsageSummary &usage : usages)
            text += CRSManager::FormatUsage(usage) + "\n";
        ErrorBox(text, MsgButtons::Ok);
        return;
    }
    if (WarningBox("The " + typeName + " with code " + std::to_string(code) +
                       " will be deleted, are you sure?",
                   MsgButtons::YesNo) != MsgResult::Yes)
        return;
    std::vector<UsageSummary> dependents;
    m_manager->CollectExclusiveDependents(db, type, code, dependents);
    bool withDependents = false;
    if (!dependents.empty()) {
        std::string text = "The following items are used only by this " + typeName + ":\n\n";
        for (const UsageSummary &dependent : dependents)
            text += CRSManager::FormatUsage(dependent) + "\n";
        text += "\nDo you wish to delete these as well?";
        withDependents = WarningBox(text, MsgButtons::YesNo) == MsgResult::Yes;
    }
    if (m_manager->DeleteEntity(db, type, code)) {
        if (withDependents)
            m_manager->DeleteDependents(db, dependents);
    } else {
        ErrorBox(m_manager->GetLastError(), MsgButtons::Ok);
    }
}

// ---- Create CRS ----------------------------------------------------------------------------------

namespace {
struct ListRow {
    TColumnComboBox *combo;
    QButtonGroup *choice;
};

// A "label: list [search] [...] [db choice]" row in a form layout.
// The row goes into the parent's form layout.
ListRow AddListRow(QWidget *parent, const char *name, const QString &label, QPushButton **search,
                   QPushButton **display, QButtonGroup **choice, QWidget **rowWidget = nullptr)
{
    const std::string searchName = std::string("Select") + name + "Button";
    const std::string displayName = std::string("Display") + name + "Button";
    TColumnComboBox *combo = AddPanelComboRow(parent, name, label, search, searchName.c_str(),
                                              display, displayName.c_str(), QString());
    combo->setMinimumWidth(300);
    QWidget *row = combo->parentWidget();
    QButtonGroup *group = nullptr;
    if (choice) {
        row->layout()->addWidget(
            RadioRow(row, group, {"", "", ""}, "", (std::string(name) + "DB").c_str()));
        *choice = group;
    }
    if (rowWidget)
        *rowWidget = row;
    return {combo, group};
}
} // namespace

void TCRSManagerForm::SetUpCRSPage()
{
    auto *page = new QWidget(MainPageControl);
    page->setObjectName("CreateCRSTab");
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(RadioRow(page, CRSCreationDBSelection, {"User DB", "Working DB"}, "Create In:",
                            "CRSCreationDBSelection"));
    CRSCreationDBSelectionImage = new QLabel(page);
    CRSCreationDBSelectionImage->setObjectName("CRSCreationDBSelectionImage");
    top->addWidget(CRSCreationDBSelectionImage);
    CRSWizardLabel = new QLabel("New CRS - ", page);
    CRSWizardLabel->setObjectName("CRSWizardLabel");
    top->addWidget(CRSWizardLabel, 1);
    layout->addLayout(top);
    CRSWizardPanel = new QStackedWidget(page);
    CRSWizardPanel->setObjectName("CRSWizardPanel");
    layout->addWidget(CRSWizardPanel, 1);
    auto *bottom = new QHBoxLayout;
    CRSWizardBackButton = MakeButton(page, "CRSWizardBackButton", "<< Back");
    CRSWizardNextButton = MakeButton(page, "CRSWizardNextButton", "Next >>");
    CRSWizardCancelButton = MakeButton(page, "CRSWizardCancelButton", "Cancel");
    bottom->addStretch(1);
    for (QPushButton *b : {CRSWizardBackButton, CRSWizardNextButton, CRSWizardCancelButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    MainPageControl->addTab(page, "Create CRS");

    // Step 0: details.
    auto *details = new QWidget(CRSWizardPanel);
    details->setObjectName("CRSWizardCRSDetailsPanel");
    auto *detailsLayout = new QVBoxLayout(details);
    auto *titleForm = new QFormLayout;
    CRSName = new QLineEdit("new CRS", details);
    CRSName->setObjectName("CRSName");
    titleForm->addRow("CRS name:", CRSName);
    CRSType = MakeCombo(details, "CRSType");
    titleForm->addRow("CRS type:", CRSType);
    detailsLayout->addLayout(titleForm);
    auto *markers = new QWidget(details);
    markers->setObjectName("CRSDetailsDBImagePanel");
    markers->setFixedHeight(18);
    detailsLayout->addWidget(markers, 0, Qt::AlignRight);
    m_markers.push_back(std::make_unique<DBImageMediator>(markers));
    const auto optionPanel = [&](const char *name) {
        auto *panel = new QWidget(details);
        panel->setObjectName(name);
        detailsLayout->addWidget(panel);
        return new QFormLayout(panel);
    };
    QFormLayout *f = optionPanel("CompoundCRSOptionsPanel");
    CompoundCRSOptionsPanel = f->parentWidget();
    QPushButton *selectH, *selectV, *displayH, *displayV;
    auto h = AddListRow(CompoundCRSOptionsPanel, "HCompoundCRS", "H. Compound CRS:", &selectH, &displayH, &HCompoundCRSDB);
    HCompoundCRS = h.combo;
    auto v = AddListRow(CompoundCRSOptionsPanel, "VCompoundCRS", "V. Compound CRS:", &selectV, &displayV, &VCompoundCRSDB);
    VCompoundCRS = v.combo;
    f = optionPanel("GeographicCRSOptionsPanel");
    GeographicCRSOptionsPanel = f->parentWidget();
    QPushButton *displayGD, *displayGCS;
    GeodeticDatum = AddListRow(GeographicCRSOptionsPanel, "GeodeticDatum", "Geodetic datum:", nullptr, &displayGD, &GeodeticDatumDB).combo;
    GeographicCS = AddListRow(GeographicCRSOptionsPanel, "GeographicCS", "Coordinate system:", nullptr, &displayGCS, nullptr).combo;
    f = optionPanel("ProjectedCRSOptionsPanel");
    ProjectedCRSOptionsPanel = f->parentWidget();
    QPushButton *selectBase, *displayBase, *displayPCS;
    BaseGeographicCRS = AddListRow(ProjectedCRSOptionsPanel, "BaseGeographicCRS", "Base geographic CRS:", &selectBase, &displayBase, &BaseGeographicCRSDB).combo;
    QWidget *projectionRow = nullptr;
    Projection = AddListRow(ProjectedCRSOptionsPanel, "Projection", "Projection:", &SelectProjectionButton, &DisplayProjectionButton, &ProjectionDB, &projectionRow).combo;
    NewProjection = new QCheckBox("New", projectionRow);
    NewProjection->setObjectName("NewProjection");
    projectionRow->layout()->addWidget(NewProjection);
    ProjectedCS = AddListRow(ProjectedCRSOptionsPanel, "ProjectedCS", "Coordinate system:", nullptr, &displayPCS, nullptr).combo;
    f = optionPanel("VerticalCRSOptionsPanel");
    VerticalCRSOptionsPanel = f->parentWidget();
    QPushButton *displayVD, *displayVCS;
    VerticalDatum = AddListRow(VerticalCRSOptionsPanel, "VerticalDatum", "Vertical datum:", nullptr, &displayVD, &VerticalDatumDB).combo;
    VerticalCS = AddListRow(VerticalCRSOptionsPanel, "VerticalCS", "Coordinate system:", nullptr, &displayVCS, nullptr).combo;
    f = optionPanel("EngineeringCRSOptionsPanel");
    EngineeringCRSOptionsPanel = f->parentWidget();
    QPushButton *displayED, *displayECS;
    EngineeringDatum = AddListRow(EngineeringCRSOptionsPanel, "EngineeringDatum", "Engineering datum:", nullptr, &displayED, &EngineeringDatumDB).combo;
    EngineeringCS = AddListRow(EngineeringCRSOptionsPanel, "EngineeringCS", "Coordinate system:", nullptr, &displayECS, nullptr).combo;
    detailsLayout->addStretch(1);
    CRSWizardPanel->addWidget(details);

    // Step 1: projection details.
    auto *projection = new QWidget(CRSWizardPanel);
    projection->setObjectName("CRSWizardProjectionDetailsPanel");
    auto *pf = new QFormLayout(projection);
    CRSProjectionName = new QLineEdit(projection);
    CRSProjectionName->setObjectName("CRSProjectionName");
    pf->addRow("Projection name:", CRSProjectionName);
    QPushButton *displayMethod;
    CRSProjectionMethod = AddListRow(projection, "CRSProjectionMethod", "Projection method:", nullptr, &displayMethod, nullptr).combo;
    displayMethod->setToolTip("Coordinate System Details");
    CRSProjectionMethodParameters = new QTableWidget(projection);
    CRSProjectionMethodParameters->setObjectName("CRSProjectionMethodParameters");
    CRSProjectionMethodParameters->resize(624, 269);
    pf->addRow("Projection parameters:", CRSProjectionMethodParameters);
    CRSWizardPanel->addWidget(projection);

    // Step 2: projection general information.
    auto *projectionInfo = new QWidget(CRSWizardPanel);
    projectionInfo->setObjectName("CRSWizardProjectionInfoPanel");
    auto *pif = new QFormLayout(projectionInfo);
    auto *projectionMarkers = new QWidget(projectionInfo);
    projectionMarkers->setObjectName("CRSProjectionInfoDBPanel");
    projectionMarkers->setFixedSize(90, 18);
    pif->addRow(QString(), projectionMarkers);
    m_markers.push_back(std::make_unique<DBImageMediator>(projectionMarkers));
    QPushButton *projectionExtentButton;
    CRSProjectionExtent = AddListRow(projectionInfo, "CRSProjectionExtent", "Extent:", nullptr, &projectionExtentButton, &CRSProjectionExtentDB).combo;
    CRSProjectionScope = new QPlainTextEdit(projectionInfo);
    CRSProjectionScope->setObjectName("CRSProjectionScope");
    pif->addRow("Scope:", CRSProjectionScope);
    auto *projectionMetaHost = new QWidget(projectionInfo);
    projectionMetaHost->setObjectName("CRSProjectionEntityMetaPanel");
    new QVBoxLayout(projectionMetaHost);
    pif->addRow(projectionMetaHost);
    CRSWizardPanel->addWidget(projectionInfo);

    // Step 3: CRS general information.
    auto *crsInfo = new QWidget(CRSWizardPanel);
    crsInfo->setObjectName("CRSWizardCRSInfoPanel");
    auto *cif = new QFormLayout(crsInfo);
    auto *crsMarkers = new QWidget(crsInfo);
    crsMarkers->setObjectName("CRSInfoDBImagePanel");
    crsMarkers->setFixedSize(90, 18);
    cif->addRow(QString(), crsMarkers);
    m_markers.push_back(std::make_unique<DBImageMediator>(crsMarkers));
    QPushButton *crsExtentButton;
    CRSExtent = AddListRow(crsInfo, "CRSExtent", "Extent:", nullptr, &crsExtentButton, &CRSExtentDB).combo;
    CRSScope = new QPlainTextEdit(crsInfo);
    CRSScope->setObjectName("CRSScope");
    cif->addRow("Scope:", CRSScope);
    auto *crsMetaHost = new QWidget(crsInfo);
    crsMetaHost->setObjectName("CRSEntityMetaPanel");
    new QVBoxLayout(crsMetaHost);
    cif->addRow(crsMetaHost);
    CRSWizardPanel->addWidget(crsInfo);

    // Mediators.
    m_lists["HCompoundCRS"] = std::make_unique<CRS_ColumnComboMediator>(HCompoundCRS, selectH);
    m_lists["VCompoundCRS"] = std::make_unique<CRS_ColumnComboMediator>(VCompoundCRS, selectV);
    m_lists["BaseGeographicCRS"] = std::make_unique<CRS_ColumnComboMediator>(BaseGeographicCRS, selectBase);
    for (auto [name, combo] : std::initializer_list<std::pair<const char *, TColumnComboBox *>>{
             {"GeodeticDatum", GeodeticDatum}, {"GeographicCS", GeographicCS},
             {"Projection", Projection}, {"ProjectedCS", ProjectedCS},
             {"VerticalDatum", VerticalDatum}, {"VerticalCS", VerticalCS},
             {"EngineeringDatum", EngineeringDatum}, {"EngineeringCS", EngineeringCS},
             {"CRSExtent", CRSExtent}, {"CRSProjectionExtent", CRSProjectionExtent},
             {"CRSProjectionMethod", CRSProjectionMethod}})
        m_lists[name] = std::make_unique<ColumnComboMediator>(combo, 0);
    TEPSG_ImagesForm::SetButtonImage(SelectProjectionButton, 0);
    auto kinds = std::make_unique<SingleColumnComboMediator>(CRSType);
    kinds->DisableMouseWheel();
    const std::pair<const char *, int> types[] = {{"Compound", 0}, {"Geographic 2D", 1},
                                                  {"Geographic 3D", 2}, {"Projected", 3},
                                                  {"Vertical", 4}, {"Engineering", 5}};
    for (const auto &[text, tag] : types)
        kinds->AddItem(text, tag);
    m_typeLists["CRSType"] = std::move(kinds);
    for (QButtonGroup *choice : {HCompoundCRSDB, VCompoundCRSDB, GeodeticDatumDB,
                                 BaseGeographicCRSDB, ProjectionDB, VerticalDatumDB,
                                 EngineeringDatumDB, CRSExtentDB, CRSProjectionExtentDB}) {
        m_choices[choice] =
            std::make_unique<DBSelectionMediator>(choice, m_referenceDB, m_userDB, m_workingDB);
        connect(choice, &QButtonGroup::idClicked, this, [this] {
            m_crsParms->KeepMethod(List("CRSProjectionMethod")->GetSelectedCode());
            RefreshCRSPage();
        });
    }
    m_crsParms = std::make_unique<ParmGridMediator>(CRSProjectionMethodParameters, m_defaultDB);
    m_crsMeta = new TEntityMetaFrame(this, true, nullptr, crsMetaHost);
    m_crsMeta->setObjectName("CRSEntityMetaFrame");
    m_crsProjectionMeta = new TEntityMetaFrame(this, true, nullptr, projectionMetaHost);
    m_crsProjectionMeta->setObjectName("CRSProjectionEntityMetaFrame");
    for (TEntityMetaFrame *frame : {m_crsMeta, m_crsProjectionMeta}) {
        frame->AlignDropDown(26);
        frame->HideChangeId();
    }

    // Handlers.
    connect(CRSType, &QComboBox::activated, this, [this] { RefreshCRSPage(); });
    connect(CRSCreationDBSelection, &QButtonGroup::idClicked, this, [this] { RefreshCRSPage(); });
    connect(CRSProjectionMethod, &QComboBox::activated, this,
            [this] { m_crsParms->KeepMethod(List("CRSProjectionMethod")->GetSelectedCode()); });
    connect(NewProjection, &QCheckBox::clicked, this, [this] { EnableProjectionChoice(); });
    const std::tuple<QPushButton *, int, const char *, QButtonGroup *> shows[] = {
        {displayH, etCoordRefSys, "HCompoundCRS", HCompoundCRSDB},
        {displayV, etCoordRefSys, "VCompoundCRS", VCompoundCRSDB},
        {displayGD, etDatum, "GeodeticDatum", GeodeticDatumDB},
        {displayGCS, etCoordSys, "GeographicCS", nullptr},
        {displayBase, etCoordRefSys, "BaseGeographicCRS", BaseGeographicCRSDB},
        {DisplayProjectionButton, etCoordOp, "Projection", ProjectionDB},
        {displayPCS, etCoordSys, "ProjectedCS", nullptr},
        {displayVD, etDatum, "VerticalDatum", VerticalDatumDB},
        {displayVCS, etCoordSys, "VerticalCS", nullptr},
        {displayED, etDatum, "EngineeringDatum", EngineeringDatumDB},
        {displayECS, etCoordSys, "EngineeringCS", nullptr},
        {crsExtentButton, etExtent, "CRSExtent", CRSExtentDB},
        {displayMethod, etCoordOpMethod, "CRSProjectionMethod", nullptr},
        {projectionExtentButton, etExtent, "CRSProjectionExtent", CRSProjectionExtentDB}};
    for (const auto &[button, type, list, choice] : shows)
        connect(button, &QPushButton::clicked, this, [this, type = type, list = list, choice = choice] {
            ShowSelected(List(list), type, choice ? ChoiceDB(choice) : m_defaultDB);
        });
    const std::tuple<QPushButton *, const char *, const char *, int, QButtonGroup *, bool> searches[] = {
        {selectH, "HCompoundCRS", "Select Horizontal Coordinate Reference System", 1, HCompoundCRSDB, true},
        {selectV, "VCompoundCRS", "Select Vertical Coordinate Reference System", 6, VCompoundCRSDB, true},
        {selectBase, "BaseGeographicCRS", "Select Base Geographic Coordinate Reference System", 1, BaseGeographicCRSDB, true},
        {SelectProjectionButton, "Projection", "Select Projection", 1, ProjectionDB, false}};
    for (const auto &[button, list, caption, scope, choice, crs] : searches)
        connect(button, &QPushButton::clicked, this,
                [this, list = list, caption = caption, scope = scope, choice = choice, crs = crs] {
                    const int code = crs ? SelectCRS(caption, scope, ChoiceDB(choice), ShowDeprecated())
                                         : SelectCoordOp(caption, scope, ChoiceDB(choice), ShowDeprecated());
                    List(list)->SelectCode(code);
                });
    connect(CRSWizardNextButton, &QPushButton::clicked, this, [this] { CRSWizardNextButtonClick(); });
    connect(CRSWizardBackButton, &QPushButton::clicked, this, [this] { CRSWizardBackButtonClick(); });
    connect(CRSWizardCancelButton, &QPushButton::clicked, this, [this] {
        m_crsStep = 0;
        ResetCRSPage();
        RefreshCRSPage();
    });
    ResetCRSPage();
}

void TCRSManagerForm::ResetCRSPage()
{
    m_crsStep = 0;
    TypeList("CRSType")->SetItemIndex(-1);
    for (const char *name : {"HCompoundCRS", "VCompoundCRS", "GeodeticDatum", "GeographicCS",
                             "BaseGeographicCRS", "ProjectedCS", "Projection", "VerticalDatum",
                             "VerticalCS", "EngineeringDatum", "EngineeringCS", "CRSExtent",
                             "CRSProjectionExtent", "CRSProjectionMethod"})
        List(name)->SetItemIndex(-1);
    m_crsParms->Reset();
    if (m_workingDB) {
        Check(CRSCreationDBSelection, 1);
    } else {
        Check(CRSCreationDBSelection, 0);
        CRSCreationDBSelection->button(1)->setEnabled(false);
    }
    for (auto &[group, choice] : m_choices)
        if (group != TransformationExtentDB)
            choice->SelectDB(m_workingDB ? EPSG_DB::WorkingMode : EPSG_DB::UserMode);
    CRSName->setText("new CRS");
    NewProjection->setChecked(true);
    CRSProjectionName->clear();
    CRSScope->clear();
    CRSProjectionScope->clear();
    m_crsMeta->ShowDefaults();
    m_crsProjectionMeta->ShowDefaults();
}

EPSG_DB *TCRSManagerForm::GetCRSTargetDatabase() const
{
    return CRSCreationDBSelection->checkedId() == 1 ? m_workingDB : m_userDB;
}

void TCRSManagerForm::ShowCRSWizardStep()
{
    static const char *titles[] = {"New CRS - CRS Details", "New CRS - Projection Details",
                                   "New CRS - Projection General Information",
                                   "New CRS - CRS General Information"};
    CRSWizardLabel->setText(titles[m_crsStep]);
    CRSWizardBackButton->setEnabled(m_crsStep != 0);
    CRSWizardNextButton->setText(m_crsStep == 3 ? "Create CRS" : "Next >>");
    if (CRSWizardPanel->currentIndex() != m_crsStep)
        CRSWizardPanel->setCurrentIndex(m_crsStep);
    CRSType->setEnabled(m_crsStep == 0);
    EnableProjectionChoice();
}

void TCRSManagerForm::EnableProjectionChoice()
{
    const bool enabled = !NewProjection->isChecked();
    Projection->setEnabled(enabled);
    SelectProjectionButton->setEnabled(enabled);
    DisplayProjectionButton->setEnabled(enabled);
    for (QAbstractButton *button : ProjectionDB->buttons())
        button->setEnabled(enabled && ChoiceDB(ProjectionDB) != nullptr);
}

void TCRSManagerForm::RefreshCRSPage()
{
    if (m_closed)
        return;
    ShowCRSWizardStep();
    if (EPSG_DB *db = ChoiceDB(CRSExtentDB))
        LoadList(List("CRSExtent"), db->ExtentDAO.get(), 0);
    for (QWidget *panel : {CompoundCRSOptionsPanel, GeographicCRSOptionsPanel,
                           ProjectedCRSOptionsPanel, VerticalCRSOptionsPanel,
                           EngineeringCRSOptionsPanel})
        panel->hide();
    EPSG_DB *target = GetCRSTargetDatabase();
    const auto load = [this](const char *list, EPSG_DB *db, int type, int kind) {
        if (db)
            LoadList(List(list), db->GetDAO(type), kind);
    };
    switch (TypeList("CRSType")->GetSelectedTag()) {
    case 0:
        load("HCompoundCRS", ChoiceDB(HCompoundCRSDB), etCoordRefSys, 7);
        load("VCompoundCRS", ChoiceDB(VCompoundCRSDB), etCoordRefSys, 8);
        CompoundCRSOptionsPanel->show();
        break;
    case 1:
    case 2:
        load("GeodeticDatum", ChoiceDB(GeodeticDatumDB), etDatum, 25);
        load("GeographicCS", target, etCoordSys,
             TypeList("CRSType")->GetSelectedTag() == 1 ? 22 : 23);
        GeographicCRSOptionsPanel->show();
        break;
    case 3:
        load("BaseGeographicCRS", ChoiceDB(BaseGeographicCRSDB), etCoordRefSys, 1);
        load("Projection", ChoiceDB(ProjectionDB), etCoordOp, 10);
        load("ProjectedCS", target, etCoordSys, 21);
        load("CRSProjectionExtent", ChoiceDB(CRSProjectionExtentDB), etExtent, 0);
        load("CRSProjectionMethod", target, etCoordOpMethod, 17);
        m_crsParms->KeepMethod(List("CRSProjectionMethod")->GetSelectedCode());
        ProjectedCRSOptionsPanel->show();
        break;
    case 4:
        load("VerticalDatum", ChoiceDB(VerticalDatumDB), etDatum, 26);
        load("VerticalCS", target, etCoordSys, 24);
        VerticalCRSOptionsPanel->show();
        break;
    case 5:
        load("EngineeringDatum", ChoiceDB(EngineeringDatumDB), etDatum, 27);
        load("EngineeringCS", target, etCoordSys, 21);
        EngineeringCRSOptionsPanel->show();
        break;
    default: break;
    }
    SetPicture(CRSCreationDBSelectionImage, CRSCreationDBSelection->checkedId() == 1 ? 2 : 1, 48);
}

CRSOptions TCRSManagerForm::BuildCRSOptions() const
{
    CRSOptions options;
    const auto source = [this](const char *list, QButtonGroup *choice, EntitySource &out) {
        out.code = List(list)->GetSelectedCode();
        out.database = choice ? ChoiceDB(choice) : m_defaultDB;
    };
    static const int kinds[] = {crsCompound, crsGeographic2D, crsGeographic3D,
                                crsProjected, crsVertical, crsEngineering};
    const int type = TypeList("CRSType")->GetSelectedTag();
    options.kind = type >= 0 && type < 6 ? kinds[type] : crsProjected;
    options.name = CRSName->text().toStdString();
    options.scope = CRSScope->toPlainText().toStdString();
    m_crsMeta->WriteTo(options.metadata);
    if (type < 0)
        return options;
    source("CRSExtent", CRSExtentDB, options.extent);
    switch (type) {
    case 0:
        source("HCompoundCRS", HCompoundCRSDB, options.horizontalCRS);
        source("VCompoundCRS", VCompoundCRSDB, options.verticalCRS);
        break;
    case 1:
    case 2:
        source("GeodeticDatum", GeodeticDatumDB, options.geodeticDatum);
        source("GeographicCS", nullptr, options.coordinateSystem);
        break;
    case 3: {
        source("BaseGeographicCRS", BaseGeographicCRSDB, options.baseCRS);
        source("ProjectedCS", nullptr, options.coordinateSystem);
        options.newProjection = NewProjection->isChecked();
        if (!options.newProjection) {
            source("Projection", ProjectionDB, options.projection);
        } else {
            ProjectionOptions &p = options.projectionOptions;
            p.name = CRSProjectionName->text().toStdString();
            source("CRSProjectionMethod", nullptr, p.method);
            source("CRSProjectionExtent", CRSProjectionExtentDB, p.extent);
            p.scope = CRSProjectionScope->toPlainText().toStdString();
            m_crsProjectionMeta->WriteTo(p.metadata);
            p.parameterValues = m_crsParms->GetParameters();
        }
        break;
    }
    case 4:
        source("VerticalDatum", VerticalDatumDB, options.verticalDatum);
        source("VerticalCS", nullptr, options.coordinateSystem);
        break;
    case 5:
        source("EngineeringDatum", EngineeringDatumDB, options.engineeringDatum);
        source("EngineeringCS", nullptr, options.coordinateSystem);
        break;
    default: break;
    }
    return options;
}

void TCRSManagerForm::CreateNewCRS()
{
    const std::string name = CRSName->text().toStdString();
    if (name.empty()) {
        WarningBox("Please enter a name for the new CRS", MsgButtons::Ok);
        return;
    }
    EPSG_DB *target = GetCRSTargetDatabase();
    const std::string label = CRSCreationDBSelection->checkedId() == 1 ? "Working DB" : "User DB";
    CRSOptions options = BuildCRSOptions();
    // The service saves in a transaction of its own and reports a failed commit as well.
    const bool saved = target && m_manager->SaveNewCRS(target, options);
    m_crsStep = 0;
    if (saved) {
        InformationBox("New CRS \"" + name + "\" successfully created in " + label);
        ResetCRSPage();
    } else {
        ErrorBox("Unable to create new CRS in " + label + ", error message was:\n\n" +
                 (target ? m_manager->GetLastError() : std::string("no database")));
    }
}

void TCRSManagerForm::CRSWizardNextButtonClick()
{
    if (m_crsStep == 0) {
        const std::string name = CRSName->text().toStdString();
        if (name.empty()) {
            WarningBox("Please enter a name for the new CRS", MsgButtons::Ok);
            return;
        }
        std::vector<EntitySummary> same;
        try {
            if (m_defaultDB)
                m_defaultDB->CoordRefSysDAO->GetSummaries(same, FilterByExactCRSName(name));
        } catch (const DB::SQLiteException &) {
            same.clear();
        }
        if (!same.empty() &&
            WarningBox("There is already a CRS with the name \"" + name + "\".\n\n" +
                           "Do you wish to continue?",
                       MsgButtons::YesNo) != MsgResult::Yes)
            return;
    }
    const bool stepped =
        TypeList("CRSType")->GetSelectedTag() == 3 && NewProjection->isChecked();
    bool create = false;
    m_crsStep = CRSWizardNext(m_crsStep, stepped, create);
    if (create)
        CreateNewCRS();
    ShowCRSWizardStep();
}

void TCRSManagerForm::CRSWizardBackButtonClick()
{
    const bool stepped =
        TypeList("CRSType")->GetSelectedTag() == 3 && NewProjection->isChecked();
    m_crsStep = CRSWizardBack(m_crsStep, stepped);
    ShowCRSWizardStep();
}

// ---- Create Transformation -----------------------------------------------------------------------

void TCRSManagerForm::SetUpTransformationPage()
{
    auto *page = new QWidget(MainPageControl);
    page->setObjectName("CreateTransformationTab");
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(RadioRow(page, TransformationCreationDBSelection, {"User DB", "Working DB"},
                            "Create In:", "TransformationCreationDBSelection"));
    TransformationCreationDBSelectionImage = new QLabel(page);
    TransformationCreationDBSelectionImage->setObjectName("TransformationCreationDBSelectionImage");
    top->addWidget(TransformationCreationDBSelectionImage);
    TransformationWizardLabel = new QLabel("New Datum Transformation - Details", page);
    TransformationWizardLabel->setObjectName("TransformationWizardLabel");
    top->addWidget(TransformationWizardLabel, 1);
    top->addWidget(new QLabel("Type:", page));
    TransformationTypeTrans = new QRadioButton("Transformation", page);
    TransformationTypeTrans->setObjectName("TransformationTypeTrans");
    TransformationTypeConcat = new QRadioButton("Concatenated Operation", page);
    TransformationTypeConcat->setObjectName("TransformationTypeConcat");
    top->addWidget(TransformationTypeTrans);
    top->addWidget(TransformationTypeConcat);
    layout->addLayout(top);
    TransformationWizardPanel = new QStackedWidget(page);
    TransformationWizardPanel->setObjectName("TransformationWizardPanel");
    layout->addWidget(TransformationWizardPanel, 1);
    auto *bottom = new QHBoxLayout;
    TransformationWizardBackButton = MakeButton(page, "TransformationWizardBackButton", "<< Back");
    TransformationWizardNextButton = MakeButton(page, "TransformationWizardNextButton", "Next >>");
    TransformationWizardCancelButton = MakeButton(page, "TransformationWizardCancelButton", "Cancel");
    bottom->addStretch(1);
    for (QPushButton *b : {TransformationWizardBackButton, TransformationWizardNextButton,
                           TransformationWizardCancelButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    MainPageControl->addTab(page, "Create Transformation");

    auto *details = new QWidget(TransformationWizardPanel);
    details->setObjectName("TransformationWizardDetailsPanel");
    auto *f = new QFormLayout(details);
    TransformationName = new QLineEdit("new transformation", details);
    TransformationName->setObjectName("TransformationName");
    f->addRow("Transformation name:", TransformationName);
    QPushButton *selectSource, *displaySource, *selectTarget, *displayTarget, *stepButton, *displayMethod;
    TransformationSourceCRS = AddListRow(details, "TransformationSourceCRS", "Source CRS:", &selectSource, &displaySource, nullptr).combo;
    TransformationTargetCRS = AddListRow(details, "TransformationTargetCRS", "Target CRS:", &selectTarget, &displayTarget, nullptr).combo;
    QWidget *stepRow = nullptr;
    TransformationStep = AddListRow(details, "TransformationStep", "Step:", nullptr, &stepButton, nullptr, &stepRow).combo;
    TransformationStepPanel = stepRow;
    TransformationStepPanel->setObjectName("TransformationStepPanel");
    TransformationAddStepBtn = MakeButton(stepRow, "TransformationAddStepBtn", "+", "Add New Step");
    TransformationDeleteStepBtn = MakeButton(stepRow, "TransformationDeleteStepBtn", "-", "Delete Last Step");
    stepRow->layout()->addWidget(TransformationAddStepBtn);
    stepRow->layout()->addWidget(TransformationDeleteStepBtn);
    TransformationMethod = AddListRow(details, "TransformationMethod", "Method:", nullptr, &displayMethod, nullptr).combo;
    TransformationMethodParameters = new QTableWidget(details);
    TransformationMethodParameters->setObjectName("TransformationMethodParameters");
    TransformationMethodParameters->resize(625, 252);
    f->addRow("Transformation parameters:", TransformationMethodParameters);
    TransformationWizardPanel->addWidget(details);

    auto *info = new QWidget(TransformationWizardPanel);
    info->setObjectName("TransformationWizardInfoPanel");
    auto *inf = new QFormLayout(info);
    auto *markers = new QWidget(info);
    markers->setObjectName("TransformationExtentDBPanel");
    markers->setFixedSize(90, 18);
    inf->addRow(QString(), markers);
    m_markers.push_back(std::make_unique<DBImageMediator>(markers));
    QPushButton *extentButton;
    TransformationExtent = AddListRow(info, "TransformationExtent", "Extent:", nullptr, &extentButton, &TransformationExtentDB).combo;
    TransformationScope = new QPlainTextEdit(info);
    TransformationScope->setObjectName("TransformationScope");
    inf->addRow("Scope:", TransformationScope);
    auto *metaHost = new QWidget(info);
    metaHost->setObjectName("TransformationEntityMetaPanel");
    new QVBoxLayout(metaHost);
    inf->addRow(metaHost);
    TransformationWizardPanel->addWidget(info);

    m_lists["TransformationSourceCRS"] = std::make_unique<CRS_ColumnComboMediator>(TransformationSourceCRS, selectSource);
    m_lists["TransformationTargetCRS"] = std::make_unique<CRS_ColumnComboMediator>(TransformationTargetCRS, selectTarget);
    m_lists["TransformationMethod"] = std::make_unique<ColumnComboMediator>(TransformationMethod, 0);
    m_lists["TransformationExtent"] = std::make_unique<ColumnComboMediator>(TransformationExtent, 0);
    m_lists["TransformationStep"] = std::make_unique<ColumnComboMediator>(TransformationStep, 3);
    m_transformationParms = std::make_unique<ParmGridMediator>(TransformationMethodParameters, m_defaultDB);
    m_choices[TransformationExtentDB] =
        std::make_unique<DBSelectionMediator>(TransformationExtentDB, m_referenceDB, m_userDB, m_workingDB);
    m_transformationMeta = new TEntityMetaFrame(this, true, nullptr, metaHost);
    m_transformationMeta->setObjectName("TransformationEntityMetaFrame");
    m_transformationMeta->AlignDropDown(26);
    m_transformationMeta->HideChangeId();
    TransformationTypeTrans->setChecked(true);

    for (QAbstractButton *b : {static_cast<QAbstractButton *>(TransformationTypeTrans),
                               static_cast<QAbstractButton *>(TransformationTypeConcat)})
        connect(b, &QAbstractButton::clicked, this, [this] { RefreshTransformationPage(); });
    connect(TransformationCreationDBSelection, &QButtonGroup::idClicked, this, [this] { RefreshTransformationPage(); });
    connect(TransformationExtentDB, &QButtonGroup::idClicked, this, [this] { RefreshTransformationPage(); });
    connect(TransformationStep, &QComboBox::activated, this, [this] { RefreshTransformationPage(); });
    connect(TransformationMethod, &QComboBox::activated, this, [this] { RefreshTransformationPage(); });
    const auto search = [this](bool source) {
        const int code = SelectCRS(source ? "Select Source Coordinate Reference System"
                                          : "Select Target Coordinate Reference System",
                                   1, GetTransformationTargetDatabase(), true);
        List(source ? "TransformationSourceCRS" : "TransformationTargetCRS")->SelectCode(code);
    };
    connect(selectSource, &QPushButton::clicked, this, [search] { search(true); });
    connect(selectTarget, &QPushButton::clicked, this, [search] { search(false); });
    connect(displaySource, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationSourceCRS"), etCoordRefSys, GetTransformationTargetDatabase());
    });
    connect(displayTarget, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationTargetCRS"), etCoordRefSys, GetTransformationTargetDatabase());
    });
    connect(stepButton, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationStep"), etCoordOp, GetTransformationTargetDatabase());
    });
    connect(displayMethod, &QPushButton::clicked, this,
            [this] { ShowSelected(List("TransformationMethod"), etCoordOpMethod, m_defaultDB); });
    connect(extentButton, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationExtent"), etExtent, ChoiceDB(TransformationExtentDB));
    });
    connect(TransformationAddStepBtn, &QPushButton::clicked, this, [this] { TransformationAddStepBtnClick(); });
    connect(TransformationDeleteStepBtn, &QPushButton::clicked, this, [this] { TransformationDeleteStepBtnClick(); });
    connect(TransformationWizardNextButton, &QPushButton::clicked, this,
            [this] { TransformationWizardNextButtonClick(); });
    connect(TransformationWizardBackButton, &QPushButton::clicked, this, [this] {
        m_transformationStep = 0;
        ShowTransformationWizardStep();
    });
    connect(TransformationWizardCancelButton, &QPushButton::clicked, this, [this] {
        m_transformationStep = 0;
        ResetTransformationPage();
        RefreshTransformationPage();
    });
    ResetTransformationPage();
}

void TCRSManagerForm::ResetTransformationPage()
{
    for (const char *name : {"TransformationSourceCRS", "TransformationTargetCRS",
                             "TransformationMethod", "TransformationExtent"})
        List(name)->SetItemIndex(-1);
    List("TransformationStep")->ClearAll();
    m_transformationParms->Reset();
    TransformationTypeTrans->setChecked(true);
    TransformationName->setText("new Transformation");
    TransformationScope->clear();
    m_transformationMeta->ShowDefaults();
    if (m_workingDB) {
        Check(TransformationCreationDBSelection, 1);
        m_choices[TransformationExtentDB]->SelectDB(EPSG_DB::WorkingMode);
    } else {
        Check(TransformationCreationDBSelection, 0);
        TransformationCreationDBSelection->button(1)->setEnabled(false);
        m_choices[TransformationExtentDB]->SelectDB(EPSG_DB::UserMode);
    }
}

EPSG_DB *TCRSManagerForm::GetTransformationTargetDatabase() const
{
    return TransformationCreationDBSelection->checkedId() == 1 ? m_workingDB : m_userDB;
}

void TCRSManagerForm::ShowTransformationWizardStep()
{
    TransformationWizardLabel->setText(m_transformationStep == 0
                                           ? "New Transformation - Details"
                                           : "New Transformation - General Information");
    TransformationWizardBackButton->setEnabled(m_transformationStep != 0);
    TransformationWizardNextButton->setText(m_transformationStep == 1 ? "Create Transformation"
                                                                      : "Next >>");
    TransformationWizardPanel->setCurrentIndex(m_transformationStep);
}

void TCRSManagerForm::RefreshTransformationPage()
{
    if (m_closed)
        return;
    ShowTransformationWizardStep();
    EPSG_DB *target = GetTransformationTargetDatabase();
    ListControlMediator *method = List("TransformationMethod");
    ListControlMediator *steps = List("TransformationStep");
    if (target) {
        const int chosen = method->GetSelectedCode();
        method->LoadFiltered(target->CoordOpMethodDAO.get(), 18);
        method->SelectCode(chosen);
        m_transformationParms->SetDatabase(target);
    }
    int sourceKind = 1, targetKind = 1;
    if (TransformationTypeTrans->isChecked()) {
        TransformationStepPanel->hide();
        m_transformationParms->SetReadOnly(false);
        m_transformationParms->KeepMethod(method->GetSelectedCode());
        if (IsSeismicBinGridMethod(method->GetSelectedCode())) {
            sourceKind = 4;
            targetKind = 6;
        }
    } else {
        TransformationStepPanel->show();
        m_transformationParms->SetReadOnly(true);
        if (steps->GetCount() > 0 && target) {
            CoordOp *step = nullptr;
            try {
                step = target->CoordOpDAO->GetByCode(steps->GetSelectedCode());
            } catch (const DB::SQLiteException &) {
                step = nullptr;
            }
            if (step)
                method->SelectCode(step->methodCode);
            m_transformationParms->ShowOperation(steps->GetSelectedCode());
        } else {
            method->SetItemIndex(-1);
            m_transformationParms->Reset();
        }
    }
    if (target) {
        // Deprecated entries are listed whatever "Show deprecated" says.
        for (auto [name, kind] : {std::pair{"TransformationSourceCRS", sourceKind},
                                  std::pair{"TransformationTargetCRS", targetKind}}) {
            ListControlMediator *list = List(name);
            const int chosen = list->GetSelectedCode();
            list->LoadFiltered(target->CoordRefSysDAO.get(), kind);
            list->SelectCode(chosen);
        }
    }
    if (EPSG_DB *db = ChoiceDB(TransformationExtentDB)) {
        ListControlMediator *extent = List("TransformationExtent");
        const int chosen = extent->GetSelectedCode();
        extent->LoadAll(db->ExtentDAO.get());
        extent->SelectCode(chosen);
    }
    SetPicture(TransformationCreationDBSelectionImage,
               TransformationCreationDBSelection->checkedId() == 1 ? 2 : 1, 48);
}

void TCRSManagerForm::TransformationAddStepBtnClick()
{
    ListControlMediator *steps = List("TransformationStep");
    if (steps->GetCount() >= MaxConcatenatedSteps) {
        InformationBox(MaxStepsText(), MsgButtons::Ok);
        return;
    }
    EntitySummary summary;
    const int last = steps->GetCount() > 0 ? steps->GetCodeAt(steps->GetCount() - 1) : 0;
    if (!ChooseNextStep(this, GetTransformationTargetDatabase(), last, summary))
        return;
    summary.position = steps->GetCount();
    steps->AddItem(summary);
    steps->SetItemIndex(steps->GetCount() - 1);
    RefreshTransformationPage();
}

void TCRSManagerForm::TransformationDeleteStepBtnClick()
{
    ListControlMediator *steps = List("TransformationStep");
    if (steps->GetCount() == 0)
        return;
    steps->DeleteItem(steps->GetCount() - 1);
    steps->SetItemIndex(steps->GetCount() - 1);
    RefreshTransformationPage();
}

TransformationOptions TCRSManagerForm::BuildTransformationOptions() const
{
    TransformationOptions options;
    EPSG_DB *target = GetTransformationTargetDatabase();
    const bool concatenated = TransformationTypeConcat->isChecked();
    options.operationType = concatenated ? otConcatenated : otTransformation;
    options.name = TransformationName->text().toStdString();
    options.sourceCRS.code = List("TransformationSourceCRS")->GetSelectedCode();
    options.sourceCRS.database = target;
    options.targetCRS.code = List("TransformationTargetCRS")->GetSelectedCode();
    options.targetCRS.database = target;
    if (!concatenated) {
        options.method.code = List("TransformationMethod")->GetSelectedCode();
        options.method.database = target;
    } else {
        ListControlMediator *steps = List("TransformationStep");
        for (int i = 0; i < steps->GetCount(); ++i)
            options.steps.emplace_back(steps->GetCodeAt(i), target);
    }
    options.extent.code = List("TransformationExtent")->GetSelectedCode();
    options.extent.database = ChoiceDB(TransformationExtentDB);
    options.scope = TransformationScope->toPlainText().toStdString();
    options.parameterValues = m_transformationParms->GetParameters();
    m_transformationMeta->WriteTo(options.metadata);
    return options;
}

void TCRSManagerForm::CreateNewTransformation()
{
    const std::string name = TransformationName->text().toStdString();
    if (name.empty()) {
        WarningBox("Please enter a name for the new Transformation", MsgButtons::Ok);
        return;
    }
    EPSG_DB *target = GetTransformationTargetDatabase();
    const std::string label =
        TransformationCreationDBSelection->checkedId() == 1 ? "Working DB" : "User DB";
    TransformationOptions options = BuildTransformationOptions();
    const bool saved = target && m_manager->SaveNewTransformation(target, options);
    m_transformationStep = 0;
    if (saved) {
        InformationBox("New transformation \"" + name + "\" successfully created in " + label);
        ResetTransformationPage();
    } else {
        ErrorBox("Unable to create new transformation in " + label + ", error message was:\n\n" +
                 (target ? m_manager->GetLastError() : std::string("no database")));
    }
}

void TCRSManagerForm::TransformationWizardNextButtonClick()
{
    if (m_transformationStep == 0) {
        const std::string name = TransformationName->text().toStdString();
        if (name.empty()) {
            WarningBox("Please enter a name for the new Transformation", MsgButtons::Ok);
            return;
        }
        std::vector<EntitySummary> same;
        try {
            if (m_defaultDB)
                m_defaultDB->CoordOpDAO->GetSummaries(same, FilterByExactCoordOpName(name));
        } catch (const DB::SQLiteException &) {
            same.clear();
        }
        if (!same.empty() &&
            WarningBox("There is already a transformation with the name \"" + name + "\".\n\n" +
                           "Do you wish to continue?",
                       MsgButtons::YesNo) != MsgResult::Yes)
            return;
    }
    bool create = false;
    m_transformationStep = TransformationWizardNext(m_transformationStep, create);
    if (create)
        CreateNewTransformation();
    ShowTransformationWizardStep();
}

// ---- Import Geo File -----------------------------------------------------------------------------

void TCRSManagerForm::SetUpGeoImportPage()
{
    auto *page = new QWidget(MainPageControl);
    page->setObjectName("ImportGeoFileTab");
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(RadioRow(page, ImportGeoDB, {"User DB", "Working DB"}, "Import To:", "ImportGeoDB"));
    ImportGeoDBImage = new QLabel(page);
    ImportGeoDBImage->setObjectName("ImportGeoDBImage");
    top->addWidget(ImportGeoDBImage);
    layout->addLayout(top);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel("Geo File:", page));
    ImportGeoPath = new QLineEdit(page);
    ImportGeoPath->setObjectName("ImportGeoPath");
    ImportGeoPath->setMinimumWidth(580);
    pathRow->addWidget(ImportGeoPath);
    ImportGeoOpenFileButton = MakeButton(page, "ImportGeoOpenFileButton", "...");
    pathRow->addWidget(ImportGeoOpenFileButton);
    layout->addLayout(pathRow);
    auto *items = new QGroupBox("Items To Import", page);
    items->setObjectName("ImportGeoItems");
    auto *f = new QFormLayout(items);
    const auto edit = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(items);
        e->setObjectName(name);
        f->addRow(label, e);
        return e;
    };
    ImportGeoGeographicCRS = edit("ImportGeoGeographicCRS", "Geographic CRS Name:");
    ImportGeoProjectedCRS = edit("ImportGeoProjectedCRS", "Projected CRS Name:");
    ImportGeoTransformation = edit("ImportGeoTransformation", "Transformation Name:");
    ImportGeoEllipsoid = edit("ImportGeoEllipsoid", "Ellipsoid Name:");
    layout->addWidget(items);
    ImportGeoImportButton = MakeButton(page, "ImportGeoImportButton", "Import");
    layout->addWidget(ImportGeoImportButton, 0, Qt::AlignRight);
    layout->addStretch(1);
    MainPageControl->addTab(page, "Import Geo File");
    if (m_workingDB) {
        Check(ImportGeoDB, 1);
    } else {
        Check(ImportGeoDB, 0);
        ImportGeoDB->button(1)->setEnabled(false);
    }
    connect(ImportGeoDB, &QButtonGroup::idClicked, this, [this] { ShowGeoImportPicture(); });
    connect(ImportGeoOpenFileButton, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this);
        dialog.setNameFilters({"Geodetic parameter files (*.geo)", "All files (*.*)"});
        SetupOpenDialog(&dialog, ImportGeoPath->text().toStdString(), ProjectsFolderPath());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        ReadGeoFile(dialog.selectedFiles().first());
    });
    connect(ImportGeoImportButton, &QPushButton::clicked, this, [this] { ImportGeoImportButtonClick(); });
}

void TCRSManagerForm::ShowGeoImportPicture()
{
    const int id = ImportGeoDB->checkedId();
    SetPicture(ImportGeoDBImage, id == 0 ? 1 : id == 1 ? 2 : 0, 96);
}

void TCRSManagerForm::ReadGeoFile(const QString &path)
{
    ImportGeoPath->setText(path);
    std::string geographic, projected, transformation, ellipsoid;
    if (!CRSManager::ReadGeoFileNames(path.toStdString(), geographic, projected, transformation,
                                      ellipsoid))
        WarningBox("Unable to read file:\n\n" + path.toStdString(), MsgButtons::Ok);
    ImportGeoGeographicCRS->setText(QString::fromStdString(geographic));
    ImportGeoProjectedCRS->setText(QString::fromStdString(projected));
    ImportGeoTransformation->setText(QString::fromStdString(transformation));
    ImportGeoEllipsoid->setText(QString::fromStdString(ellipsoid));
}

void TCRSManagerForm::ImportGeoImportButtonClick()
{
    EPSG_DB *target = ImportGeoDB->checkedId() == 1 ? m_workingDB : m_userDB;
    if (!target) {
        WarningBox("No database found, please check the database settings", MsgButtons::Ok);
        return;
    }
    const std::string path = ImportGeoPath->text().toStdString();
    // Success only when the mapping into the database succeeded, not merely the read.
    if (m_manager->ImportGeoFile(target, path, ImportGeoGeographicCRS->text().toStdString(),
                                 ImportGeoProjectedCRS->text().toStdString(),
                                 ImportGeoTransformation->text().toStdString(),
                                 ImportGeoEllipsoid->text().toStdString(), m_referenceDB))
        InformationBox("Geo file successfully imported\n\n" + path);
    else
        ErrorBox("Unable to import geo file\n\n" + path + ", error message was:\n\n" +
                 m_manager->GetLastError());
}

} // namespace Gui
