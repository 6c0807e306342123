// The rules behind the CRS Inspector, the CRS Manager's wizards, the data-table browser and the
// operation form that need no display: where each node of a CRS tree goes and which status
// image it shows, the steps of the two wizards, which codes may be deleted, one field of a
// table dump, and when a typed parameter value counts as unchanged.
#pragma once

#include <string>
#include <vector>

#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Management/TreeWalkers.h"

namespace Gui {

// ---- CRS tree
inline constexpr int imgErrors = 0;
inline constexpr int imgClean = 1;
inline constexpr int imgUnchecked = 2;

struct InspectorTreeItem {
    int parent = -1;   // index of the parent item, -1 for the root
    std::string text;  // what the tree shows
    int image = imgUnchecked;
};

// The status image of an integrity status: 3 errors, 1 clean, anything else unchecked.
int StatusImage(int integrityStatus);
// The text of node k: "CRS: " + name for the root; the group's name; "code: name" for an
// operation that is not the projection; else "role: name".
std::string InspectorNodeText(const Domain::EPSG::TreeNode &node, bool root);
// One item per node in the walker's pre-order, placed by level against the node before it, with
// error images carried up five levels. Empty for an empty list.
// Without texts the items' texts stay empty, for a caller that makes each text only when the
// node is shown (InspectorNodeText of node k, root for k = 0).
std::vector<InspectorTreeItem> BuildInspectorTree(const std::vector<Domain::EPSG::TreeNode> &nodes,
                                                  bool withTexts = true);
// The lines of a "Transformations" group at `index`: "code: name" of each operation one level
// below it; "No transformations available." when there is none.
std::vector<std::string> TransformationListLines(const std::vector<Domain::EPSG::TreeNode> &nodes,
                                                 int index);

// ---- Wizards
// The new-CRS wizard: steps 0..3; steps 1 and 2 only for a projected CRS with a new projection.
// Next from step 3 creates (returns 3 and sets `create`).
int CRSWizardNext(int step, bool projectedWithNewProjection, bool &create);
// What a wizard step's Next says when lists of the step have nothing chosen, by their labels:
// "Please choose the Base geographic CRS and the Coordinate system."; empty when none lacks.
std::string MissingChoicesRefusal(const std::vector<std::string> &labels);
int CRSWizardBack(int step, bool projectedWithNewProjection);
// The new-transformation wizard: steps 0 and 1; Next from step 1 creates.
int TransformationWizardNext(int step, bool &create);
inline constexpr int MaxConcatenatedSteps = 10;
std::string MaxStepsText();

// ---- Deleting rows of a data table
// An EPSG code: below 33000 or strictly between 60000000 and 70000000.
bool IsEPSGCode(int code);
// The codes of the selected rows may all be deleted (no EPSG code among them).
bool CanDeleteCodes(const std::vector<int> &codes);
// Why a record may not be deleted: "Cannot delete EPSG data" for an EPSG code, the where-used
// list (with a CRS's operations) when other records still name it; empty when it may go.
std::string DeleteRefusal(Domain::EPSG::EPSG_DB *db, int entityType, int code);
// The same for a delete plan made already (of its codes together).
std::string DeleteRefusal(const Domain::EPSG::DeletePlan &plan);
// `question` with `alsoDeleted` put before its closing "CONFIRM DELETE?".
std::string WithAlsoDeleted(const std::string &question, const std::string &alsoDeleted);
// The question before deleting the rows whose row numbers (column 0) are given.
std::string DeleteRowsQuestion(const std::string &firstRowNumber, const std::string &lastRowNumber);

// ---- Table dumps
// One cell as written: UTF-8 cut to at most 1023 bytes at a character boundary, "," as ";",
// a line feed or carriage return as a blank.
std::string DumpField(const std::string &text);
// A dump line: every field followed by ",", then CR LF.
std::string DumpLine(const std::vector<std::string> &cells);

// ---- Operation form
// The tolerance under which a typed value is unchanged: 1e-8 for degrees (9102, 9122), else 1e-9.
double ParameterTolerance(int unitCode);
bool ParameterValueUnchanged(double stored, double typed, int unitCode);

} // namespace Gui
