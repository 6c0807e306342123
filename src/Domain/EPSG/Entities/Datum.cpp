// Datums.
#include "Domain/EPSG/Entities/Datum.h"

#include <cmath>

#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {
constexpr const char *kLabel = ",Datum,";
}

Datum::Datum() : Entity(etDatum) {}

Datum::~Datum() = default;

bool Datum::IsGeodetic() const { return type == dtGeodetic; }

bool Datum::IsEnsemble() const { return type == dtEnsemble; }

// A dynamic datum holds its epoch as a decimal year; every other datum keeps a date text (the
// publication date, else the realization epoch).
std::string Datum::GetEpochText(bool complete) const {
    if (type == dtDynamicGeodetic)
        return FloatToText(frameReferenceEpoch);
    std::string text = !publicationDate.empty() ? publicationDate : realizationEpoch;
    if (complete) {
        if (text.size() == 4)
            text += "-01-01"; // a year alone
        else if (text.size() == 7)
            text += "-01"; // a year and a month
    }
    return text;
}

void Datum::SetEpochText(const std::string &text) {
    if (type == dtDynamicGeodetic) {
        // NAN and INF, which the number reader accepts, are no epoch: they count as 0.
        const double epoch = TextToFloat(text, 0.0);
        frameReferenceEpoch = std::isfinite(epoch) ? epoch : 0.0;
    } else
        publicationDate = text;
}

void Datum::SetFrameReferenceEpoch(double epoch) {
    if (type == dtDynamicGeodetic)
        frameReferenceEpoch = epoch;
    else
        publicationDate = FloatToText(epoch);
}

void Datum::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "type,", GetDatumTypeName(type)));
    AppendChildDescription(areaOfUse, rows, depth);
    AppendChildDescription(extent, rows, depth);
    AppendChildDescription(ellipsoid, rows, depth);
    AppendChildDescription(primeMeridian, rows, depth);
}

void Datum::CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const {
    CollectChildErrors(areaOfUse, errors, depth);
    CollectChildErrors(extent, errors, depth);
    CollectChildErrors(ellipsoid, errors, depth);
    CollectChildErrors(primeMeridian, errors, depth);
}

void Datum::CheckCompleteness() {
    // Only a (static) geodetic datum needs a figure of the earth and a prime meridian.
    if (!IsGeodetic())
        return;
    if (ellipsoid == nullptr)
        AddIntegrityMessage("ellipsoid is missing");
    if (primeMeridian == nullptr)
        AddIntegrityMessage("prime meridian is missing");
}

} // namespace Domain::EPSG
