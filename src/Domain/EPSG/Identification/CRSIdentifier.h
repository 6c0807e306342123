// Recognises a geographic CRS of the EPSG dataset from the name a geodetic definition gives its
// datum and the figures of its ellipsoid, among the built-in tables of CRSTables.h. Never
// touches a database.
//
// Names are compared with the strip characters removed and case kept. A name that is a known
// alias is first replaced by the CRS name it stands for. The first table row whose name, semi-
// major axis (within 0.01) and inverse flattening (within 0.000001, or 0.00001 when loose)
// match is the result; "NZMG" and "NewZealand" match the rows "NZGD2000" and "NZGD49".
#pragma once

#include <map>
#include <string>

#include "Domain/EPSG/Identification/CRSTables.h"

namespace Domain::EPSG {

class CRSIdentifier {
public:
    CRSIdentifier();

    // A copy of the first matching row, or the empty summary (code 0).
    CRS_Summary Identify(const std::string &name, double semi_major_axis, double inv_flattening,
                         bool loose) const;

    static std::string StripName(const std::string &name);

private:
    std::map<std::string, std::string> aliases; // stripped alias -> stripped CRS name
};

} // namespace Domain::EPSG
