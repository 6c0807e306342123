// Which station a record is. A station file names a station by its code, but a code is given
// again once its station is deleted (the smallest free code from 34000 on), so another copy of
// the program may delete a station and give its code to a station it imports. A window that shows
// a station, or a list that keeps the stations picked in it, judges by what the record holds
// whether the station now under the code is the one it showed.
#pragma once

#include <string>

#include "Domain/Stations/KelvarinStation.h"

namespace Domain {

// Whether `now` is the station that `was` was, perhaps changed since: the same code, and the same
// name or the same place (a station renamed keeps its place, one moved keeps its name). Stations
// without a position are told apart by name alone. Asked of each version seen against the one
// seen before it, so that a station is followed through any number of changes. A record with
// another name at another place under the code may be that station changed in both, or another
// station given its code: this says only that it is not known to be the same.
bool IsSameStation(const KelvarinStation &was, const KelvarinStation &now);

// Where the station lies, in words: its latitude and longitude in degrees, minutes and seconds
// ("51°30'00.000\"N 0°07'39.000\"W") when it has a geographic CRS, else its easting and northing
// ("E 447123.456 N 5712345.678") when it has a grid CRS, else "no position".
std::string StationPlaceText(const KelvarinStation &record);

// The station named for a message: "station 34008 \"S002\" at 51°30'00.000\"N 0°07'39.000\"W"
// (without a name, "station 34008 at ...").
std::string StationDescription(const KelvarinStation &record);

} // namespace Domain
