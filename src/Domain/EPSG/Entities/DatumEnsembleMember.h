// One row of epsg_datumensemblemember: a datum that is a member of a datum ensemble. Its code is
// the member datum code, not the ensemble code, so a membership row is found by its member.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class DatumEnsembleMember : public Entity {
public:
    DatumEnsembleMember();
    ~DatumEnsembleMember() override;
    int GetCode() const override { return datumCode; }
    void SetCode(int value) override { datumCode = value; }
    std::string GetName() const override { return std::string(); }
    void SetName(const std::string &) override {}
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    int ensembleCode = 0; // datum_ensemble_code
    int datumCode = 0;    // datum_code (the member)
    int sequence = 0;     // datum_sequence
};

} // namespace Domain::EPSG
