// Base class of the coordinate transformations: direction, CRS checks, parameter loading in base
// units with sign reversal, the coordinate epoch and the guarded transform.
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

#include <cmath>
#include <exception>

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {
// The EPSG method whose file-name parameters carry no numeric value to load.
constexpr int NadconMethodCode = 9613;

// Whether a point in the CRS is latitude and longitude: a geographic CRS, or a compound one on a
// geographic CRS.
bool GivesGeographic(const CoordRefSys *crs)
{
    if (crs != nullptr && crs->IsCompound())
        crs = crs->horizontalCRS;
    return crs != nullptr && crs->IsGeographic();
}
} // namespace

CoordinateTransformation::CoordinateTransformation(CoordOp *operation, bool reverse)
    : m_operation(operation), m_reverse(reverse)
{
    if (operation == nullptr) {
        SetError("Operation undefined");
        return;
    }
    if (operation->type != otConcatenated && operation->method == nullptr)
        SetError(operation->name + "\n\nMethod undefined");
    if (HasError())
        return;
    // A conversion of the dataset may name no CRSs (the caller then gives the pair, UseCRSPair);
    // where it names both, they serve as a transformation's do.
    if (operation->type == otConversion && (operation->sourceCRS == nullptr || operation->targetCRS == nullptr))
        return;
    UseCRSPair(operation->sourceCRS, operation->targetCRS);
}

void CoordinateTransformation::UseCRSPair(CoordRefSys *operationSource, CoordRefSys *operationTarget)
{
    CoordRefSys *source = m_reverse ? operationTarget : operationSource;
    CoordRefSys *target = m_reverse ? operationSource : operationTarget;
    const std::string name = m_operation != nullptr ? m_operation->name : std::string();
    m_sourceCRS = source;
    m_targetCRS = target;
    ValidateCRS(source, name + ": Input ");
    ValidateCRS(target, name + ": Output ");
    if (HasError())
        return;
    m_sourceDatum = source->datum;
    m_targetDatum = target->datum;
    ++m_datumsSet;
}

CoordinateTransformation::~CoordinateTransformation() = default;

void CoordinateTransformation::SetUp() { LoadParameters(); }

void CoordinateTransformation::LoadParameters()
{
    const CoordOpMethod *method = m_operation ? m_operation->method : nullptr;
    const int found = m_operation ? static_cast<int>(m_operation->parameterValues.size()) : 0;
    if (found != m_requiredParameterCount) {
        std::string text;
        FormatAnsiString(text, "%s\n%s\n\nParameters required: %d\nParameters found: %d",
                         m_operation ? m_operation->name.c_str() : "",
                         method ? method->name.c_str() : "", m_requiredParameterCount, found);
        SetError(text);
        return;
    }
    if (m_requiredParameterCount > 0 && MethodCode() != NadconMethodCode) {
        for (const CoordOpParmVal *entry : m_operation->parameterValues) {
            if (entry == nullptr)
                continue;
            // A number without its unit cannot be brought to base units: a rate per year taken
            // as one per second, or an epoch in years as seconds, gives a result far off.
            const std::string refusal = ParameterUnitRefusal(*entry, method);
            if (!refusal.empty()) {
                SetError(m_operation->name + "\n\n" + refusal +
                         ": the transformation cannot be computed until the value is given its "
                         "unit.");
                return;
            }
            // A bin width of 0 would put every bin onto the origin and report it as computed.
            const std::string range = ParameterRangeRefusal(*entry, method);
            if (!range.empty()) {
                SetError(m_operation->name + "\n\n" + range +
                         ": the transformation cannot be computed with it.");
                return;
            }
            double value = entry->uom ? entry->uom->ConvertToBase(entry->value) : entry->value;
            // The reverse of most methods is the same formula with the translations, rotations,
            // scale differences, offsets and coefficients negated; the reference data flags those.
            if (m_reverse && m_negateReversibleParameters && entry->signReversal)
                value = -value;
            m_parameters[static_cast<PC>(entry->parameterCode)] = value;
        }
    }
    ReadParameters();
}

