// The built-in tables behind CRS identification: 606 geographic CRSs of the EPSG dataset with
// their datums, ellipsoids, prime meridians and coordinate systems, the prime meridians they use,
// 189 alternative names, and the characters that identification ignores in names. The rows are
// generated (tools/generate_crs_tables.py) and constant.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Domain::EPSG {

// One known geographic CRS with its datum and ellipsoid; also the result of identification
// (code 0 and empty texts when nothing matched).
struct CRS_Summary {
    std::int32_t coord_ref_sys_code = 0;
    std::string coord_ref_sys_name;
    std::int32_t datum_code = 0;
    std::string datum_name;
    std::string realization_epoch;       // empty in every built-in row
    std::string publication_date;        // "yyyy", "yyyy-mm", "yyyy-mm-dd", free text or ""
    double frame_reference_epoch = 0.0;  // decimal year of a dynamic datum, else 0
    std::int32_t ellipsoid_code = 0;
    std::string ellipsoid_name;
    double semi_major_axis = 0.0;        // in the ellipsoid's unit: feet for 7007, 7034, 7042, 7055
    double inv_flattening = 0.0;         // 0 for a sphere
    std::int32_t prime_meridian_code = 0; // of the datum: 8901 Greenwich, 8903 Paris, ...
    std::int32_t coord_sys_code = 0;      // 6422 lat-lon degrees, 6424 lon-lat, 6403 grads
    std::int32_t ellipsoid_uom_code = 0;  // unit of the axes: 9001, or 9005, 9031, 9080, 9002
};

// One prime meridian of the CRS rows' datums.
struct PrimeMeridianSummary {
    std::int32_t prime_meridian_code = 0;
    std::string prime_meridian_name;
    double greenwich_longitude = 0.0; // in its unit: 9102 degree, 9105 grad, 9110 sexagesimal DMS
    std::int32_t uom_code = 0;
};

// One alternative name of a CRS: the name as the CRS table writes it, and the other form.
struct CRS_Alias {
    std::string coord_ref_sys_name;
    std::string alias;
};

// Row 0 "ETRS89", row 1 "WGS 84", rows 2-10 their angle-format variants, then the others in
// ascending byte order of the name.
extern const std::span<const CRS_Summary> CRSSummaryTable;
extern const std::span<const CRS_Alias> CRSAliasTable;
// In ascending order of the code.
extern const std::span<const PrimeMeridianSummary> PrimeMeridianTable;
// " /\-_'": blank, slash, backslash, hyphen, underscore, apostrophe.
extern const std::string CRSNameStripCharacters;

} // namespace Domain::EPSG
