/*
 * Checks the pure rules behind the CRS windows against hand-made inputs. BuildInspectorTree turns
 * a walker's flat node list into items with parent indexes, texts and status images, and
 * TransformationListLines reads the lines under a heading. Separate functions step the CRS and
 * transformation wizards, decide which codes may be deleted and word the delete question, escape
 * and cut dump fields, and compare parameter values by unit. Node builds the TreeNode records that
 * the tree tests feed in.
 */
#include "Gui/Logic/CRSWindowRules.h"

#include <gtest/gtest.h>

using Domain::EPSG::TreeNode;
using namespace Gui;

namespace {
// Fills only the fields the tree functions read here; code, integrity status and heading default
// to 0, 0 and false.
TreeNode Node(int level, int type, const std::string &role, const std::string &name, int code = 0,
              int status = 0, bool heading = false)
{
    TreeNode n;
    n.level = level;
    n.entityType = type;
    n.roleLabel = role;
    n.name = name;
    n.code = code;
    n.integrityStatus = status;
    n.isHeading = heading;
    return n;
}
} // namespace

// A projected CRS as the walker lists it: levels go down, back up two at once, and down again.
TEST(InspectorTree, PlacesNodesByLevelAndNamesThemByRole)
{
    const std::vector<TreeNode> nodes = {
        Node(0, 7, "ED50 / UTM zone 31N", "ED50 / UTM zone 31N", 23031),
        Node(1, 12, "Extent", "Europe - 0E to 6E", 1634),
        Node(1, 7, "Base Geographic CRS", "ED50", 4230),
        Node(2, 9, "Datum", "European Datum 1950", 6230),
        Node(3, 11, "Ellipsoid", "International 1924", 7022),
        Node(1, 3, "Projection", "UTM zone 31N", 16031),
        Node(2, 4, "Method", "Transverse Mercator", 9807),
        Node(1, 0, "Transformations", "Transformations", 0, 0, true),
        Node(2, 3, "Transformation", "ED50 to WGS 84 (1)", 1133),
    };
    const auto items = BuildInspectorTree(nodes);
    ASSERT_EQ(items.size(), nodes.size());
    // Each parent is the nearest earlier item one level up. Item 3 (Datum, level 2) hangs under
    // item 2, the last level-1 item before it. Item 5 (level 1, after a level-3 item) climbs two
    // levels at once, back to root 0.
    const std::vector<int> parents = {-1, 0, 0, 2, 3, 0, 5, 0, 7};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].parent, parents[i]) << "item " << i;
    // The root is labelled "CRS" rather than by its role label, while deeper items show "role:
    // name".
    EXPECT_EQ(items[0].text, "CRS: ED50 / UTM zone 31N");
    EXPECT_EQ(items[2].text, "Base Geographic CRS: ED50");
    EXPECT_EQ(items[5].text, "Projection: UTM zone 31N");
    // A heading shows its name alone, and an item under the transformation heading shows "code:
    // name".
    EXPECT_EQ(items[7].text, "Transformations");
    EXPECT_EQ(items[8].text, "1133: ED50 to WGS 84 (1)");
    // The second argument is the heading's index in the list, here 7.
    EXPECT_EQ(TransformationListLines(nodes, 7), std::vector<std::string>{"1133: ED50 to WGS 84 (1)"});
}

TEST(InspectorTree, ErrorMarksRiseFiveLevelsAndNoFurther)
{
    // A chain seven levels deep with the error at the bottom.
    std::vector<TreeNode> nodes;
    // Levels 0 to 6, all clean (status 1) except level 6, which carries status 3 and marks the
    // error.
    for (int level = 0; level <= 6; ++level)
        nodes.push_back(Node(level, 7, "Part", "p" + std::to_string(level), level + 1,
                             level == 6 ? 3 : 1));
    // A clean sibling that follows the chain at level 1, so a mark that spread sideways would show
    // on item 7.
    nodes.push_back(Node(1, 12, "Extent", "clean sibling", 99, 1));
    const auto items = BuildInspectorTree(nodes);
    EXPECT_EQ(items[6].image, imgErrors);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(items[i].image, imgErrors) << "level " << i;
    EXPECT_EQ(items[0].image, imgClean) << "six levels above: beyond the five passes";
    EXPECT_EQ(items[7].image, imgClean);
    // Status 0 and status 2 both give the unchecked image.
    EXPECT_EQ(StatusImage(0), imgUnchecked);
    EXPECT_EQ(StatusImage(2), imgUnchecked);
    EXPECT_TRUE(BuildInspectorTree({}).empty());
}

TEST(InspectorTree, EmptyTransformationGroup)
{
    // The heading at index 1 is followed by a node back at its own level, so it has no children
    // and yields the placeholder line.
    const std::vector<TreeNode> nodes = {Node(0, 7, "ED50", "ED50", 4230),
                                         Node(1, 0, "Transformations", "Transformations", 0, 0, true),
                                         Node(1, 9, "Datum", "European Datum 1950", 6230)};
    EXPECT_EQ(TransformationListLines(nodes, 1),
              std::vector<std::string>{"No transformations available."});
}

