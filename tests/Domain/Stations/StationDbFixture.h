// The reference database built once per test program from the EPSG dataset that Debian's
// proj-data installs, for the import and export tests; a prompter that records every box of a
// run and answers from a script; and stations whose every form is computed on that database.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/Stations/StationFields.h"
#include "Domain/Stations/StationImport.h"

namespace StationTest {

// The shared database, or null (with the reason) when it cannot be built.
Domain::EPSG::EPSG_DB *ReferenceDb(std::string *why = nullptr);
Domain::EPSG::CoordRefSys *Crs(int code);
Domain::EPSG::CoordOp *Operation(int code);
// The merge's lookup in the shared database.
Domain::StationLookup Lookup();
// A value in metres in the unit of `code`, and back.
double InUnit(double metres, int code);
double Metres(double value, int code);

// A station of the Californian office on NAD83 (4269) at `latDeg`, `lonDeg` and `heightMetres`,
// shown in degrees, with X, Y, Z in metres, its grid on NAD83 / California zone 3 (ftUS) (2227)
// in US survey feet and its elevation, 10 m, in metres: every form computed from latitude,
// longitude and height on the shared database.
KelvarinStation CaliforniaStation(const std::string &name, double latDeg, double lonDeg, double heightMetres);
// Computes the record's X, Y, Z and grid again from its latitude, longitude and height, each in
// its unit (as the station window's compute does).
void Recompute(KelvarinStation &s);
// The record's values of one unit list shown in another unit, as the window's list converts
// them: the same quantities.
enum class UnitList { Height, Geocentric, Grid, Elevation };
void ShowInUnit(KelvarinStation &s, UnitList list, int unit);
// The record moved on the ground, every form computed from its new place.
KelvarinStation MovedBy(KelvarinStation s, double northMetres, double eastMetres);
// Whether the record holds one position: its X, Y, Z and its easting and northing within 1 mm of
// those its latitude, longitude and height give on the shared database; else what differs.
testing::AssertionResult HoldsOnePosition(const KelvarinStation &s);

// Records every box; answers from `answers` in order, then `otherwise`.
struct ScriptedPrompter : Domain::StationImportPrompter {
    struct Box {
        char kind; // 'E', 'W', 'I'
        std::string text;
        int buttons;
    };
    int ErrorBox(const std::string &text, int buttons) override { return Take('E', text, buttons); }
    int WarningBox(const std::string &text, int buttons) override { return Take('W', text, buttons); }
    int InformationBox(const std::string &text, int buttons) override { return Take('I', text, buttons); }
    int Take(char kind, const std::string &text, int buttons)
    {
        boxes.push_back({kind, text, buttons});
        if (answers.empty())
            return otherwise;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<Box> boxes;
    std::deque<int> answers;
    int otherwise = IdOk;
};

} // namespace StationTest
