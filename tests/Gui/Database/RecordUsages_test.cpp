// The usage rows that the database windows write, on the reference database built from the EPSG
// dataset and a fresh user database file, checked in SQLite. A usage ties a record to an extent
// and a scope: none is written without an extent, none points at a scope row that is not there,
// and a scope typed without an extent is refused by name with nothing written.
#include <memory>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "PickCode.h"
#include "RealDatabaseWindows.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/CRSManagerCRSPage.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Gui::MsgResult;
using ManagementTest::Count;
using ManagementTest::Exec;
using ManagementTest::Text;

namespace {

const std::string ScopeRefusal =
    "Scope: an extent is needed for a scope; choose an extent or clear the scope";

// A CRS or an operation copied from the reference, shown in its details window.
struct WindowCase {
    const char *what;
    int type;
    int code;
    const char *table;
};
const WindowCase Windows[] = {
    {"CRS window", Domain::EPSG::etCoordRefSys, 23031, "epsg_coordinatereferencesystem"},
    {"operation window", Domain::EPSG::etCoordOp, 1311, "epsg_coordoperation"},
};

class RecordUsageTest : public ManagerWindowTest {
protected:
    void Import(const WindowCase &c)
    {
        Domain::EPSG::CRSManager manager;
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), c.type, c.code), c.code)
            << manager.GetLastError();
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), Domain::EPSG::etExtent, 1262), 1262);
    }
    std::unique_ptr<Gui::DBForm> Open(const WindowCase &c)
    {
        std::unique_ptr<Gui::DBForm> form(CreateDBForm(c.type, nullptr, c.code, 0, 0, &User()));
        EXPECT_TRUE(form && form->HasEntity());
        return form;
    }
    static Gui::TColumnComboBox *Extent(Gui::DBForm &form)
    {
        return form.findChild<Gui::TColumnComboBox *>("Extent");
    }
    static QPlainTextEdit *Scope(Gui::DBForm &form) { return form.findChild<QPlainTextEdit *>("Scope"); }
    // The record's usages in usage order: "extent/scope text", "<none>" for a scope row that is
    // not there.
    std::string Usages(const WindowCase &c)
    {
        return Text(User(), "select ifnull(group_concat(u.extent_code || '/' || ifnull(s.scope, "
                            "'<none>'), ';'), '') from (select * from epsg_usage where "
                            "object_table_name = '" + std::string(c.table) +
                                "' and object_code = " + std::to_string(c.code) +
                                " order by usage_code) u left join epsg_scope s on "
                                "s.scope_code = u.scope_code");
    }
    std::string Name(const WindowCase &c)
    {
        const std::string column = c.type == Domain::EPSG::etCoordOp ? "coord_op" : "coord_ref_sys";
        return Text(User(), "select " + column + "_name from " + c.table + " where " + column +
                                "_code = " + std::to_string(c.code));
    }
};

} // namespace

// Cleared of its extent and scope, a record keeps no usage of the ones the window showed: the
// shown usage and a leftover of an earlier save that names extent 0 go, with the scope rows only
// they used; a further usage with an extent (which the window does not show) stays.
TEST_F(RecordUsageTest, ARecordSavedWithoutAnExtentHasNoUsageWithoutOne)
{
    if (IsSkipped())
        return;
    for (const WindowCase &c : Windows) {
        SCOPED_TRACE(c.what);
        Import(c);
        const std::string object =
            "'" + std::string(c.table) + "', " + std::to_string(c.code);
        Exec(User(), "insert into epsg_scope (scope_code, scope) values (99001, 'Left over.'), "
                     "(99002, 'Kept.');"
                     "insert into epsg_usage values (99001, " + object + ", 0, 99001);"
                     "insert into epsg_usage values (99002, " + object + ", 1262, 99002);");
        const std::string stored = Usages(c);
        ASSERT_NE(stored.find(";0/Left over.;1262/Kept."), std::string::npos) << stored;
        const int shownScope = std::stoi(Text(User(), "select scope_code from epsg_usage where "
                                                      "object_code = " + std::to_string(c.code) +
                                                      " order by usage_code limit 1"));
        {
            auto form = Open(c);
            ASSERT_NE(Extent(*form)->currentIndex(), -1) << "the first usage's extent is shown";
            Extent(*form)->setCurrentIndex(-1);
            Scope(*form)->clear();
            Gui::SetNextMessageBoxAnswer(Yes); // the blank extent is asked about
            ASSERT_TRUE(form->ValidateAndSave()) << Gui::LastMessageBox().text;
            Gui::ClearNextMessageBoxAnswer();
        }
        EXPECT_EQ(Usages(c), "1262/Kept.");
        EXPECT_EQ(Count(User(), "epsg_scope where scope_code = 99001"), 0);
        const bool shared = Count(User(), "epsg_usage where scope_code = " + std::to_string(shownScope)) > 0;
        EXPECT_EQ(Count(User(), "epsg_scope where scope_code = " + std::to_string(shownScope)),
                  shared ? 1 : 0)
            << "the shown usage's scope goes unless another usage still uses it";
        Exec(User(), "delete from epsg_usage where usage_code = 99002; delete from epsg_scope "
                     "where scope_code = 99002;");
        User().ResetCaches();

        // Saved again with no extent: still no usage.
        {
            auto form = Open(c);
            EXPECT_EQ(Extent(*form)->currentIndex(), -1);
            form->findChild<QLineEdit *>("Name")->setText("Renamed");
            Gui::SetNextMessageBoxAnswer(Yes);
            ASSERT_TRUE(form->ValidateAndSave());
            Gui::ClearNextMessageBoxAnswer();
        }
        EXPECT_EQ(Name(c), "Renamed");
        EXPECT_EQ(Usages(c), "");
    }
    EXPECT_EQ(Count(User(), "epsg_usage where extent_code = 0 or scope_code = 0 or scope_code "
                            "not in (select scope_code from epsg_scope)"),
              0);
}

