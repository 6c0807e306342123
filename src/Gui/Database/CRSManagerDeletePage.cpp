/*
 * Builds the Delete Data page, which deletes one record of the user or working database. A radio
 * row picks the database, a type list and a record list pick the record, and the Delete button
 * runs DeleteEntity: the service plans the delete; a refused plan lists the records that still use
 * the record and stops; otherwise the user confirms a question naming everything the plan takes,
 * and the service carries out that plan. Database-change notices for the shown type, or for all
 * types, reload the record list.
 */
#include "Gui/Database/CRSManagerDeletePage.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/DeleteQuestion.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Domain::EPSG;

namespace Gui {

TDeleteDataPage::TDeleteDataPage(QWidget *parent, const CRSManagerContext &context)
    : TCRSManagerPage(parent, context, "DeleteTab")
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // DeleteDatabase() reads id 0 as the user database and id 1 as the working one.
    top->addWidget(RadioRow(this, DeleteFromRadioGroup, {"User DB", "Working DB"}, "Delete From:",
                            "DeleteFromRadioGroup"));
    DeleteFromImage = new QLabel(this);
    DeleteFromImage->setObjectName("DeleteFromImage");
    top->addWidget(DeleteFromImage);
    layout->addLayout(top);
    auto *group = new QGroupBox("Items To Delete", this);
    group->setObjectName("DeleteGroupBox");
    auto *form = new QFormLayout(group);
    DeleteEntityTypeList = MakeCombo(group, "DeleteEntityTypeList");
    form->addRow(DeleteEntityTypeList);
    AddEntityRow(group, "DeleteEntityList", DeleteEntityList, "DeleteEntitySearchButton",
                 DeleteEntitySearchButton, "DeleteDisplayEntityButton", DeleteDisplayEntityButton,
                 "DeleteEntityButton", DeleteEntityButton, "Delete");
    layout->addWidget(group);
    layout->addStretch(1);

    auto typeList = std::make_unique<SingleColumnComboMediator>(DeleteEntityTypeList);
    typeList->DisableMouseWheel();
    // Unlike the copy page, this list has no Coordinate Operation Method entry.
    const std::pair<const char *, int> types[] = {
        {"Coordinate Operation", 3}, {"Coordinate Reference System", 7}, {"Datum", 9},
        {"Ellipsoid", 11}, {"Extent", 12}, {"Prime Meridian", 13}};
    for (const auto &[text, tag] : types)
        typeList->AddItem(text, tag);
    typeList->SelectByTag(7, 0);
    m_typeLists["DeleteEntityTypeList"] = std::move(typeList);
    m_lists["DeleteEntityList"] =
        std::make_unique<CRS_ColumnComboMediator>(DeleteEntityList, DeleteEntitySearchButton);
    // The working database is checked when present; without it the Working DB choice is disabled
    // and only the user database can be chosen.
    if (WorkingDB()) {
        Check(DeleteFromRadioGroup, 1);
    } else {
        Check(DeleteFromRadioGroup, 0);
        DeleteFromRadioGroup->button(1)->setEnabled(false);
    }
    connect(DeleteFromRadioGroup, &QButtonGroup::idClicked, this, [this] { RefreshDeletePage(); });
    connect(DeleteEntityTypeList, &QComboBox::activated, this, [this] { RefreshDeletePage(); });
    // The same search as on the copy page, run against the database chosen for deleting.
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

EPSG_DB *TDeleteDataPage::DeleteDatabase() const
{
    switch (DeleteFromRadioGroup->checkedId()) {
    case 0: return UserDB();
    case 1: return WorkingDB();
    default: return nullptr;
    }
}

void TDeleteDataPage::RefreshDeletePage()
{
    // Checked id 1 shows picture 2; anything else, including no checked button, shows picture 1.
    SetPicture(DeleteFromImage, DeleteFromRadioGroup->checkedId() == 1 ? 2 : 1, 96);
    const int type = TypeList("DeleteEntityTypeList")->GetSelectedTag();
    DeleteEntitySearchButton->setVisible(type == etCoordRefSys || type == etCoordOp);
    LoadDeleteList();
}

void TDeleteDataPage::LoadDeleteList()
{
    EPSG_DB *db = DeleteDatabase();
    const int type = TypeList("DeleteEntityTypeList")->GetSelectedTag();
    // Nothing loads without a database, after the form closed, or with no type selected (a
    // negative tag).
    if (!db || Closed() || type < 0)
        return;
    ListControlMediator *list = List("DeleteEntityList");
    ForgetPickFromOtherSource(list, m_deleteListSource, {type, db});
    // Filter 0 when deprecated records are shown, else 30, as on the copy page.
    list->LoadFiltered(db->GetDAO(type), ShowDeprecated() ? 0 : 30);
    if (list->GetItemIndex() < 0) // the record the user picked stays picked; else the first
        list->SetItemIndex(list->GetCount() > 0 ? 0 : -1);
}

void TDeleteDataPage::DeleteEntity()
{
    EPSG_DB *db = DeleteDatabase();
    if (!db)
        return;
    const int type = TypeList("DeleteEntityTypeList")->GetSelectedTag();
    ListControlMediator *list = List("DeleteEntityList");
    const int code = list->GetSelectedCode();
    const std::string name = list->GetSelectedName();
    const std::string typeName = GetEntityTypeName(type);
    // One plan says what the delete takes: the question names all of it, and the delete takes
    // nothing else.
    DeletePlan plan;
    // A database error while planning shows its message and stops before the user is asked
    // anything.
    try {
        plan = Manager()->PlanDelete(db, type, {code});
    } catch (const DB::SQLiteException &e) {
        ErrorBox(std::string("Unable to check where the record is used: ") + e.what(), MsgButtons::Ok);
        return;
    }
    // Errors the service puts into the plan itself, rather than raising them.
    if (plan.failed) {
        ErrorBox(plan.error, MsgButtons::Ok);
        return;
    }
    // A refused plan ends here: it shows the users the plan names, each formatted by the service,
    // and asks no question.
    if (plan.Refused()) {
        std::string text = typeName + " " + std::to_string(code) + " " + name +
                           " cannot be deleted because it is still used by the following:\n\n";
        for (const UsageSummary &user : plan.NamedUsers())
            text += CRSManager::FormatUsage(user) + "\n";
        ErrorBox(text, MsgButtons::Ok);
        return;
    }
    const std::string goesWith = CRSManager::GoesWithText(plan);
    // For Datum 6326 with nothing going with it the question reads "The Datum with code 6326 will
    // be deleted, are you sure?"; otherwise the goes-with text follows and the question moves to
    // its own line.
    const std::string question = "The " + typeName + " with code " + std::to_string(code) +
                                 " will be deleted" +
                                 (goesWith.empty() ? ", are you sure?" : goesWith + "\n\nAre you sure?");
    // withDependents, passed by reference to AskDeletePlan, is what ExecuteDelete receives; a
    // false return cancels the delete.
    bool withDependents = false;
    if (!AskDeletePlan(question, MsgButtons::YesNo, plan, withDependents))
        return;
    // A failure of the database is reported by the service with its reason, never raised.
    if (!Manager()->ExecuteDelete(db, plan, withDependents))
        ErrorBox(Manager()->GetLastError(), MsgButtons::Ok);
}

void TDeleteDataPage::DatabaseChanged(bool allTypes, int entityType)
{
    // Unlike the copy page there is no in-progress guard: each notice for the shown type reloads
    // the list.
    if (allTypes || entityType == TypeList("DeleteEntityTypeList")->GetSelectedTag())
        LoadDeleteList();
}

} // namespace Gui
