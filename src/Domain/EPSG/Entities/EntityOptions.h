// The input records of a new record of the user database: a new CRS, projection or
// transformation as the CRS Manager window collects it and the CRS management service saves it.
//
// All are values: each owns its texts, lists and maps; the database and entity pointers inside
// are never owned. The labels of the sources name their roles in the service's messages
// ("invalid database for " + label), so they are user-visible texts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

class EPSG_DB;
class CoordOp;
class CoordRefSys;

// Which record of which database plays a role.
struct EntitySource {
    int code = 0;               // 0 while no record has been chosen
    EPSG_DB *database = nullptr; // the database that holds the record; not owned
    std::string label;           // the role, for messages

    EntitySource() = default;
    explicit EntitySource(const std::string &label) : label(label) {}
    EntitySource(int code, EPSG_DB *database) : code(code), database(database) {}

    const std::string &GetLabel() const { return label; }
};

// One parameter value as typed: the text and the unit (code) in which it was typed.
struct ParmOptions {
    std::string value;
    int uomCode = 0; // 0 when the value has no unit

    ParmOptions() = default;
};

// Parameter code -> value as typed, ordered by code.
using ParmOptionsMap = std::map<int, ParmOptions>;

// A new projection (a coordinate operation of type "conversion").
struct ProjectionOptions {
    std::string name;
    EntitySource method{"projection method"};
    EntitySource extent{"projection extent"};
    std::string scope; // scope text of the usage saved with the record
    ParmOptionsMap parameterValues;
    EntityMetaData metadata;

    ProjectionOptions() = default;
};

// A new transformation or concatenated operation.
struct TransformationOptions {
    int operationType = otTransformation; // otConcatenated for an operation made of steps
    std::string name;
    EntitySource sourceCRS{"source CRS"};
    EntitySource targetCRS{"target CRS"};
    EntitySource method{"transformation method"};
    // The step operations of a concatenated operation in step order (empty labels); read only
    // when the operation type is otConcatenated.
    std::vector<EntitySource> steps;
    EntitySource extent{"transformation extent"};
    std::string scope;
    ParmOptionsMap parameterValues;
    EntityMetaData metadata;
    CoordOp *result = nullptr; // the saved operation (in the user database's cache); not owned

    TransformationOptions() = default;
};

// A new coordinate reference system. Which sources the service takes depends on the kind:
// compound: horizontal and vertical CRS; engineering: coordinate system and engineering datum;
// geographic 2D/3D: coordinate system and geodetic datum; projected: coordinate system, base CRS
// and the projection (a new one from projectionOptions when newProjection is set); vertical:
// coordinate system and vertical datum. Extent, scope and metadata are taken for every kind.
struct CRSOptions {
    int kind = crsProjected;
    std::string name;
    EntityMetaData metadata;
    EntitySource extent{"CRS extent"};
    std::string scope;
    EntitySource coordinateSystem{"CRS coordinate system"};
    EntitySource horizontalCRS{"CRS horizontal CRS"};
    EntitySource verticalCRS{"CRS vertical CRS"};
    EntitySource geodeticDatum{"CRS geodetic datum"};
    EntitySource baseCRS{"CRS base crs"};
    bool newProjection = false;
    EntitySource projection{"CRS projection"};
    ProjectionOptions projectionOptions;
    EntitySource verticalDatum{"CRS vertical datum"};
    EntitySource engineeringDatum{"CRS engineering datum"};
    CoordRefSys *result = nullptr; // the saved CRS; not owned

    CRSOptions() = default;
};

} // namespace Domain::EPSG
