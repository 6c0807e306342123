/*
 * Reports the first infinite or NaN value by its box name, scanning in order; an empty list
 * passes.
 */
#include "Domain/Computations/FiniteResults.h"

#include <cmath>

namespace Domain {

std::string NonFiniteResultReason(const std::vector<ComputedValue> &values)
{
    for (const ComputedValue &computed : values)
        if (!std::isfinite(computed.value))
            return computed.name + ": the result is not a finite number";
    return std::string();
}

} // namespace Domain
