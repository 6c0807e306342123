// Coordinate axes.
#include "Domain/EPSG/Entities/CoordAxis.h"

#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

constexpr const char *kLabel = ",Coordinate Axis,";

// The orientation tests look at the axis name ("Northing", "Westing"), not at the orientation
// field, so that they agree with the label the user sees.
bool NameContains(const CoordAxisName *axisName, std::string_view word) {
    // An axis whose name entity has not been resolved fails every orientation test instead of
    // faulting.
    if (axisName == nullptr)
        return false;
    // The match is on a lower-cased substring, so "Southing" passes the south test. A name holding
    // two words, such as one with both "north" and "east", passes both tests.
    return ToLowerText(axisName->name).find(word) != std::string::npos;
}

} // namespace

CoordAxis::CoordAxis() : Entity(etCoordAxis) {}

CoordAxis::~CoordAxis() = default;

std::string CoordAxis::GetName() const {
    return axisName != nullptr ? axisName->name : std::string();
}

void CoordAxis::SetName(const std::string &value) {
    if (axisName != nullptr)
        axisName->name = value;
}

void CoordAxis::AppendDescription(std::vector<std::string> &rows, int depth) const {
    // Builds one row from the abbreviation, name, orientation and unit name joined by blanks, e.g.
    // "E Easting east metre". The blank after the orientation stays even when no unit is resolved.
    std::string text = abbreviation;
    text += ' ';
    text += GetName();
    text += ' ';
    text += orientation;
    text += ' ';
    if (uom != nullptr)
        text += uom->GetName();
    rows.push_back(DescriptionRow(depth, kLabel, "description,", text));
}

void CoordAxis::CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const {
    // Only the two referenced entities are visited; the plain code fields are not checked here.
    CollectChildErrors(axisName, errors, depth);
    CollectChildErrors(uom, errors, depth);
}

// Each missing reference adds its own message, so an axis with neither gets two.
void CoordAxis::CheckCompleteness() {
    if (axisName == nullptr)
        AddIntegrityMessage("coordinate axis name is missing");
    if (uom == nullptr)
        AddIntegrityMessage("uom is missing");
}

bool CoordAxis::IsNorthAxis() const { return NameContains(axisName, "north"); }
bool CoordAxis::IsEastAxis() const { return NameContains(axisName, "east"); }
bool CoordAxis::IsSouthAxis() const { return NameContains(axisName, "south"); }
bool CoordAxis::IsWestAxis() const { return NameContains(axisName, "west"); }

} // namespace Domain::EPSG