TEST(Wizards, CRSStepsWithAndWithoutANewProjection)
{
    // An out-parameter reused across the cases. Each call has to set it, since the case after one
    // that creates expects false.
    bool create = false;
    struct Case { int step; bool newProjection; int next; bool creates; int back; };
    // With a new projection the wizard walks 0, 1, 2, 3, and Next on step 3 stays and sets create.
    // Without one it jumps from 0 to 3, and Back from 3 returns to 0.
    const Case cases[] = {
        {0, true, 1, false, 0}, {1, true, 2, false, 0}, {2, true, 3, false, 1},
        {3, true, 3, true, 2},  {0, false, 3, false, 0}, {3, false, 3, true, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CRSWizardNext(c.step, c.newProjection, create), c.next) << c.step;
        EXPECT_EQ(create, c.creates) << c.step;
        EXPECT_EQ(CRSWizardBack(c.step, c.newProjection), c.back) << c.step;
    }
    // The transformation wizard has two steps: Next on step 1 stays there and creates.
    EXPECT_EQ(TransformationWizardNext(0, create), 1);
    EXPECT_FALSE(create);
    EXPECT_EQ(TransformationWizardNext(1, create), 1);
    EXPECT_TRUE(create);
    EXPECT_EQ(MaxStepsText(), "Maximum 10 steps allowed");
}

TEST(DeleteRows, EPSGCodesAreRefusedAndTheQuestionNamesTheRows)
{
    // The cases pin the edges: 32999 counts and 33000 does not; 60000000 does not and 60000001
    // does; 69999999 does and 70000000 does not.
    for (int code : {1200, 32999, 4326, 60000001, 69999999})
        EXPECT_TRUE(IsEPSGCode(code)) << code;
    for (int code : {33000, 34000, 60000000, 70000000, 70000001})
        EXPECT_FALSE(IsEPSGCode(code)) << code;
    EXPECT_TRUE(CanDeleteCodes({34000, 40001}));
    // One EPSG code among the selected rows refuses the whole deletion.
    EXPECT_FALSE(CanDeleteCodes({34000, 1200, 40001}));
    EXPECT_EQ(DeleteRowsQuestion("3", "5"),
              "Records 3 to 5 will be permanently deleted\n\n CONFIRM DELETE?");
    EXPECT_EQ(DeleteRowsQuestion("4", "4"),
              "Record 4 will be permanently deleted\n\n CONFIRM DELETE?");
}

TEST(Dump, CommasLineFeedsAndLongUtf8Cells)
{
    // Every field, an empty one too, is followed by a comma, and the line ends with CRLF.
    EXPECT_EQ(DumpLine({"", "CODE", "REMARKS"}), ",CODE,REMARKS,\r\n");
    // A comma inside a field becomes a semicolon and a line feed becomes a blank, so the field
    // stays one cell on one line.
    EXPECT_EQ(DumpLine({"1", "34000", "north, then east\nok"}), "1,34000,north; then east ok,\r\n");
    // A carriage return inside a field would end the line for a reader: a blank as well.
    EXPECT_EQ(DumpLine({"2", "34001", "a\r\nb\rc"}), "2,34001,a  b c,\r\n");
    // 1022 ASCII bytes then "é" (2 bytes): the cut may not split it.
    const std::string cell = std::string(1022, 'a') + "\xC3\xA9" + "tail";
    // 1022 ASCII bytes plus the 2-byte "é" would make 1024 bytes, past the limit, so the cut falls
    // back to 1022 rather than splitting the character.
    const std::string field = DumpField(cell);
    EXPECT_EQ(field.size(), 1022u);
    // 1021 bytes plus the 2-byte "é" make 1023, which still fits, so only "tail" is dropped.
    const std::string fits = std::string(1021, 'a') + "\xC3\xA9" + "tail";
    EXPECT_EQ(DumpField(fits), std::string(1021, 'a') + "\xC3\xA9");
}

TEST(ParameterValues, DegreesAreComparedMoreLooselyThanMetres)
{
    // The degree codes 9102 and 9122 tolerate a difference of 5e-9 but not 2e-8. The metre code
    // 9001 rejects 5e-9 at 3.0 yet accepts 5e-10 at 500000.
    EXPECT_TRUE(ParameterValueUnchanged(3.0, 3.0 + 5e-9, 9102));
    EXPECT_TRUE(ParameterValueUnchanged(3.0, 3.0 + 5e-9, 9122));
    EXPECT_FALSE(ParameterValueUnchanged(3.0, 3.0 + 5e-9, 9001));
    EXPECT_FALSE(ParameterValueUnchanged(3.0, 3.0 + 2e-8, 9102));
    EXPECT_TRUE(ParameterValueUnchanged(500000.0, 500000.0 + 5e-10, 9001));
}
