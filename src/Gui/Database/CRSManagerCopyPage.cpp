/*
 * Builds the Copy Data page and drives it: two radio rows pick a source and a target database, a
 * type list and a record list pick a record, and for a CRS a second list offers its
 * transformations; each Copy button hands a type and code to the service's ImportEntity. Radio
 * clicks, type choices and database-change notices lead to RefreshCopyPage or LoadCopyList, which
 * reload the record list from CopySource() and, for a CRS, the transformation list from the
 * selected record. The radio handlers keep source and target on different databases, and
 * m_copyInProgress holds back reloads while a copy runs.
 */
#include "Gui/Database/CRSManagerCopyPage.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/Shell/Graphicsutils.h"

using namespace Domain::EPSG;

namespace Gui {

TCopyDataPage::TCopyDataPage(QWidget *parent, const CRSManagerContext &context)
    : TCRSManagerPage(parent, context, "CopyTab")
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // CopySource() reads checked ids 0, 1 and 2 as the reference, user and working databases, the
    // order of these labels.
    top->addWidget(RadioRow(this, CopyFromRadioGroup, {"EPSG DB", "User DB", "Working DB"},
                            "Copy From:", "CopyFromRadioGroup"));
    CopyFromImage = new QLabel(this);
    CopyFromImage->setObjectName("CopyFromImage");
    CopyArrowImage = new QLabel(this);
    CopyArrowImage->setObjectName("CopyArrowImage");
    CopyToImage = new QLabel(this);
    CopyToImage->setObjectName("CopyToImage");
    top->addWidget(CopyFromImage);
    top->addWidget(CopyArrowImage);
    top->addWidget(CopyToImage);
    // CopyTarget() reads id 0 as the user database and id 1 as the working one.
    top->addWidget(RadioRow(this, CopyToRadioGroup, {"User DB", "Working DB"}, "Copy To:",
                            "CopyToRadioGroup"));
    layout->addLayout(top);
    SetPicture(CopyArrowImage, 3, 96);
    auto *group = new QGroupBox("Items To Copy", this);
    group->setObjectName("CopyGroupBox");
    auto *form = new QFormLayout(group);
    CopyEntityTypeList = MakeCombo(group, "CopyEntityTypeList");
    form->addRow(CopyEntityTypeList);
    AddEntityRow(group, "CopyEntityList", CopyEntityList, "CopySelectEntityButton",
                 CopySelectEntityButton, "CopyDisplayEntityButton", CopyDisplayEntityButton,
                 "CopyEntityButton", CopyEntityButton, "Copy");
    CopyTransformationsLabel = new QLabel("Transformations for geographic CRS:", group);
    CopyTransformationsLabel->setObjectName("CopyTransformationsLabel");
    form->addRow(CopyTransformationsLabel);
    AddEntityRow(group, "CopyTransformations", CopyTransformations,
                 "CopySelectTransformationButton", CopySelectTransformationButton,
                 "CopyDisplayTransformationsButton", CopyDisplayTransformationsButton,
                 "CopyTransformationButton", CopyTransformationButton, "Copy");
    layout->addWidget(group);
    layout->addStretch(1);

    auto typeList = std::make_unique<SingleColumnComboMediator>(CopyEntityTypeList);
    typeList->DisableMouseWheel();
    // The tag, not the text, is what the handlers compare with etCoordRefSys and etCoordOp and
    // pass on to GetDAO and ImportEntity.
    const std::pair<const char *, int> types[] = {
        {"Coordinate Operation", 3}, {"Coordinate Operation Method", 4},
        {"Coordinate Reference System", 7}, {"Datum", 9}, {"Ellipsoid", 11}, {"Extent", 12},
        {"Prime Meridian", 13}};
    for (const auto &[text, tag] : types)
        typeList->AddItem(text, tag);
    // Starts on tag 7, the Coordinate Reference System entry of the table above.
    typeList->SelectByTag(7, 0);
    // The handlers fetch these mediators through TypeList and List under these same names, so a
    // key renamed here must be renamed there too.
    m_typeLists["CopyEntityTypeList"] = std::move(typeList);
    m_lists["CopyEntityList"] =
        std::make_unique<CRS_ColumnComboMediator>(CopyEntityList, CopySelectEntityButton);
    m_lists["CopyTransformations"] = std::make_unique<ColumnComboMediator>(CopyTransformations, 0);
    TEPSG_ImagesForm::SetButtonImage(CopySelectTransformationButton, 0);
    // Without a working database only the reference database can be a source and only the user
    // database a target, so the other choices are disabled and target id 0 is checked.
    if (!WorkingDB()) {
        CopyFromRadioGroup->button(1)->setEnabled(false);
        CopyFromRadioGroup->button(2)->setEnabled(false);
        CopyToRadioGroup->button(1)->setEnabled(false);
        Check(CopyToRadioGroup, 0);
    } else {
        Check(CopyToRadioGroup, 1);
    }
    // In both cases the source starts as the reference database.
    Check(CopyFromRadioGroup, 0);

