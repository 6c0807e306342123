// Vertical and compound records in the database windows, on the reference database built from the
// EPSG dataset and a fresh user database file: the compound page's searches find what its lists
// take and refuse by name what they cannot; a datum without an extent gets no usage row; the
// Inspector's tree lists deprecated operations only when asked to.
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QButtonGroup>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "PickCode.h"
#include "RealDatabaseWindows.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Management/TreeWalkers.h"
#include "Gui/Database/CRSInspector.h"
#include "Gui/Database/CRSManagerCRSPage.h"
#include "Gui/Database/CRSManagerForm.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Gui::MsgResult;
using Gui::TCRSManagerForm;

namespace {

class VerticalWindowTest : public ManagerWindowTest {
protected:
    Gui::TCreateCRSPage &CompoundPage()
    {
        Gui::TCreateCRSPage &page = *Manager().CRSPage;
        page.TypeList("CRSType")->SelectByTag(0, 0);
        emit page.CRSType->activated(page.CRSType->currentIndex());
        return page;
    }
    template <class T>
    static T *Shown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        return nullptr;
    }
    // Clicks a search button of the page; `pick` works the search that comes up.
    static void Search(Gui::TCreateCRSPage &page, const char *button,
                       std::function<void(Gui::TEntitySearchDialog &)> pick)
    {
        QTimer::singleShot(0, [pick] {
            auto *dialog = Shown<Gui::TEntitySearchDialog>();
            ASSERT_NE(dialog, nullptr);
            pick(*dialog);
        });
        auto *search = page.findChild<QPushButton *>(button);
        ASSERT_NE(search, nullptr) << button;
        QTest::mouseClick(search, Qt::LeftButton);
    }
    static QStringList Kinds(Gui::TEntitySearchDialog &dialog)
    {
        QStringList kinds;
        for (int i = 0; i < dialog.SelectionList->count(); ++i)
            kinds << dialog.SelectionList->item(i)->text();
        return kinds;
    }
    static void Choose(Gui::TEntitySearchDialog &dialog, const QString &code)
    {
        dialog.SelectionList->setCurrentRow(dialog.SelectionList->count() - 1); // ALL
        QTest::keyClicks(dialog.EntityFilter, code);
        for (int row = 0; row < dialog.EntityList->RowCount(); ++row)
            if (dialog.EntityList->RowText(row, 0) == code)
                dialog.EntityList->SetItemIndex(row);
        QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    }
};

} // namespace

TEST_F(VerticalWindowTest, CompoundSearchOffersWhatItsListHoldsAndRefusesTheRestByName)
{
    if (IsSkipped())
        return;
    Gui::TCreateCRSPage &page = CompoundPage();
    // Each database choice names its items beside them, by marker and caption.
    for (QButtonGroup *choice : {page.HCompoundCRSDB, page.VCompoundCRSDB, page.CRSExtentDB}) {
        ASSERT_EQ(choice->buttons().size(), 3);
        QStringList captions;
        for (int i = 0; i < 3; ++i) {
            captions << choice->button(i)->text();
            EXPECT_FALSE(choice->button(i)->icon().isNull()) << i;
        }
        EXPECT_EQ(captions, (QStringList{"EPSG", "User", "Working"}));
    }
    // The parts come from the reference database.
    page.HCompoundCRSDB->button(0)->click();
    page.VCompoundCRSDB->button(0)->click();

    // Everything the horizontal search lists under ALL is a kind the list takes: 4937
    // (geographic 3D) is not found in it. (Cancel clears the list's choice.)
    int listed = -1;
    Search(page, "SelectHCompoundCRSButton", [&listed](Gui::TEntitySearchDialog &dialog) {
        dialog.SelectionList->setCurrentRow(dialog.SelectionList->count() - 1);
        QTest::keyClicks(dialog.EntityFilter, "4937");
        listed = 0;
        for (int row = 0; row < dialog.EntityList->RowCount(); ++row)
            listed += dialog.EntityList->RowText(row, 0) == "4937";
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(listed, 0);

    QStringList kinds;
    Search(page, "SelectHCompoundCRSButton", [&kinds](Gui::TEntitySearchDialog &dialog) {
        kinds = Kinds(dialog);
        Choose(dialog, "25832");
    });
    EXPECT_EQ(kinds, (QStringList{"GEOGRAPHIC 2D", "PROJECTED", "RECENTLY USED", "ALL"}));
    EXPECT_EQ(page.List("HCompoundCRS")->GetSelectedCode(), 25832);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());

    // A record the search gives back that the list does not hold (here a row put into the
    // search's list) is named and refused; the list keeps its choice.
    Gui::SetNextMessageBoxAnswer(Ok);
    Search(page, "SelectHCompoundCRSButton", [](Gui::TEntitySearchDialog &dialog) {
        dialog.SelectionList->setCurrentRow(dialog.SelectionList->count() - 1);
        dialog.EntityList->AddRow({"4937", "ETRS89"}, QIcon());
        dialog.EntityList->SetItemIndex(dialog.EntityList->RowCount() - 1);
        QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    });
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "\"ETRS89\" (code 4937, geographic 3D) cannot be chosen here: this "
                             "list holds geographic 2D and projected CRSs.");
    EXPECT_EQ(page.List("HCompoundCRS")->GetSelectedCode(), 25832);

    // The vertical search lands its pick too, and both reach the new CRS's options.
    Search(page, "SelectVCompoundCRSButton", [](Gui::TEntitySearchDialog &dialog) {
        EXPECT_EQ(Kinds(dialog), (QStringList{"VERTICAL", "RECENTLY USED", "ALL"}));
        Choose(dialog, "5941");
    });
    const Domain::EPSG::CRSOptions options = page.BuildCRSOptions();
    EXPECT_EQ(options.horizontalCRS.code, 25832);
    EXPECT_EQ(options.horizontalCRS.database, &Ref());
    EXPECT_EQ(options.verticalCRS.code, 5941);
}

