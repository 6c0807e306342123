// Turns a geodetic definition (datum records and a projection record) into records of a user
// database: the unit of a non-metric grid, the Greenwich meridian, ellipsoids, datums, the
// projected coordinate system, the projection conversion, geographic 2D CRSs, the projected CRS
// and the transformations to WGS 84 with their parameter values.
//
// Before it writes, the mapper brings the database's reference rows up to date and looks every
// datum up among the built-in known CRSs: a datum that is a known EPSG CRS is stored under the
// EPSG codes of its ellipsoid, datum and CRS. When a source of known CRSs is set (the reference
// database) and holds the code, the CRS with everything it refers to is copied from there, as the
// source holds it. Otherwise such records already in the database are used as they stand, and
// missing ones are made from the built-in row, with its prime meridian, coordinate system and the
// unit of its ellipsoid's axes.
//
// The definition list: entry 0 stands for WGS 84 and is never mapped; entries 1 to n-1 are the
// datums. The `direction` field of an entry is its reference index: 0 = transformation from this
// datum to WGS 84; its own index = none; another index k = from entry k to this entry. Its
// `shift_kind` chooses the method and values (0 position vector, 1 coordinate frame, 2 and 3
// polynomial, 4 and 5 NADCON, 5 with source and target exchanged).
//
// One mapping is one transaction, the refresh of the reference rows included: any failed save
// or exception rolls all of it back, and the mapping returns false with the reason in
// GetLastError(). The observers hear of the records once, at the commit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Identification/CRSTables.h"
#include "Domain/GeoFiles/GeodeticRecords.h"

namespace Domain::EPSG {
class CoordOpParmVal;
class EPSG_DB;
class EPSG_EntityFactory;
class Datum;
class Ellipsoid;
} // namespace Domain::EPSG

namespace Domain {

// Where the mapper takes known EPSG CRSs from before it makes them from the built-in table.
class KnownCRSSource {
public:
    virtual ~KnownCRSSource() = default;
    virtual bool Holds(int crsCode) = 0;
    // Copies the CRS and everything it refers to into the target; the code of the copy, 0 when
    // the copy failed, with the reason in `error`. Runs inside the mapper's transaction on the
    // target.
    virtual int CopyInto(EPSG::EPSG_DB *target, int crsCode, std::string &error) = 0;
};

class UkooaToEPSGMapper {
public:
    explicit UkooaToEPSGMapper(EPSG::EPSG_DB *database);
    ~UkooaToEPSGMapper();
    UkooaToEPSGMapper(const UkooaToEPSGMapper &) = delete;
    UkooaToEPSGMapper &operator=(const UkooaToEPSGMapper &) = delete;

    // The names the user confirmed; an empty text asks for the default name.
    void SetNames(const std::string &geographicCRSName, const std::string &projectedCRSName,
                  const std::string &transformationName, const std::string &ellipsoidName);

    // Null (the default): every known CRS is made from the built-in table. Not owned.
    void SetKnownCRSSource(KnownCRSSource *source) { m_knownSource = source; }

    // One datum and its projection, as a *.geo file gives them. A file direction other than 0
    // gives the transformation from WGS 84 to the datum. False, with nothing written, when both
    // names are empty.
    bool MapGeoDefinition(const datum_struct &datum, const projection_struct &projection,
                          bool also3D);
    // The whole mapping of a definition list; also3D adds the WGS 84 geographic 3D CRS and its
    // conversion to WGS 84 2D.
    bool Map(const std::vector<datum_struct> &definitions, const projection_struct &projection,
             bool also3D);
    // Candidate i = the known CRS of entry i (code 0 when none); entry 0 stays empty.
    void FindCandidateCRSs(const std::vector<datum_struct> &definitions);

    const std::string &GetLastError() const { return m_lastError; }

