// The reference database built once per test program from the EPSG dataset that Debian's
// proj-data installs, for the import and export tests; and a prompter that records every box of a
// run and answers from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/Stations/StationImport.h"

namespace StationTest {

// The shared database, or null (with the reason) when it cannot be built.
Domain::EPSG::EPSG_DB *ReferenceDb(std::string *why = nullptr);
Domain::EPSG::CoordRefSys *Crs(int code);
Domain::EPSG::CoordOp *Operation(int code);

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
