/*
 * Turns plain parameter values into axis, coordinate-system and unit entities. Each one is passed
 * at once to the matching data-access object of the EPSG_DB through SaveNew, and the factory
 * returns that call's result. The factory holds no state beyond the database pointer. An axis's
 * coordSysCode should be the code of a system the caller has already stored.
 */
#include "Domain/EPSG/Database/Epsg_entityfactory.h"

#include <memory>

#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

namespace Domain::EPSG {

EPSG_EntityFactory::EPSG_EntityFactory(EPSG_DB *db) : m_db(db) {}

CoordAxis *EPSG_EntityFactory::MakeCoordAxis(int code, int coordSysCode, int axisNameCode,
                                             const std::string &orientation,
                                             const std::string &abbreviation, int uomCode,
                                             int order)
{
    auto axis = std::make_unique<CoordAxis>();
    axis->code = code;
    axis->coordSysCode = coordSysCode;
    axis->axisNameCode = axisNameCode;
    axis->orientation = orientation;
    axis->abbreviation = abbreviation;
    // Example: uomCode 9122 is stored as 9102; any other code passes through unchanged.
    axis->uomCode = uomCode == uomDegreeSupplierDefined ? uomDegree : uomCode;
    axis->order = order;
    return m_db->CoordAxisDAO->SaveNew(std::move(axis));
}

CoordSys *EPSG_EntityFactory::MakeCoordSys(int code, const std::string &name, int coordSysType,
                                           int dimension, EntityMetaData metadata)
{
    auto coordSys = std::make_unique<CoordSys>();
    coordSys->code = code;
    coordSys->name = name;
    coordSys->type = coordSysType;
    coordSys->dimension = dimension;
    coordSys->metadata = std::move(metadata);
    return m_db->CoordSysDAO->SaveNew(std::move(coordSys));
}

UOM *EPSG_EntityFactory::MakeUOM(int code, const std::string &name, int uomType,
                                 int targetUOMCode, double factorB, double factorC,
                                 EntityMetaData metadata)
{
    // Metadata is not a constructor argument, so it is moved in after construction and before the
    // save.
    auto unit = std::make_unique<UOM>(code, name, uomType, targetUOMCode, factorB, factorC);
    unit->metadata = std::move(metadata);
    return m_db->UOMDAO->SaveNew(std::move(unit));
}

} // namespace Domain::EPSG
