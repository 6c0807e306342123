// Members of datum ensembles.
#include "Domain/EPSG/Entities/DatumEnsembleMember.h"

namespace Domain::EPSG {

namespace {
// Class label framed by commas, so each row reads "depth,Datum Ensemble Member,field,value".
constexpr const char *kLabel = ",Datum Ensemble Member,";
}

DatumEnsembleMember::DatumEnsembleMember() : Entity(etDatumEnsembleMember) {}

DatumEnsembleMember::~DatumEnsembleMember() = default;

// Emits three rows in fixed order: ensemble code, member datum code, then sequence. Nothing is
// described nested, because the entity holds only codes and no entity pointers.
void DatumEnsembleMember::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "datum ensemble code,", std::to_string(ensembleCode)));
    rows.push_back(DescriptionRow(depth, kLabel, "datum code,", std::to_string(datumCode)));
    rows.push_back(DescriptionRow(depth, kLabel, "datum sequence,", std::to_string(sequence)));
}

} // namespace Domain::EPSG
