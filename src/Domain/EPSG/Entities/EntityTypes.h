// Entity type numbers, the name tables of the EPSG enumerations and the revision-date texts.
//
// The EPSG tables store their enumerations (operation type, coordinate system type, CRS kind,
// datum type, unit-of-measure type) as texts; the entities hold them as the position of the text
// in a fixed table. The entity type number identifies one of the 17 entity classes and thereby
// one EPSG table; it also indexes the data-access objects of an open database and travels with
// every change notification, so its order never changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Utils/DateTime.h"

namespace Domain::EPSG {

// Entity type numbers, one per entity class (and EPSG table).
enum EntityType : int {
    etArea = 0,
    etCoordAxis = 1,
    etCoordAxisName = 2,
    etCoordOp = 3,
    etCoordOpMethod = 4,
    etCoordOpParm = 5,
    etCoordOpParmVal = 6,
    etCoordRefSys = 7,
    etCoordSys = 8,
    etDatum = 9,
    etDatumEnsembleMember = 10,
    etEllipsoid = 11,
    etExtent = 12,
    etPrimeMeridian = 13,
    etScope = 14,
    etUOM = 15,
    etUsage = 16,
};
inline constexpr int EntityTypeCount = 17;

// Operation types of a coordinate operation (column coord_op_type).
enum OperationType : int {
    otConversion = 0,
    otTransformation = 1,
    otConcatenated = 2,
};

// Coordinate-system types (column coord_sys_type).
enum CSType : int {
    csCartesian = 0,
    csObliqueCartesian = 1,
    csProjected = 2,
    csEllipsoidal = 3,
    csSpherical = 4,
    csGravityRelated = 5,
    csPolar = 6,
    csCylindrical = 7,
    csMultiLinear = 8,
    csVertical = 9,
    csOrdinal = 10,
    csAffine = 11,
};

// Kinds of coordinate reference system (column coord_ref_sys_kind).
enum CRSKind : int {
    crsCompound = 0,
    crsEngineering = 1,
    crsGeocentric = 2,
    crsGeographic2D = 3,
    crsGeographic3D = 4,
    crsImage = 5,
    crsProjected = 6,
    crsVertical = 7,
    crsDerived = 8,
};

// Datum types (column datum_type).
enum DatumType : int {
    dtGeodetic = 0,
    dtVertical = 1,
    dtEngineering = 2,
    dtEnsemble = 3,
    dtDynamicGeodetic = 4,
};

// Unit-of-measure types (column unit_of_meas_type).
enum UOMType : int {
    utLength = 0,
    utAngle = 1,
    utScale = 2,
    utTime = 3,
    utOther = 4,
};

// The tables themselves: the position of a text is the number of its member.
extern const std::string_view EntityTypeNames[];      // display names, EntityTypeCount entries
extern const std::string_view EntityShortNames[];     // short names (section names, ...)
extern const std::string_view OperationTypeNames[];
inline constexpr int OperationTypeCount = 3;
extern const std::string_view CSTypeNames[];
inline constexpr int CSTypeCount = 12;
extern const std::string_view CRSKindNames[];
inline constexpr int CRSKindCount = 9;
extern const std::string_view DatumTypeNames[];
inline constexpr int DatumTypeCount = 5;
extern const std::string_view UOMTypeNames[];
inline constexpr int UOMTypeCount = 5;

// Shared lookups over one table. A number outside 0..count-1 gives the empty text; a text that
// matches no member (compared without regard to ASCII letter case, nothing trimmed) gives -1.
std::string GetNameByIndex(int index, const std::string_view *table, int count);
int GetIndexByName(std::string_view name, const std::string_view *table, int count);
std::vector<std::string> GetNameList(const std::string_view *table, int count);

std::string GetEntityTypeName(int entityType);
std::string GetEntityShortName(int entityType);

std::string GetOperationTypeName(int index);
int GetOperationTypeIndex(std::string_view name);

std::string GetCSTypeName(int index);
int GetCSTypeIndex(std::string_view name);
std::vector<std::string> GetCSTypeNames();

std::string GetCRSKindName(int index);
int GetCRSKindIndex(std::string_view name);
std::vector<std::string> GetCRSKindNames();

std::string GetDatumTypeName(int index);
int GetDatumTypeIndex(std::string_view name);
std::vector<std::string> GetDatumTypeNames();

std::string GetUOMTypeName(int index);
int GetUOMTypeIndex(std::string_view name);
std::vector<std::string> GetUOMTypeNames();

// Revision dates are stored as "yyyy-mm-dd". ParseDateText reads "year-month-day" with month and
// day of one or two digits ("2019-5-7"), as the row mappers do; any other text by position:
// characters 1-4, 6-7 and 9-10 (counting from 1) as year, month and day, a part that is missing
// or not a whole number counting as 1. A combination that is no calendar day (2019-02-30, year 0, month 13, a negative part)
// throws std::invalid_argument naming the text; TryParseDateText reports it as false instead.
DateTime ParseDateText(std::string_view text);
bool TryParseDateText(std::string_view text, DateTime &out);
// "yyyy-mm-dd" with a four-digit zero-padded year; the time part is ignored. A value outside
// the years 1 to 9999 (or not a number) gives the empty text.
std::string FormatDateText(DateTime date);

// ASCII lower-casing, independent of the locale; bytes above 127 (UTF-8) are left alone.
std::string ToLowerAscii(std::string_view text);

} // namespace Domain::EPSG
