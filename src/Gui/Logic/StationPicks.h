// A station picked in a list, as the list remembers it. A list keeps its picks by station code
// when it is filled again after a change elsewhere, but a code is given again once its station
// is deleted: another copy of the program may delete the picked station and import one that
// takes its code. So the list keeps, beside each pick, what tells the station from another one
// (its code, name and place as they were when it was last shown) and keeps the pick only on a
// station that is the same one (Domain::IsSameStation: the same code, and the same name or the
// same place; stations without a position by name). The record is noted again each time the list
// is filled, so that a station is followed from one version to the next.
//
// Held small, not as a whole record: a list may remember every station of a large file.
#pragma once

#include <string>

#include "Domain/Stations/KelvarinStation.h"
#include "Domain/Stations/StationIdentity.h"

namespace Gui {

class PickedStation {
public:
    PickedStation() = default;
    explicit PickedStation(const KelvarinStation &record)
        : m_code(record.code), m_name(record.GetName()), m_geogCRS(record.geog_crs_code),
          m_latitude(record.latitude), m_longitude(record.longitude), m_gridCRS(record.grid_crs_code),
          m_easting(record.easting), m_northing(record.northing)
    {
    }

    int Code() const { return m_code; }

    // The record as far as it was noted: code, name, CRSs and coordinates; the rest cleared.
    KelvarinStation Record() const
    {
        KelvarinStation record;
        record.code = m_code;
        record.SetName(m_name);
        record.geog_crs_code = m_geogCRS;
        record.latitude = m_latitude;
        record.longitude = m_longitude;
        record.grid_crs_code = m_gridCRS;
        record.easting = m_easting;
        record.northing = m_northing;
        return record;
    }

    // Whether `now` is this station, perhaps renamed or moved since.
    bool IsStill(const KelvarinStation &now) const { return Domain::IsSameStation(Record(), now); }

    // The station for a message: "station 34008 \"S009\" at ...".
    std::string Description() const { return Domain::StationDescription(Record()); }

private:
    int m_code = 0;
    std::string m_name;
    int m_geogCRS = 0;
    double m_latitude = 0.0;  // radians
    double m_longitude = 0.0; // radians
    int m_gridCRS = 0;
    double m_easting = 0.0; // in the grid unit
    double m_northing = 0.0;
};

} // namespace Gui
