// One row of epsg_usage: ties an object of another table (by table name and code) to one extent
// and one scope, all by code. The table has no bookkeeping columns and the usage has no name.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class Usage : public Entity {
public:
    Usage();
    ~Usage() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return std::string(); }
    void SetName(const std::string &) override {}
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    int code = 0;                // usage_code
    std::string objectTableName; // object_table_name, e.g. "epsg_datum"
    int objectCode = 0;          // object_code
    int extentCode = 0;          // extent_code
    int scopeCode = 0;           // scope_code
};

} // namespace Domain::EPSG
