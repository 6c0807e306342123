// What a computation gives back is shown only when every value is a finite number. The plane
// and the geodesic formulas take any finite input, but a sum or a product beyond the largest
// double (about 1.8e308) is infinite, and a difference of two infinities is no number at all;
// neither is a coordinate, a distance or an azimuth, and a window refuses it by the name of the
// box that would show it.
#pragma once

#include <string>
#include <vector>

namespace Domain {

// A value a computation gives, with the name its box goes by in messages ("Easting 2",
// "Distance"), in the unit the box shows it in.
struct ComputedValue {
    std::string name;
    double value = 0.0;
};

// "Easting 2: the result is not a finite number" for the first value that is infinite or no
// number; empty when every value is finite.
std::string NonFiniteResultReason(const std::vector<ComputedValue> &values);

} // namespace Domain