// A scope typed without an extent cannot be stored: the save is refused by the field's name
// before anything is written, the text stays in the field, and with an extent it is stored.
TEST_F(RecordUsageTest, AScopeWithoutAnExtentIsRefusedByNameAndNothingIsWritten)
{
    if (IsSkipped())
        return;
    for (const WindowCase &c : Windows) {
        SCOPED_TRACE(c.what);
        Import(c);
        const std::string name = Name(c);
        const std::string usages = Usages(c);
        const int scopes = Count(User(), "epsg_scope");
        auto form = Open(c);
        form->findChild<QLineEdit *>("Name")->setText("Renamed");
        Extent(*form)->setCurrentIndex(-1);
        Scope(*form)->setPlainText("Hydrographic survey.");
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Ok);
        EXPECT_FALSE(form->ValidateAndSave());
        Gui::ClearNextMessageBoxAnswer();
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u) << "refused before the question about blank fields";
        EXPECT_EQ(boxes[0].text, ScopeRefusal);
        EXPECT_EQ(Scope(*form)->toPlainText(), "Hydrographic survey.");
        EXPECT_EQ(Name(c), name);
        EXPECT_EQ(Usages(c), usages);
        EXPECT_EQ(Count(User(), "epsg_scope"), scopes);

        PickCode(Extent(*form), 1262);
        ASSERT_TRUE(form->ValidateAndSave());
        EXPECT_EQ(Name(c), "Renamed");
        EXPECT_EQ(Usages(c).substr(0, Usages(c).find(';')), "1262/Hydrographic survey.");
    }
}

// Another window on the same record shows the change of the usage: once the usage is gone it
// shows no extent, so that its own save does not bring back the extent the other took away.
TEST_F(RecordUsageTest, AWindowShowsNoExtentOnceAnotherTookTheUsageAway)
{
    if (IsSkipped())
        return;
    const WindowCase &c = Windows[0];
    Import(c);
    Exec(User(), "delete from epsg_usage where object_code = " + std::to_string(c.code) +
                     " and usage_code > (select min(usage_code) from epsg_usage where "
                     "object_code = " + std::to_string(c.code) + ")");
    auto watching = Open(c);
    watching->show();
    ASSERT_NE(Extent(*watching)->currentIndex(), -1);
    {
        auto form = Open(c);
        Extent(*form)->setCurrentIndex(-1);
        Scope(*form)->clear();
        Gui::SetNextMessageBoxAnswer(Yes);
        ASSERT_TRUE(form->ValidateAndSave());
        Gui::ClearNextMessageBoxAnswer();
    }
    ASSERT_EQ(Usages(c), "");
    EXPECT_EQ(Extent(*watching)->currentIndex(), -1);
    EXPECT_EQ(Scope(*watching)->toPlainText(), "");
    watching->findChild<QLineEdit *>("Name")->setText("Renamed");
    Gui::SetNextMessageBoxAnswer(Yes);
    ASSERT_TRUE(watching->ValidateAndSave());
    Gui::ClearNextMessageBoxAnswer();
    EXPECT_EQ(Usages(c), "");
}