    // Results of the last mapping.
    int GetProjectedCRSCode() const { return m_projectedCRSCode; }
    int GetWGS84CRSCode2D() const { return m_wgs84CRSCode2D; }
    int GetWGS84CRSCode3D() const { return m_wgs84CRSCode3D; }
    int GetLinearUnitCode() const { return m_linearUnitCode; }
    int GetProjectionCode() const { return m_projectionCode; }
    int GetCoordSysCode() const { return m_coordSysCode; }
    int GetPrimeMeridianCode() const { return m_primeMeridianCode; }
    // One code per entry (0 where none), then the appended WGS 84 2D, projected and WGS 84 3D.
    const std::vector<int> &GetCRSCodes() const { return m_crsCodes; }
    const std::vector<int> &GetTransformationCodes() const { return m_transformationCodes; }
    const std::vector<EPSG::CRS_Summary> &GetCandidates() const { return m_candidates; }
    const std::string &GetGeographicCRSName() const { return m_geographicCRSName; }

    // Method of a projection record (0: none); method of a transformation kind (0: none).
    static int GetProjectionMethodCode(const projection_struct &projection);
    static int GetTransformationMethodCode(int kind);

private:
    bool Check(const std::vector<datum_struct> &definitions, const projection_struct &projection);
    void MapSteps(std::vector<datum_struct> &definitions, const projection_struct &projection,
                  bool also3D);

    void CopyKnownCRSs(const std::vector<datum_struct> &definitions);
    int EnsurePrimeMeridian(int code);
    void MapUnitOfMeasure(const projection_struct &projection);
    void MapPrimeMeridian();
    void MapEllipsoids(const std::vector<datum_struct> &definitions);
    void MapDatums(const std::vector<datum_struct> &definitions);
    void MapCoordinateSystem(const std::vector<datum_struct> &definitions);
    void MapProjection(const projection_struct &projection);
    void MapCRSs(std::vector<datum_struct> &definitions, const projection_struct &projection,
                 bool also3D);
    void MapTransformations(const std::vector<datum_struct> &definitions);

    double BaseMeridianLongitude();
    void MakeProjectionValues(const projection_struct &projection, int operationCode,
                              int methodCode);
    void MakeTransformationValues(const datum_struct &entry, int operationCode, int methodCode);
    // New parameter values of one operation, held until the store takes them.
    using ParameterValues = std::vector<std::unique_ptr<EPSG::CoordOpParmVal>>;
    void MakeSevenParameterValues(const datum_struct &entry, ParameterValues &values);
    void MakePolynomialValues(bool negate, ParameterValues &values);
    void MakeNadconValues(ParameterValues &values);
    static void AddParameterValue(ParameterValues &values, int parameterCode, double value,
                                  int uomCode);
    static void AddParameterFile(ParameterValues &values, int parameterCode,
                                 const std::string &fileName);
    // Hands the values to the store, which saves them as the operation's; a refusal fails the
    // mapping.
    void SaveValues(int operationCode, int methodCode, ParameterValues values);
    int SaveTransformation(const std::string &name, int type, int sourceCRSCode,
                           int targetCRSCode, int methodCode, int differenceUnitCode);
    // Ends the mapping with the reason, followed by the cause when one is given, else by the
    // database's reason for its last failure.
    [[noreturn]] void Fail(const std::string &reason, const std::string &cause = std::string());

    int m_projectedCRSCode = 0;
    int m_wgs84CRSCode2D = 0;
    int m_wgs84CRSCode3D = 0;
    int m_linearUnitCode = 0;
    EPSG::EPSG_DB *m_database;               // not owned
    EPSG::EPSG_EntityFactory *m_factory;     // owned
    std::vector<EPSG::Ellipsoid *> m_ellipsoids; // not owned (the caches'), null where none
    std::vector<EPSG::Datum *> m_datums;         // not owned, null where none
    std::vector<EPSG::CRS_Summary> m_candidates;
    std::vector<int> m_crsCodes;
    std::vector<int> m_transformationCodes;
    std::vector<int> m_copiedCRSCodes; // per entry: the code of the CRS copied from the source
    KnownCRSSource *m_knownSource = nullptr; // not owned
    bool m_metric = true;
    int m_primeMeridianCode = 0;
    int m_projectionCode = 0;
    // Greenwich longitude (radians) of the projected CRS's base meridian: the file's longitudes
    // count from Greenwich, a conversion's from its base's meridian.
    double m_baseMeridianLongitude = 0.0;
    int m_coordSysCode = 0;
    std::string m_geographicCRSName;
    std::string m_projectedCRSName;
    std::string m_transformationName;
    std::string m_ellipsoidName;
    std::string m_lastError;
};

} // namespace Domain
