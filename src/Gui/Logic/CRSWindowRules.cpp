/*
 * Turns CRS records and deletion plans into what the windows show and ask. It builds the inspector
 * tree from a flat, level-ordered node list, with parents and status images whose error marks rise
 * toward the root. It also lists transformations, steps the CRS and transformation wizards, and
 * writes the texts that refuse or confirm deletion. Finally it writes comma-separated dump lines
 * and compares parameter values within a tolerance that depends on the unit code.
 */
#include "Gui/Logic/CRSWindowRules.h"

#include "Utils/Stringutils.h"

#include <algorithm>
#include <cmath>

#include "Domain/EPSG/Entities/EntityTypes.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Management/CRSManager.h"

namespace Gui {

using Domain::EPSG::TreeNode;

int StatusImage(int integrityStatus)
{
    // Status 3 maps to errors and 1 to clean; every other value, including 0 and 2, shows as
    // unchecked.
    if (integrityStatus == 3)
        return imgErrors;
    if (integrityStatus == 1)
        return imgClean;
    return imgUnchecked;
}

std::string InspectorNodeText(const TreeNode &node, bool root)
{
    if (root)
        return "CRS: " + node.name;
    if (node.isHeading)
        return node.name;
    // Coordinate operations show their code, except those in the "Projection" role, which show the
    // role label like other nodes.
    if (node.entityType == Domain::EPSG::etCoordOp && node.roleLabel != "Projection")
        return std::to_string(node.code) + ": " + node.name;
    return node.roleLabel + ": " + node.name;
}

std::vector<InspectorTreeItem> BuildInspectorTree(const std::vector<TreeNode> &nodes,
                                                  bool withTexts)
{
    std::vector<InspectorTreeItem> items;
    if (nodes.empty())
        return items;
    items.reserve(nodes.size());
    items.push_back({-1, withTexts ? InspectorNodeText(nodes[0], true) : std::string(),
                     StatusImage(nodes[0].integrityStatus)});
    for (size_t k = 1; k < nodes.size(); ++k) {
        const int previous = static_cast<int>(k) - 1;
        const int previousLevel = nodes[k - 1].level;
        const int level = nodes[k].level;
        int parent;
        // A deeper node takes the previous item as its parent, even when its level jumps by more
        // than one.
        if (level > previousLevel) {
            parent = previous;
        } else {
            // Same level: a sibling of the previous item; lower: a sibling of its ancestor.
            int at = previous;
            // Walks up one parent per level dropped. For levels 0,1,2,1, the fourth node climbs
            // from item 2 to item 1, and item 1's parent 0 becomes its parent.
            for (int up = previousLevel - level; up > 0 && at >= 0; --up)
                at = items[at].parent;
            parent = at >= 0 ? items[at].parent : -1;
            if (parent < 0)
                parent = 0; // nothing but the root stands at the top
        }
        items.push_back({parent, withTexts ? InspectorNodeText(nodes[k], false) : std::string(),
                         StatusImage(nodes[k].integrityStatus)});
    }
    // Error marks rise: five passes in tree order, each lifting an error one level.
    std::vector<bool> childWithErrors(items.size(), false);
    // Marks are collected over all items before any are applied, so each pass lifts an error
    // exactly one level. An error therefore climbs at most five levels.
    for (int pass = 0; pass < 5; ++pass) {
        bool any = false;
        std::fill(childWithErrors.begin(), childWithErrors.end(), false);
        // Starts at 1 because only items from index 1 on are sure to have a parent of 0 or more,
        // which keeps the index into childWithErrors valid.
        for (size_t i = 1; i < items.size(); ++i)
            if (items[i].image == imgErrors)
                any = childWithErrors[items[i].parent] = true;
        if (!any)
            break; // no error anywhere: the later passes would change nothing either
        for (size_t i = 0; i < items.size(); ++i)
            if (childWithErrors[i])
                items[i].image = imgErrors;
    }
    return items;
}

std::vector<std::string> TransformationListLines(const std::vector<TreeNode> &nodes, int index)
{
    std::vector<std::string> lines;
    if (index < 0 || index >= static_cast<int>(nodes.size()))
        return {"No transformations available."};
    const int level = nodes[index].level;
    // The scan stops at the first node that is not deeper than `index`. Only coordinate operations
    // exactly one level below are listed.
    for (size_t k = index + 1; k < nodes.size() && nodes[k].level > level; ++k)
        if (nodes[k].level == level + 1 && nodes[k].entityType == Domain::EPSG::etCoordOp)
            lines.push_back(std::to_string(nodes[k].code) + ": " + nodes[k].name);
    if (lines.empty())
        lines.push_back("No transformations available.");
    return lines;
}

int CRSWizardNext(int step, bool projectedWithNewProjection, bool &create)
{
    // For example, from step 1 without a new projection the wizard jumps to 3 without creating;
    // the next call, at step 3, sets `create`.
    create = step >= 3;
    if (create)
        return 3;
    return projectedWithNewProjection ? step + 1 : 3;
}

std::string MissingChoicesRefusal(const std::vector<std::string> &labels)
{
    if (labels.empty())
        return {};
    std::string text = "Please choose";
    for (std::size_t i = 0; i < labels.size(); ++i)
        text += std::string(i == 0 ? " " : i + 1 == labels.size() ? " and " : ", ") + "the " + labels[i];
    return text + ".";
}

int CRSWizardBack(int step, bool projectedWithNewProjection)
{
    if (!projectedWithNewProjection || step <= 1)
        return 0;
    return step - 1;
}

int TransformationWizardNext(int step, bool &create)
{
    create = step >= 1;
    // The transformation wizard has a single page after the first: it always returns 1 and creates
    // from step 1 on.
    return 1;
}

std::string MaxStepsText()
{
    return "Maximum " + std::to_string(MaxConcatenatedSteps) + " steps allowed";
}

bool IsEPSGCode(int code)
{
    // Negative codes also fall below the first bound and count as EPSG.
    return code < 33000 || (code > 60000000 && code < 70000000);
}

bool CanDeleteCodes(const std::vector<int> &codes)
{
    for (int code : codes)
        if (IsEPSGCode(code))
            return false;
    // An empty list may be deleted.
    return true;
}

std::string DeleteRefusal(const Domain::EPSG::DeletePlan &plan)
{
    // The order of checks is EPSG codes, then a failed plan, then users; only a plan that passes
    // all three gives the empty text.
    for (int code : plan.codes)
        if (IsEPSGCode(code))
            return "Cannot delete EPSG data";
    // Empty means "may go" here, so a plan that failed without words still gives some.
    if (plan.failed)
        return plan.error.empty() ? std::string("Unable to check where the record is used") : plan.error;
    if (plan.users.empty())
        return std::string();
    std::string subject = Domain::EPSG::GetEntityTypeName(plan.entityType);
    for (std::size_t i = 0; i < plan.codes.size(); ++i)
        subject += (i == 0 ? " " : ", ") + std::to_string(plan.codes[i]);
    return Domain::EPSG::CRSManager::UsedByText(subject, plan.NamedUsers());
}

std::string DeleteRefusal(Domain::EPSG::EPSG_DB *db, int entityType, int code)
{
    // The EPSG check comes before the database query, so EPSG codes are refused without touching
    // `db`.
    if (IsEPSGCode(code))
        return "Cannot delete EPSG data";
    try {
        return DeleteRefusal(Domain::EPSG::CRSManager().PlanDelete(db, entityType, {code}));
    } catch (const DB::SQLiteException &e) {
        // What cannot be checked is not deleted.
        return std::string("Unable to check where the record is used: ") + e.what();
    }
}

std::string WithAlsoDeleted(const std::string &question, const std::string &alsoDeleted)
{
    const std::string closing = "\n\n CONFIRM DELETE?";
    const std::size_t at = question.rfind(closing);
    // The question is returned unchanged when there is nothing to add or when its closing is
    // missing. Otherwise `alsoDeleted` goes just before the last closing.
    if (alsoDeleted.empty() || at == std::string::npos)
        return question;
    return question.substr(0, at) + alsoDeleted + question.substr(at);
}

std::string DeleteRowsQuestion(const std::string &firstRowNumber, const std::string &lastRowNumber)
{
    const std::string ending = " will be permanently deleted\n\n CONFIRM DELETE?";
    // The row numbers are compared as text: "4" and "4" give "Record 4 will be…", and "4" and "7"
    // give "Records 4 to 7 will be…".
    if (firstRowNumber == lastRowNumber)
        return "Record " + firstRowNumber + ending;
    return "Records " + firstRowNumber + " to " + lastRowNumber + ending;
}

std::string DumpField(const std::string &text)
{
    // At most 1023 bytes, never half a character.
    std::string field = TruncateText(text, 1023, false);
    // Commas become semicolons and line breaks become spaces, so one field can neither split a
    // cell nor end a dump line.
    for (char &c : field) {
        if (c == ',')
            c = ';';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    return field;
}

std::string DumpLine(const std::vector<std::string> &cells)
{
    std::string line;
    // Every cell, the last included, is followed by a comma, and the line ends in CRLF; no cells
    // gives just "\r\n".
    for (const std::string &cell : cells)
        line += DumpField(cell) + ",";
    return line + "\r\n";
}

double ParameterTolerance(int unitCode)
{
    return unitCode == 9102 || unitCode == 9122 ? 1e-8 : 1e-9;
}

bool ParameterValueUnchanged(double stored, double typed, int unitCode)
{
    // The comparison is strict. With 1e-9, a stored 1.0 and a typed 1.0000000005 differ by 5e-10
    // and count as unchanged.
    return std::fabs(stored - typed) < ParameterTolerance(unitCode);
}

} // namespace Gui