// The Create CRS page: a scope typed without an extent is refused by name at "Create CRS" and
// the page stays on its step with the text; cleared, the CRS is made with no usage row.
TEST_F(RecordUsageTest, ANewCRSWithoutAnExtentHasNoUsageAndAScopeAloneIsRefused)
{
    if (IsSkipped())
        return;
    Gui::TCreateCRSPage &page = *Manager().CRSPage;
    page.CRSWizardCancelButton->click();
    page.CRSName->setText("Site ED50");
    page.TypeList("CRSType")->SetItemIndex(1); // geographic 2D
    page.RefreshCRSPage();
    page.GeodeticDatumDB->button(0)->click();
    PickCode(page.GeodeticDatum, 6230);
    PickCode(page.GeographicCS, 6422);
    page.CRSWizardNextButton->click();
    ASSERT_EQ(page.CRSWizardStep(), 3);
    ASSERT_EQ(page.CRSExtent->currentIndex(), -1);
    page.CRSScope->setPlainText("Site survey.");
    const int crss = Count(User(), "epsg_coordinatereferencesystem");
    const int scopes = Count(User(), "epsg_scope");
    Gui::TakeMessageBoxRecords();
    Gui::SetNextMessageBoxAnswer(Ok);
    page.CRSWizardNextButton->click();
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ScopeRefusal);
    EXPECT_EQ(page.CRSWizardStep(), 3);
    EXPECT_EQ(page.CRSScope->toPlainText(), "Site survey.");
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem"), crss);
    EXPECT_EQ(Count(User(), "epsg_scope"), scopes);

    page.CRSScope->clear();
    Gui::SetNextMessageBoxAnswer(Ok);
    page.CRSWizardNextButton->click();
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "New CRS \"Site ED50\" successfully created in User DB");
    const std::string code = Text(User(), "select coord_ref_sys_code from "
                                          "epsg_coordinatereferencesystem where "
                                          "coord_ref_sys_name = 'Site ED50'");
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(Count(User(), "epsg_usage where object_table_name = "
                            "'epsg_coordinatereferencesystem' and object_code = " + code),
              0);
    EXPECT_EQ(Count(User(), "epsg_scope where scope = 'Site survey.'"), 0);
}

// The datum window has no scope field: a datum saved with an extent gets a usage whose scope row
// is there, reading "Not known."; a scope it already has is kept.
TEST_F(RecordUsageTest, ADatumWithAnExtentHasAUsageWhoseScopeIsThere)
{
    if (IsSkipped())
        return;
    Domain::EPSG::CRSManager manager;
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), Domain::EPSG::etExtent, 1352), 1352);
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), Domain::EPSG::etDatum, 6230), 6230);
    const std::string epsgScope = Text(User(), "select s.scope from epsg_usage u join epsg_scope "
                                               "s on s.scope_code = u.scope_code where "
                                               "u.object_table_name = 'epsg_datum' and "
                                               "u.object_code = 6230 order by u.usage_code limit 1");
    ASSERT_FALSE(epsgScope.empty());
    const auto usages = [this](int datum) {
        return Text(User(), "select ifnull(group_concat(u.extent_code || '/' || ifnull(s.scope, "
                            "'<none>'), ';'), '') from (select * from epsg_usage where "
                            "object_table_name = 'epsg_datum' and object_code = " +
                                std::to_string(datum) +
                                " order by usage_code) u left join epsg_scope s on "
                                "s.scope_code = u.scope_code");
    };
    const auto firstUsage = [&usages](int datum) {
        const std::string all = usages(datum);
        return all.substr(0, all.find(';'));
    };
    Gui::TDatumDetails owner(nullptr, &User(), 0, 0, 6230);
    owner.findChild<QLineEdit *>("Name")->setText("European Datum 1950 (site)");
    ASSERT_TRUE(owner.ValidateAndSave());
    const std::string extent = firstUsage(6230).substr(0, firstUsage(6230).find('/'));
    EXPECT_EQ(firstUsage(6230), extent + "/" + epsgScope) << "the scope it has is kept";

    // A usage an earlier version left at scope 0 gets a scope row of its own.
    Exec(User(), "update epsg_usage set scope_code = 0 where object_table_name = 'epsg_datum' "
                 "and object_code = 6230");
    User().ResetCaches();
    PickCode(static_cast<Gui::TColumnComboBox *>(owner.Extent), 1352);
    ASSERT_TRUE(owner.ValidateAndSave());
    EXPECT_EQ(firstUsage(6230), "1352/Not known.");

    owner.findChild<QPushButton *>("NewBtn")->click();
    const auto opened = owner.findChildren<Gui::TDatumDetails *>();
    ASSERT_EQ(opened.size(), 1u);
    Gui::TDatumDetails &datum = *opened.front();
    datum.findChild<QLineEdit *>("Name")->setText("Chart datum");
    datum.Type->setCurrentIndex(Domain::EPSG::dtVertical);
    emit datum.Type->activated(Domain::EPSG::dtVertical);
    PickCode(static_cast<Gui::TColumnComboBox *>(datum.Extent), 1352);
    ASSERT_TRUE(datum.ValidateAndSave());
    EXPECT_EQ(usages(datum.GetCode()), "1352/Not known.");
    // Saved again, its usage and scope row stay one each.
    datum.findChild<QLineEdit *>("Name")->setText("Chart datum 2");
    ASSERT_TRUE(datum.ValidateAndSave());
    EXPECT_EQ(usages(datum.GetCode()), "1352/Not known.");
    EXPECT_EQ(Count(User(), "epsg_scope where scope = 'Not known.'"), 2);
}
