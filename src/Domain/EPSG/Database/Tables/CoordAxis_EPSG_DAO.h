// Data access to table epsg_coordinateaxis.
//
// Coordinate axes. Besides the code cache the object keeps, for each axis order 1 to 3, a map
// from coordinate-system code to the axis of that order: coordinate systems find their axes by
// their own code and the order, not by axis codes.
#pragma once

#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

#include <array>
#include <map>

namespace Domain::EPSG {

class CoordAxisName_EPSG_DAO;
class UOM_EPSG_DAO;

class CoordAxis_EPSG_DAO : public EPSG_Entity_DAO<CoordAxis> {
public:
    CoordAxis_EPSG_DAO(DB::SQLite *connection, int dataModel,
                       CoordAxisName_EPSG_DAO *coordAxisNameDAO, UOM_EPSG_DAO *uomDAO);
    ~CoordAxis_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // The axis of an order (1 to 3) of a coordinate system: from the axis-order cache, else the
    // row with the lowest axis code. Null for another order or when there is no such axis.
    CoordAxis *GetAxisOfCoordSys(int coordSysCode, int order);
    // Deletes every axis row of the coordinate system; its axes leave the axis-order and code
    // caches (kept alive for the pointers others hold). A refused delete raises SQLiteException
    // and changes no cache.
    void DeleteAxesOfCoordSys(int coordSysCode);
    // A deleted axis also leaves the axis-order cache.
    bool DeleteByCode(int code) override;

    // Code and "abbreviation - axis name(orientation) - unit name" of each axis.
    std::string GetSummarySQL(const std::string &whereText) const override;

    void ResolveReferences(CoordAxis *entity) override;
    bool Update(CoordAxis *entity) override;
    bool Insert(CoordAxis *entity) override;

protected:
    void OnCached(CoordAxis *entity) override;
    void OnUncached(CoordAxis *entity) noexcept override;
    void OnCacheCleared() noexcept override;

    CoordAxisName_EPSG_DAO *m_coordAxisNameDAO; // not owned
    UOM_EPSG_DAO *m_uomDAO;                     // not owned
    // Index order - 1: coordinate-system code -> axis (not owned): only axes the code cache
    // holds, each entered by OnCached and taken out by OnUncached.
    std::array<std::map<int, CoordAxis *>, 3> m_axesByOrder;
};

} // namespace Domain::EPSG