// The Inspector's tree lists a CRS's operations as its CRS list lists CRSs: deprecated ones only
// while "Show Deprecated" is ticked. 7414 has deprecated operations among its live ones.
TEST_F(VerticalWindowTest, InspectorTreeListsDeprecatedOperationsOnlyWhenAsked)
{
    if (IsSkipped())
        return;
    const auto codes = [this](const std::string &where) {
        std::set<int> found;
        auto rows = Ref().GetSQLite()->ExecuteQuery(
            "select coord_op_code from epsg_coordoperation where (source_crs_code = 7414 or "
            "target_crs_code = 7414) and " + where);
        if (rows)
            do
                found.insert(rows->GetInt(0));
            while (rows->Next());
        return found;
    };
    const std::set<int> deprecated = codes("deprecated <> 0");
    const std::set<int> live = codes("deprecated = 0");
    ASSERT_FALSE(deprecated.empty());
    ASSERT_FALSE(live.empty());

    Gui::TCRSInspectorForm form(nullptr, &Ref(), "", 0);
    form.InspectCode(7414);
    auto &frame = *form.Frame();
    const auto listed = [&frame] {
        // The operations of the "Transformations" group of the inspected CRS itself.
        std::set<int> found;
        bool inGroup = false;
        for (const Domain::EPSG::TreeNode &node : frame.Nodes()) {
            if (node.level <= 1)
                inGroup = node.isHeading;
            else if (inGroup && node.level == 2 && node.entityType == Domain::EPSG::etCoordOp)
                found.insert(node.code);
        }
        return found;
    };
    EXPECT_EQ(listed(), live);
    form.ShowDeprecated->click();
    std::set<int> all = live;
    all.insert(deprecated.begin(), deprecated.end());
    EXPECT_EQ(listed(), all);
    form.ShowDeprecated->click();
    EXPECT_EQ(listed(), live);
}

// The Inspector's header shows a long name whole where the window has room for it, and cuts it
// only where the room ends.
TEST_F(VerticalWindowTest, InspectorHeaderCutsANameOnlyWhereItsRoomEnds)
{
    if (IsSkipped())
        return;
    Gui::TCRSInspectorForm form(nullptr, &Ref(), "", 0);
    form.show();
    form.InspectCode(5972);
    form.Frame()->SelectNode(0);
    const Gui::TEllipsLabel &name = *form.Frame()->EntityName;
    ASSERT_EQ(name.FullText(), "ETRS89 / UTM zone 32N + NN2000 height");
    EXPECT_EQ(name.text(), name.FullText());
    form.resize(form.minimumSizeHint().width(), form.height());
    QTRY_VERIFY(name.width() < name.fontMetrics().horizontalAdvance(name.FullText()));
    EXPECT_NE(name.text(), name.FullText());
    EXPECT_EQ(name.toolTip(), name.FullText());
}

// A new datum's caption follows the type chosen, before the save; saved without an extent it
// gets no usage row (one pointing at extent 0 and scope 0), and with one a usage of that extent.
TEST_F(VerticalWindowTest, ANewVerticalDatumIsCaptionedByItsTypeAndHasAUsageOnlyWithAnExtent)
{
    if (IsSkipped())
        return;
    ASSERT_EQ(Domain::EPSG::CRSManager().ImportEntity(&Ref(), &User(), Domain::EPSG::etExtent, 1352),
              1352);
    Gui::TDatumDetails owner(nullptr, &User(), 0, 0, 6230);
    owner.show();
    owner.findChild<QPushButton *>("NewBtn")->click();
    const auto opened = owner.findChildren<Gui::TDatumDetails *>();
    ASSERT_EQ(opened.size(), 1);
    Gui::TDatumDetails &datum = *opened.front();
    const std::string code = std::to_string(datum.GetCode());
    EXPECT_TRUE(datum.windowTitle().startsWith("Geodetic Datum:")) << datum.windowTitle().toStdString();
    datum.findChild<QLineEdit *>("Name")->setText("Chart datum");
    datum.Type->setCurrentIndex(Domain::EPSG::dtVertical);
    emit datum.Type->activated(Domain::EPSG::dtVertical);
    EXPECT_TRUE(datum.windowTitle().startsWith("Vertical Datum:")) << datum.windowTitle().toStdString();

    Gui::SetNextMessageBoxAnswer(Yes);
    datum.findChild<QPushButton *>("SaveBtn")->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Extent is blank or invalid.\n\nContinue with save?");
    Gui::ClearNextMessageBoxAnswer();
    EXPECT_EQ(ManagementTest::Text(User(), "select datum_type || '|' || datum_name from epsg_datum "
                                           "where datum_code = " + code),
              "vertical|Chart datum");
    EXPECT_EQ(datum.windowTitle(), "Vertical Datum: Chart datum");
    const std::string usages =
        "epsg_usage where object_table_name = 'epsg_datum' and object_code = " + code;
    EXPECT_EQ(ManagementTest::Count(User(), usages), 0);
    EXPECT_EQ(ManagementTest::Count(User(), "epsg_usage where extent_code = 0 or scope_code = 0"), 0);

    // With an extent chosen it has one usage, of that extent.
    PickCode(static_cast<Gui::TColumnComboBox *>(datum.Extent), 1352);
    Gui::TakeMessageBoxRecords();
    datum.findChild<QPushButton *>("SaveBtn")->click();
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty()) << "saved without a question";
    EXPECT_EQ(ManagementTest::Text(User(), "select group_concat(extent_code) from " + usages), "1352");
}
