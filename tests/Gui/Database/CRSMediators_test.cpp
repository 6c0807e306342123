// The parameter grid and the database choice on the reference fixture and a user database.
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "WindowFixture.h"
#include "Gui/Database/CRSMediators.h"

namespace {
QButtonGroup *ThreeChoices(QWidget *host)
{
    auto *group = new QButtonGroup(host);
    for (int i = 0; i < 3; ++i)
        group->addButton(new QRadioButton(host), i);
    return group;
}
} // namespace

// The grid is made before its window is laid out, as the Manager's pages make it: once shown,
// every column is as wide as its heading and its texts, and together they fill the grid, also
// after the window grows.
TEST_F(WindowTest, ParameterGridColumnsFitTheirTextsAndFillTheGrid)
{
    QWidget host;
    auto *grid = new QTableWidget(&host);
    Gui::ParmGridMediator parms(grid, ref.get());
    parms.ShowOperation(16031);
    ASSERT_EQ(grid->rowCount(), 5);
    const auto fits = [grid] {
        const QFontMetrics metrics = grid->fontMetrics();
        int total = 0;
        for (int c = 0; c < 3; ++c) {
            const int width = grid->columnWidth(c);
            total += width;
            if (width < metrics.horizontalAdvance(grid->horizontalHeaderItem(c)->text()))
                return false;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (width < metrics.horizontalAdvance(grid->item(r, c)->text()))
                    return false;
        }
        return total == grid->viewport()->width();
    };
    for (int width : {640, 900}) {
        SCOPED_TRACE(width);
        grid->resize(width, 250);
        host.resize(width + 20, 300);
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(fits(), 5000);
    }
}

TEST_F(WindowTest, ParameterGridRowsUnitsAndTypedValues)
{
    QWidget host;
    auto *grid = new QTableWidget(&host);
    Gui::ParmGridMediator parms(grid, ref.get());
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(parms.GetParameters().empty());
    parms.SetMethod(123456); // not in the database
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(parms.GetParameters().empty());

    // Transverse Mercator: 5 parameters with their default units; the angles' default unit is
    // not among the fixture's units, so those cells stay empty with no unit code.
    parms.SetMethod(9807);
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->item(0, 0)->text(), "Latitude of natural origin");
    EXPECT_EQ(parms.UnitCodes(), (std::vector<int>{0, 0, 9201, 9001, 9001}));
    EXPECT_EQ(grid->item(0, 2)->text(), "");
    EXPECT_EQ(grid->item(3, 2)->text(), "metre");
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable) << "names are not edited";
    EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    grid->item(3, 1)->setText(" 500000 ");
    // A unit picked in the fourth row changes that row's unit only.
    grid->item(3, 2)->setData(Qt::UserRole, 9002);
    EXPECT_EQ(parms.UnitCodes(), (std::vector<int>{0, 0, 9201, 9002, 9001}));
    const auto values = parms.GetParameters();
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values.at(8806).value, " 500000 ") << "typed text comes back as typed";
    EXPECT_EQ(values.at(8806).uomCode, 9002);

    parms.SetReadOnly(true);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(grid->item(r, c)->flags() & Qt::ItemIsEditable) << r << "," << c;

    // An operation's stored values, by position.
    parms.ShowOperation(16031);
    EXPECT_EQ(grid->item(1, 1)->text(), "3");
    EXPECT_EQ(grid->item(3, 1)->text(), "500000");
    parms.ShowOperation(99);
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_F(WindowTest, DatabaseChoiceEnablesThePresentDatabasesOnly)
{
    QWidget host;
    QButtonGroup *onlyReference = ThreeChoices(&host);
    Gui::DBSelectionMediator one(onlyReference, ref.get(), nullptr, nullptr);
    EXPECT_TRUE(onlyReference->button(0)->isEnabled());
    EXPECT_FALSE(onlyReference->button(1)->isEnabled());
    EXPECT_FALSE(onlyReference->button(2)->isEnabled());
    EXPECT_EQ(one.GetSelectedDB(), ref.get());
    one.SelectDB(1); // no user database: the choice stays
    EXPECT_EQ(one.GetSelectedDB(), ref.get());

    QButtonGroup *all = ThreeChoices(&host);
    Domain::EPSG::EPSG_DB working(Domain::EPSG::EPSG_DB::WorkingMode, "", dir.Path().string(), true, false);
    Gui::DBSelectionMediator three(all, ref.get(), user.get(), &working);
    EXPECT_EQ(three.GetSelectedDB(), &working) << "the last present database ends up chosen";
    three.SelectDB(1);
    EXPECT_EQ(three.GetSelectedDB(), user.get());
    three.SelectDB(0);
    EXPECT_EQ(three.GetSelectedDB(), ref.get());
}
