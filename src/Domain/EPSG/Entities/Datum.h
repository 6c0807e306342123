// One datum (table epsg_datum): geodetic, vertical, engineering, ensemble or dynamic geodetic,
// with its ellipsoid, prime meridian, area of use and epochs.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class Area;
class Ellipsoid;
class Extent;
class PrimeMeridian;
class Scope;

class Datum : public Entity {
public:
    Datum();
    ~Datum() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    void CheckCompleteness() override;

    bool IsGeodetic() const; // type 0 only (a dynamic geodetic datum answers false)
    bool IsEnsemble() const; // type 3
    // The epoch as one text: a dynamic geodetic datum gives its frame reference epoch as a
    // number; others their publication date, else their realization epoch. With `complete`,
    // "yyyy" becomes "yyyy-01-01" and "yyyy-mm" becomes "yyyy-mm-01".
    std::string GetEpochText(bool complete) const;
    // Dynamic geodetic: the frame reference epoch becomes the number read from the text (0 when
    // it is none); others: the publication date becomes the text.
    void SetEpochText(const std::string &text);
    // Dynamic geodetic: the frame reference epoch; others: the publication date as number text.
    void SetFrameReferenceEpoch(double epoch);

    int code = 0;                   // datum_code
    std::string name;               // datum_name
    int type = dtGeodetic;          // datum_type as DatumType; -1 for an unknown text
    std::string originDescription;  // origin_description
    std::string realizationEpoch;   // realization_epoch
    int ellipsoidCode = 0;          // ellipsoid_code
    int primeMeridianCode = 0;      // prime_meridian_code
    int areaOfUseCode = 0;          // area_of_use_code (databases without usages)
    std::string scopeText;          // datum_scope
    int conventionalRSCode = 0;     // conventional_rs_code
    std::string publicationDate;    // publication_date
    double frameReferenceEpoch = 0; // frame_reference_epoch (decimal year)
    int realizationMethodCode = 0;  // realization_method_code
    double anchorEpoch = 0;         // anchor_epoch (decimal year)

    // Resolved references (not owned). Ellipsoid and prime meridian are required for a geodetic
    // datum.
    Ellipsoid *ellipsoid = nullptr;
    PrimeMeridian *primeMeridian = nullptr;
    Area *areaOfUse = nullptr; // databases without usages
    Extent *extent = nullptr;  // from the usage (databases with usages)
    Scope *scope = nullptr;    // from the usage (databases with usages)
};

} // namespace Domain::EPSG