    // User DB as source (id 1) forces Working DB as target, and Working DB as source (id 2) forces
    // User DB, so source and target are not the same database; the reference source leaves the
    // target as it is.
    connect(CopyFromRadioGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 1)
            Check(CopyToRadioGroup, 1);
        else if (id == 2)
            Check(CopyToRadioGroup, 0);
        RefreshCopyPage();
    });
    // The same rule from the other side: while the source is not the reference database, target 0
    // (user) moves the source to 2 (working) and target 1 moves it to 1 (user). Only the pictures
    // are redrawn here.
    connect(CopyToRadioGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (CopyFromRadioGroup->checkedId() != 0)
            Check(CopyFromRadioGroup, id == 0 ? 2 : 1);
        ShowCopyPictures();
    });
    connect(CopyEntityTypeList, &QComboBox::activated, this, [this] { RefreshCopyPage(); });
    // A new record reloads the transformation list only when the type is a CRS.
    connect(CopyEntityList, &QComboBox::activated, this, [this] {
        if (TypeList("CopyEntityTypeList")->GetSelectedTag() == etCoordRefSys)
            LoadCopyTransformations();
        CopyEntityButton->setFocus();
    });
    connect(CopyTransformations, &QComboBox::activated, this,
            [this] { CopyTransformationButton->setFocus(); });
    // Only CRS and coordinate operation types have a search dialog; RefreshCopyPage hides this
    // button for the others. A returned code of 0 leaves the selection as it is.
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
        // The dialog is given only the items already loaded in the transformation list, together
        // with the current source.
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
    // Copies what the record list has selected; the name is used only in the result message.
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

// No checked button, or an id above 2, gives null, which LoadCopyList and LoadCopyTransformations
// skip and CopyEntity reports as an error.
EPSG_DB *TCopyDataPage::CopySource() const
{
    switch (CopyFromRadioGroup->checkedId()) {
    case 0: return ReferenceDB();
    case 1: return UserDB();
    case 2: return WorkingDB();
    default: return nullptr;
    }
}

EPSG_DB *TCopyDataPage::CopyTarget() const
{
    switch (CopyToRadioGroup->checkedId()) {
    case 0: return UserDB();
    case 1: return WorkingDB();
    default: return nullptr;
    }
}

// Common path for a change of source or type: pictures first, then the search button is shown only
// where a search dialog exists, then the list reloads.
void TCopyDataPage::RefreshCopyPage()
{
    ShowCopyPictures();
    const int type = TypeList("CopyEntityTypeList")->GetSelectedTag();
    CopySelectEntityButton->setVisible(type == etCoordRefSys || type == etCoordOp);
    LoadCopyList();
}

void TCopyDataPage::ShowCopyPictures()
{
    // A checked id of -1 (none) is raised to picture 0; target id 1 shows picture 2, anything else
    // picture 1.
    SetPicture(CopyFromImage, std::max(CopyFromRadioGroup->checkedId(), 0), 96);
    SetPicture(CopyToImage, CopyToRadioGroup->checkedId() == 1 ? 2 : 1, 96);
}