void CoordinateTransformation::ValidateCRS(CoordRefSys *crs, const std::string &context)
{
    if (crs == nullptr) {
        SetError(context + "CRS undefined");
        return;
    }
    // Records in a unit of another kind or out of their range (an ellipsoid in years, a meridian
    // of 400 grads, an easting in degrees) would be computed as if they were sound.
    if (const std::string refusal = CRSRecordsRefusal(*crs); !refusal.empty()) {
        SetError(context + "CRS\n\n" + refusal);
        return;
    }
    if (crs->kind == crsCompound) {
        ValidateCRS(crs->horizontalCRS, context + ", Horizontal ");
        ValidateCRS(crs->verticalCRS, context + ", Vertical ");
        return;
    }
    if (crs->kind == crsProjected)
        return;
    Datum *datum = crs->datum;
    if (datum == nullptr) {
        SetError(context + "Datum undefined");
        return;
    }
    if (datum->type == dtGeodetic || datum->type == dtEnsemble ||
        datum->type == dtDynamicGeodetic) {
        if (datum->ellipsoid == nullptr)
            SetError(context + "Ellipsoid undefined");
        else if (!datum->ellipsoid->ComputeConstants())
            SetError(context + "Ellipsoid - cannot compute constants");
    }
}

void CoordinateTransformation::SetCoordinateEpoch(double decimalYear)
{
    m_coordinateEpoch = decimalYear * SecondsPerYear;
}

bool CoordinateTransformation::TryTransform(double &lat, double &lon, double &h, double &X,
                                            double &Y, double &Z)
{
    // The reason of the previous point's failure is not this point's. A setup error stays.
    if (!m_error)
        m_errorText.clear();
    // A point that is no place has no transform: the coordinates of the source CRS must be
    // finite (geocentric X, Y, Z, else the first two values).
    const bool geocentricIn = m_sourceCRS != nullptr && m_sourceCRS->IsGeocentric();
    if (geocentricIn ? !(std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z))
                     : !(std::isfinite(lat) && std::isfinite(lon)))
        return false;
    const double before[6] = {lat, lon, h, X, Y, Z};
    double v[6] = {lat, lon, h, X, Y, Z};
    try {
        if (!Transform(v[0], v[1], v[2], v[3], v[4], v[5]))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    // A division by zero raises nothing: a value the method made not finite is a failure, and
    // the point stays as it was. (All six tested without branches: the common case is none.)
    bool madeNotFinite = false;
    for (int i = 0; i < 6; ++i)
        madeNotFinite |= !std::isfinite(v[i]) & std::isfinite(before[i]);
    if (madeNotFinite)
        return false;
    if (GivesGeographic(m_targetCRS)) {
        // A longitude is given back within -180..180 degrees (a rotation or an offset across the
        // antimeridian computes one beyond); a latitude beyond a pole is no place.
        if (!LatitudeInRange(v[0])) {
            SetPointError("the result lies beyond a pole: " + AngleOutOfRangeReason(v[0], 0));
            return false;
        }
        v[1] = ReduceLongitude(v[1]);
    }
    lat = v[0], lon = v[1], h = v[2], X = v[3], Y = v[4], Z = v[5];
    return true;
}

void CoordinateTransformation::SetError(const std::string &text)
{
    m_error = true;
    m_errorText = text;
}

void CoordinateTransformation::SetPointError(const std::string &text)
{
    if (!m_error)
        m_errorText = text;
}

double CoordinateTransformation::Parameter(PC code) { return m_parameters[code]; }

std::string CoordinateTransformation::ParameterFileName(std::size_t index) const
{
    if (m_operation == nullptr || index >= m_operation->parameterValues.size() ||
        m_operation->parameterValues[index] == nullptr)
        return std::string();
    return m_operation->parameterValues[index]->fileName;
}

void CoordinateTransformation::ReadPrimeMeridians()
{
    const std::string name = m_operation != nullptr ? m_operation->name : std::string();
    const auto read = [&](const Datum *datum, double &meridian, const char *side) {
        if (datum != nullptr && !DatumPrimeMeridian(datum, &meridian))
            SetError(name + ": " + side + " datum " + datum->name + " has no prime meridian with a unit");
    };
    read(m_sourceDatum, m_sourceMeridian, "Input");
    read(m_targetDatum, m_targetMeridian, "Output");
}

int CoordinateTransformation::MethodCode() const
{
    return (m_operation && m_operation->method) ? m_operation->method->code : 0;
}

} // namespace Domain::EPSG
