/*
 * Reads and writes the rows of epsg_datum through a Datum_DBMapper built on the same connection.
 * The constructor also keeps raw pointers to the ellipsoid, prime meridian, area, ensemble member,
 * extent and scope DAOs; the default destructor does not delete them.
 */
#include "Domain/EPSG/Datum_EPSG_DAO.h"

#include "Domain/EPSG/Datum_DBMapper.h"

namespace Domain::EPSG {

Datum_EPSG_DAO::Datum_EPSG_DAO(DB::SQLite *connection, int dataModel,
                               Ellipsoid_EPSG_DAO *ellipsoidDAO,
                               PrimeMeridian_EPSG_DAO *primeMeridianDAO, Area_EPSG_DAO *areaDAO,
                               DatumEnsembleMember_EPSG_DAO *datumEnsembleMemberDAO,
                               Extent_EPSG_DAO *extentDAO, Scope_EPSG_DAO *scopeDAO)
    : EPSG_Entity_DAO<Datum>(connection, "epsg_datum", "datum_code", "datum_name", "", true, 42000,
                             std::make_unique<Datum_DBMapper>(connection, dataModel)),
      m_ellipsoidDAO(ellipsoidDAO), m_primeMeridianDAO(primeMeridianDAO), m_areaDAO(areaDAO),
      m_datumEnsembleMemberDAO(datumEnsembleMemberDAO), m_extentDAO(extentDAO), m_scopeDAO(scopeDAO)
{
}

Datum_EPSG_DAO::~Datum_EPSG_DAO() = default;

// Datums are left exactly as the mapper read them.
void Datum_EPSG_DAO::ResolveReferences(Datum * /*entity*/) {}

bool Datum_EPSG_DAO::Update(Datum *entity)
{
    // A null entity gives false and is never passed to the mapper; Insert below follows the same
    // rule.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Datum_EPSG_DAO::Insert(Datum *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
