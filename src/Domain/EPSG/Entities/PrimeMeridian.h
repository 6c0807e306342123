// One prime meridian (table epsg_primemeridian): its longitude from Greenwich in its own unit.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class UOM;

class PrimeMeridian : public Entity {
public:
    PrimeMeridian();
    ~PrimeMeridian() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    void CheckCompleteness() override;

    int code = 0;                    // prime_meridian_code
    std::string name;                // prime_meridian_name
    double greenwichLongitude = 0.0; // greenwich_longitude, in the meridian's unit
    int uomCode = 0;                 // uom_code

    UOM *uom = nullptr; // resolved from uomCode (not owned); required
};

} // namespace Domain::EPSG