void TCopyDataPage::LoadCopyList()
{
    EPSG_DB *source = CopySource();
    // Nothing loads without a source or once the form is closed, after which DatabaseClosed has
    // nulled the database pointers.
    if (!source || Closed())
        return;
    const int type = TypeList("CopyEntityTypeList")->GetSelectedTag();
    ListControlMediator *list = List("CopyEntityList");
    // Given the last type and database pair in m_copyListSource and the new one, before the
    // reload.
    ForgetPickFromOtherSource(list, m_copyListSource, {type, source});
    // Coordinate operation methods load with filter 16 whatever the deprecated option; other types
    // use 0 when deprecated records are shown, else 30. A negative tag loads nothing.
    if (type == etCoordOpMethod)
        list->LoadFiltered(source->GetDAO(type), 16);
    else if (type >= 0)
        list->LoadFiltered(source->GetDAO(type), ShowDeprecated() ? 0 : 30);
    // The record the user picked stays picked; else the first.
    if (list->GetItemIndex() < 0)
        list->SetItemIndex(list->GetCount() > 0 ? 0 : -1);
    // The whole transformation row is shown, and loaded, only for a CRS.
    const bool crs = type == etCoordRefSys;
    for (QWidget *w : {static_cast<QWidget *>(CopyTransformationsLabel), static_cast<QWidget *>(CopyTransformations),
                       static_cast<QWidget *>(CopySelectTransformationButton),
                       static_cast<QWidget *>(CopyDisplayTransformationsButton),
                       static_cast<QWidget *>(CopyTransformationButton)})
        w->setVisible(crs);
    if (crs)
        LoadCopyTransformations();
}

void TCopyDataPage::LoadCopyTransformations()
{
    ListControlMediator *list = List("CopyTransformations");
    // Cleared first, so a failed lookup or a CRS with no usable base leaves the list empty rather
    // than holding the previous CRS's operations.
    list->ClearAll();
    EPSG_DB *source = CopySource();
    if (!source)
        return;
    CoordRefSys *crs = nullptr;
    // A database error on the lookup is treated as no CRS: code stays 0 and the row is disabled.
    try {
        crs = source->CoordRefSysDAO->GetByCode(List("CopyEntityList")->GetSelectedCode());
    } catch (const DB::SQLiteException &) {
        crs = nullptr;
    }
    int code = 0;
    // Geographic and engineering CRSs list their own operations; a projected CRS lists those of
    // its base CRS, so one based on code 4326 lists the operations of 4326. Any other kind, or a
    // projected CRS without a base, leaves code 0.
    if (crs && (crs->IsGeographic() || crs->IsEngineering()))
        code = crs->code;
    else if (crs && crs->IsProjected() && crs->GetProjectedBaseCRS())
        code = crs->GetProjectedBaseCRS()->code;
    // With nothing to list, the label and list are disabled, not hidden.
    CopyTransformationsLabel->setEnabled(code != 0);
    CopyTransformations->setEnabled(code != 0);
    if (code != 0) {
        std::vector<EntitySummary> operations;
        try {
            // A database error gives an empty list rather than a partial one.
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

void TCopyDataPage::CopyEntity(int entityType, int code, const std::string &name)
{
    TWaitCursor wait;
    EPSG_DB *source = CopySource();
    EPSG_DB *target = CopyTarget();
    // A null side, from no checked button or a missing database, stops before the service is
    // called.
    if (!source || !target) {
        ErrorBox("Error accessing EPSG databases", MsgButtons::Ok);
        return;
    }
    // The copy runs in a transaction of its own that the service ends, so that a commit that
    // fails (a full disk) fails the copy and is reported with it.
    m_copyInProgress = true;
    // 0 means the import failed; any other value is the code reported in the success message in
    // place of the source code.
    const int newCode = Manager()->ImportEntity(source, target, entityType, code);
    m_copyInProgress = false;
    const std::string typeName = GetEntityTypeName(entityType);
    // With name "WGS 84" and type Ellipsoid the label is Ellipsoid: "WGS 84"; with an empty name
    // the quotes are dropped.
    const std::string label = name.empty() ? typeName + ": " : typeName + ": \"" + name + "\"";
    if (newCode != 0)
        InformationBox("Successfully imported:\n\n" + label + " (code " + std::to_string(newCode) +
                       ")");
    else
        ErrorBox("Unable to import:\n\n" + label + " (code " + std::to_string(code) + ")\n\n" +
                 Manager()->GetLastError());
}

void TCopyDataPage::DatabaseChanged(bool allTypes, int entityType)
{
    // Only a change to all types, or to the type shown, reloads, and not while a copy is running.
    if ((allTypes || entityType == TypeList("CopyEntityTypeList")->GetSelectedTag()) && !m_copyInProgress)
        LoadCopyList();
}

} // namespace Gui
