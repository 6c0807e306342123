// Plain records that travel between the entity model, the data-access layer, the services and the
// windows: the bookkeeping columns of every EPSG record, list rows, where-used rows and integrity
// report rows. All are values without virtual operations.
#pragma once

#include <string>
#include <vector>

#include "Utils/DateTime.h"

namespace Domain::EPSG {

// Integrity status of an entity, as the integrity checker sets it.
enum IntegrityStatus : int {
    isNoResult = 0,     // not checked yet (also after ClearIntegrityMessages)
    isEPSGAgrees = 1,   // an EPSG record that agrees with its reference record
    isUserComplete = 2, // a user record found complete
    isHasMessages = 3,  // a record with integrity messages
};

// The bookkeeping columns every EPSG record carries (remarks .. deprecated, in column order),
// plus the integrity status and messages, which are not columns.
struct EntityMetaData {
    std::string remarks;           // remarks
    std::string informationSource; // information_source
    std::string dataSource;        // data_source; "USER" for records made here
    DateTime revisionDate;         // revision_date, stored as "yyyy-mm-dd"; today when made
    std::string changeId;          // change_id
    bool deprecated = false;       // deprecated, stored as an integer
    int integrityStatus = isNoResult;
    std::vector<std::string> messages; // integrity messages in the order added

    EntityMetaData();
};

// One row of an entity list, picker or search result.
struct EntitySummary {
    int code = 0;
    std::string name;
    std::string description; // for CRSs their kind text
    bool deprecated = false;
    int position = 0;        // place in the list that shows it, from 0
    int integrityStatus = isNoResult;

    EntitySummary() = default;
};

// One row of a where-used list: the entity type number of a record that uses another, with that
// record's summary.
struct UsageSummary {
    int entityType = 0;
    EntitySummary summary;
};

// One entity of an integrity report.
struct IntegrityError {
    EntitySummary summary; // code and name of the entity; other fields keep their defaults
    std::vector<std::string> messages;
    int depth = 0; // reference steps below the entity at which the collection started

    IntegrityError() = default;
    IntegrityError(int code, const std::string &name, const std::vector<std::string> &messages,
                   int depth);
};

// Short label of a CRS kind for the kind column of entity lists ("projected" -> "proj",
// "geographic 2d" -> "2D", ...); any other description comes back unchanged.
std::string GetCRSKindAbbreviation(const EntitySummary &summary);

} // namespace Domain::EPSG
