// Data access to table epsg_datum.
//
// Datums.
#pragma once

#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class Ellipsoid_EPSG_DAO;
class PrimeMeridian_EPSG_DAO;
class Area_EPSG_DAO;
class DatumEnsembleMember_EPSG_DAO;
class Extent_EPSG_DAO;
class Scope_EPSG_DAO;

class Datum_EPSG_DAO : public EPSG_Entity_DAO<Datum> {
public:
    Datum_EPSG_DAO(DB::SQLite *connection, int dataModel, Ellipsoid_EPSG_DAO *ellipsoidDAO,
                   PrimeMeridian_EPSG_DAO *primeMeridianDAO, Area_EPSG_DAO *areaDAO,
                   DatumEnsembleMember_EPSG_DAO *datumEnsembleMemberDAO, Extent_EPSG_DAO *extentDAO,
                   Scope_EPSG_DAO *scopeDAO);
    ~Datum_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(Datum *entity) override;
    bool Update(Datum *entity) override;
    bool Insert(Datum *entity) override;
    // An ensemble's member rows go with it; a datum that is a member of an ensemble is not
    // deleted (false).
    bool DeleteDependents(int code) override;

protected:
    Ellipsoid_EPSG_DAO *m_ellipsoidDAO;                     // not owned
    PrimeMeridian_EPSG_DAO *m_primeMeridianDAO;             // not owned
    Area_EPSG_DAO *m_areaDAO;                               // not owned
    DatumEnsembleMember_EPSG_DAO *m_datumEnsembleMemberDAO; // not owned
    Extent_EPSG_DAO *m_extentDAO;                           // not owned
    Scope_EPSG_DAO *m_scopeDAO;                             // not owned
};

} // namespace Domain::EPSG
