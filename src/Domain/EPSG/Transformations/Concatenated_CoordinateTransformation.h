// A concatenated coordinate operation: a chain of single operations (for example a grid shift
// followed by a Helmert transformation), each built through the transformation factory and
// applied in turn to the same point.
//
// Direction of the steps: the EPSG dataset stores every step in the direction in which it was
// defined, and a step whose CRSs run against the chain is to be applied in reverse (EPSG Guidance
// Note 7-1); WalkOperationChain (OperationChain.h) decides it. A chain whose steps do not lead
// from the operation's source CRS to its target CRS, or that has no steps, is refused when it is
// set up, with the step and the CRSs that do not meet. A reverse run applies the reversed steps
// in reversed order.
#pragma once

#include <string>
#include <vector>

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class Concatenated_CoordinateTransformation : public CoordinateTransformation {
public:
    // `dataFolder`: the databases folder given to the factory; the steps' own factory calls form
    // the grid folders below it.
    Concatenated_CoordinateTransformation(CoordOp *operation, bool reverse,
                                          const std::string &dataFolder);
    ~Concatenated_CoordinateTransformation() override;
    // Nothing to read: every step set itself up when it was created.
    void ReadParameters() override {}
    // Every step in turn through its TryTransform; stops at the first step that fails (the values
    // keep what the earlier steps wrote). Where the chain passes between the geographic and the
    // geocentric CRS of one datum without a step, the point is converted to the coordinates the
    // next step (or the target CRS) reads.
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;
    // Stored here and handed to every step, so that a time-dependent step works at the epoch of
    // the points rather than at epoch 0.
    void SetCoordinateEpoch(double decimalYear) override;
    bool UsesCoordinateEpoch() const override;

    int GetStepCount() const { return static_cast<int>(m_steps.size()); }
    CoordinateTransformation *GetStep(int index) const { return m_steps[index]; }

private:
    std::vector<CoordinateTransformation *> m_steps; // owned, in the operation's step order
};

} // namespace Domain::EPSG
