// Makes user-defined entities from plain values and stores them at once in a database.
//
// Used for the records that a geodetic parameter file needs and the reference data lacks: a
// unit for a non-metric length, a Cartesian coordinate system for its grid and that system's
// axes. A code of 0 asks for the next user code of the table (33000 for axes, 41000 for
// coordinate systems, 45000 for units when the table has no user record yet); an existing code
// is rewritten in place. Each result is the stored entity, which belongs to its data-access
// object's cache, or null when it could not be stored.
#pragma once

#include <string>

#include "Domain/EPSG/Entities/EntityRecords.h"

namespace Domain::EPSG {

class CoordAxis;
class CoordSys;
class EPSG_DB;
class UOM;

class EPSG_EntityFactory {
public:
    explicit EPSG_EntityFactory(EPSG_DB *db);

    // Unit 9122 (degree, supplier to define representation) is stored as 9102 (degree): for
    // axes the representation is always plain decimal degrees.
    CoordAxis *MakeCoordAxis(int code, int coordSysCode, int axisNameCode,
                             const std::string &orientation, const std::string &abbreviation,
                             int uomCode, int order);
    // No axes are made here; the caller makes them with the stored system's code.
    CoordSys *MakeCoordSys(int code, const std::string &name, int coordSysType, int dimension,
                           EntityMetaData metadata);
    UOM *MakeUOM(int code, const std::string &name, int uomType, int targetUOMCode,
                 double factorB, double factorC, EntityMetaData metadata);

private:
    EPSG_DB *m_db; // not owned
};

} // namespace Domain::EPSG
