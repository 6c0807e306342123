// Dependency trees: the projected CRS of the reference built from proj-data, and small trees
// of hand-made entities for the cases real data does not show.
#include "Domain/EPSG/Management/TreeWalkers.h"

#include <algorithm>
#include <optional>

#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "ManagementFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

// One line per node: indentation by level, then "role: code" ("[Transformations]" for the
// heading).
std::vector<std::string> Render(const std::vector<TreeNode> &nodes)
{
    std::vector<std::string> lines;
    for (const TreeNode &node : nodes) {
        std::string line(static_cast<std::size_t>(node.level) * 2, ' ');
        line += node.isHeading ? "[" + node.name + "]"
                               : node.roleLabel + ": " + std::to_string(node.code);
        lines.push_back(line);
    }
    return lines;
}

class TreeWalkerTest : public RealDatabases {};

TEST_F(TreeWalkerTest, ProjectedCRSOfTheReferenceDatabase)
{
    CoordRefSys *crs = Ref().CoordRefSysDAO->GetByCode(23031);
    ASSERT_NE(crs, nullptr);
    std::vector<TreeNode> nodes;
    CoordRefSysTreeWalker(crs, crs->name, &Ref()).Walk(nodes, 0);
    const std::vector<std::string> lines = Render(nodes);
    ASSERT_GT(lines.size(), 30u);

    const std::string extent = "  Extent: " + std::to_string(crs->extent ? crs->extent->GetCode() : 0);
    const std::vector<std::string> head = {
        "ED50 / UTM zone 31N: 23031",
        extent,
        "  Coordinate System: 4400",
        "    Axis 1: " + std::to_string(crs->coordSys->axis1->GetCode()),
        "      Coord Axis Name: 9906",
        "      UOM: 9001",
        "    Axis 2: " + std::to_string(crs->coordSys->axis2->GetCode()),
        "      Coord Axis Name: 9907",
        "      UOM: 9001",
        "  Projection: 16031",
        "    Method: 9807",
        "  Base Geographic CRS: 4230",
    };
    ASSERT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    EXPECT_EQ(nodes[0].entityType, etCoordRefSys);
    EXPECT_EQ(nodes[0].name, "ED50 / UTM zone 31N");

    // The base CRS lists its transformations under its own heading; the projected CRS, which
    // has none, has no heading of its own; the prime meridian's unit leads to its target unit.
    std::vector<EntitySummary> own;
    Ref().CoordOpDAO->GetOperationSummariesOfCRS(23031, own, true);
    ASSERT_TRUE(own.empty());
    const auto heading = std::find(lines.begin(), lines.end(), "    [Transformations]");
    ASSERT_NE(heading, lines.end());
    EXPECT_EQ(*(heading + 1), "      Transformation: " + std::to_string([&] {
                  std::vector<EntitySummary> ops;
                  Ref().CoordOpDAO->GetOperationSummariesOfCRS(4230, ops, true);
                  return ops.front().code;
              }()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "      Transformation: 1133"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  [Transformations]"), 0);
    const auto meridian = std::find(lines.begin(), lines.end(), "      Prime Meridian: 8901");
    ASSERT_NE(meridian, lines.end());
    EXPECT_EQ(*(meridian + 1), "        UOM: 9102");
    EXPECT_EQ(*(meridian + 2), "          Target UOM: 9101");
    const TreeNode &headingNode = nodes[static_cast<std::size_t>(heading - lines.begin())];
    EXPECT_EQ(headingNode.entityType, etUOM);
    EXPECT_EQ(headingNode.code, 0);
    EXPECT_EQ(headingNode.roleLabel, "");

    // Without a database: the same parts, no transformations.
    std::vector<TreeNode> bare;
    CoordRefSysTreeWalker(crs, crs->name, nullptr).Walk(bare, 0);
    for (const std::string &line : Render(bare))
        EXPECT_EQ(line.find("Transformation"), std::string::npos) << line;
    EXPECT_LT(bare.size(), nodes.size());
}


// A CRS made without an extent has no usage: its tree has no extent node and no mark, and the
// search by extent passes it over while the list of all CRSs holds it.
TEST_F(TreeWalkerTest, ACRSWithoutAUsageIsWalkedAndListedWithoutAnExtent)
{
    CRSManager manager;
    CRSOptions options = GeographicOnED50("No extent", Ref());
    ASSERT_TRUE(manager.SaveNewCRS(&User(), options)) << manager.GetLastError();
    const int code = options.result->code;
    ASSERT_EQ(Count(User(), "epsg_usage where object_table_name = "
                            "'epsg_coordinatereferencesystem' and object_code = " +
                                std::to_string(code)),
              0);
    User().ResetCaches();
    CoordRefSys *crs = User().CoordRefSysDAO->GetByCode(code);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->extent, nullptr);
    EXPECT_EQ(crs->scope, nullptr);
    std::vector<TreeNode> nodes;
    CoordRefSysTreeWalker(crs, crs->name, &User()).Walk(nodes, 0);
    const std::vector<std::string> lines = Render(nodes);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "No extent: " + std::to_string(code));
    EXPECT_EQ(lines[1], "  Coordinate System: 6422");
    EXPECT_EQ(nodes[0].integrityStatus, 0);

    const auto listed = [this, code](const std::optional<Filter> &filter) {
        std::vector<EntitySummary> list;
        if (filter)
            User().CoordRefSysDAO->GetSummaries(list, *filter);
        else
            User().CoordRefSysDAO->GetSummaries(list);
        return std::any_of(list.begin(), list.end(),
                           [code](const EntitySummary &row) { return row.code == code; });
    };
    EXPECT_TRUE(listed(std::nullopt));
    EXPECT_FALSE(listed(FilterCRSByExtent(1262)));
}
TEST(TreeWalker, NullEntityCyclesAndConcatenatedSteps)
{
    std::vector<TreeNode> nodes;
    CoordRefSysTreeWalker(nullptr, "none", nullptr).Walk(nodes, 0);
    EXPECT_TRUE(nodes.empty());

    // Two projected CRSs that are each other's base: the walk stops where it would repeat.
    CoordRefSys a, b;
    a.code = 45100;
    a.kind = b.kind = crsProjected;
    b.code = 45101;
    a.baseCRS = &b;
    b.baseCRS = &a;
    CoordRefSysTreeWalker(&a, "A", nullptr).Walk(nodes, 0);
    EXPECT_EQ(Render(nodes), (std::vector<std::string>{"A: 45100", "  Base Geographic CRS: 45101"}));

    // A unit whose target leads back to it, and a concatenated operation of three steps, the
    // last of which is the operation itself.
    UOM first(45200, "first", utLength, 45201, 1, 1), second(45201, "second", utLength, 45200, 1, 1);
    first.SetTargetUOM(&second);
    second.SetTargetUOM(&first);
    nodes.clear();
    UOMTreeWalker(&first, "UOM").Walk(nodes, 0);
    EXPECT_EQ(Render(nodes), (std::vector<std::string>{"UOM: 45200", "  Target UOM: 45201"}));

    CoordOpMethod method;
    method.code = 9603;
    CoordOp step1, step2, chain;
    step1.code = 1133;
    step2.code = 1147;
    step1.method = step2.method = &method;
    chain.code = 45300;
    chain.type = otConcatenated;
    chain.steps = {&step1, &step2, &chain};
    nodes.clear();
    CoordOpTreeWalker(&chain, "Transformation").Walk(nodes, 1);
    EXPECT_EQ(Render(nodes), (std::vector<std::string>{
                                 "  Transformation: 45300", "    Concatenated Step 1: 1133",
                                 "      Method: 9603", "    Concatenated Step 2: 1147",
                                 "      Method: 9603"}));
}

} // namespace

// The one-pass operation index gives the walkers the same trees as the per-CRS queries, and only
// for its own database.
TEST_F(TreeWalkerTest, OperationIndexGivesTheSameTrees)
{
    const OperationSummaryIndex index(&Ref());
    for (int code : {4326, 4230, 23031, 27700, 32631}) {
        SCOPED_TRACE(code);
        CoordRefSys *crs = Ref().CoordRefSysDAO->GetByCode(code);
        ASSERT_NE(crs, nullptr);
        std::vector<TreeNode> queried, indexed;
        CoordRefSysTreeWalker(crs, crs->name, &Ref()).Walk(queried, 0);
        {
            const OperationSummaryIndex::Use use(&index);
            EXPECT_EQ(OperationSummaryIndex::Active(&Ref()), &index);
            EXPECT_EQ(OperationSummaryIndex::Active(&User()), nullptr);
            CoordRefSysTreeWalker(crs, crs->name, &Ref()).Walk(indexed, 0);
        }
        EXPECT_EQ(Render(indexed), Render(queried));
    }
    EXPECT_EQ(OperationSummaryIndex::Active(&Ref()), nullptr);
    EXPECT_TRUE(index.Find(999999).empty());
}
