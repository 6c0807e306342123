// The projection factory: EPSG method code of the CRS's conversion -> projection class.
#include "Domain/EPSG/Projections/ProjectionFactory.h"

#include "Domain/EPSG/Projections/Albers_EA_Projection.h"
#include "Domain/EPSG/Projections/AmPoly_Projection.h"
#include "Domain/EPSG/Projections/CS_Projection.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Projections/Lambert_Az_EA_Projection.h"
#include "Domain/EPSG/Projections/Lambert_Projection.h"
#include "Domain/EPSG/Projections/Mercator_Projection.h"
#include "Domain/EPSG/Projections/NZMG_Projection.h"
#include "Domain/EPSG/Projections/OM_Projection.h"
#include "Domain/EPSG/Projections/OS_Projection.h"
#include "Domain/EPSG/Projections/PS_Projection.h"
#include "Domain/EPSG/Projections/TM_Projection.h"
#include "Domain/EPSG/Projections/TM_SO_Projection.h"

namespace Domain::EPSG {

namespace {

// The class for an EPSG projection method code; null for a method that is not supported. The
// codes are those of GetSupportedProjectionMethodCodes.
Projection *NewProjection(int methodCode, CoordRefSys *crs)
{
    switch (methodCode) {
    case 9801: // Lambert Conic Conformal (1SP)
    case 9802: // Lambert Conic Conformal (2SP)
        return new Lambert_Projection(crs);
    case 9804: // Mercator (variant A)
    case 9805: // Mercator (variant B)
        return new Mercator_Projection(crs);
    case 9806: // Cassini-Soldner
        return new CS_Projection(crs);
    case 9807: // Transverse Mercator
        return new TM_Projection(crs);
    case 9808: // Transverse Mercator (South Orientated)
        return new TM_SO_Projection(crs);
    case 9809: // Oblique Stereographic
        return new OS_Projection(crs);
    case 9810: // Polar Stereographic (variant A)
    case 9829: // Polar Stereographic (variant B)
    case 9830: // Polar Stereographic (variant C)
        return new PS_Projection(crs);
    case 9811: // New Zealand Map Grid
        return new NZMG_Projection(crs);
    case 9812: // Hotine Oblique Mercator (variant A)
    case 9815: // Hotine Oblique Mercator (variant B)
        return new OM_Projection(crs);
    case 9818: // American Polyconic
        return new AmPoly_Projection(crs);
    case 9820: // Lambert Azimuthal Equal Area
        return new Lambert_Az_EA_Projection(crs);
    case 9822: // Albers Equal Area
        return new Albers_EA_Projection(crs);
    default:
        return nullptr;
    }
}

} // namespace

Projection *CreateProjection(CoordRefSys *crs, std::string &error)
{
    if (crs == nullptr) {
        error = "Invalid CRS";
        return nullptr;
    }
    if (!crs->IsProjected()) {
        error = "CRS " + crs->GetCodeAndName(" ") + " is not a projected CRS";
        return nullptr;
    }
    if (crs->projection == nullptr) {
        error = "CRS " + crs->GetCodeAndName(" ") + " does not have a projection operation";
        return nullptr;
    }
    CoordOpMethod *method = crs->projection->method;
    if (method == nullptr) {
        error = "Unable to find projection method for CRS " + crs->GetCodeAndName(" ");
        return nullptr;
    }
    Projection *projection = NewProjection(method->GetCode(), crs);
    if (projection == nullptr) {
        error = method->GetName() + "\n\nMethod not supported - please contact ZELQ";
        return nullptr;
    }
    if (!projection->HasError())
        projection->SetUp();
    if (projection->HasError()) {
        error = projection->GetErrorText();
        delete projection;
        return nullptr;
    }
    return projection;
}

} // namespace Domain::EPSG
