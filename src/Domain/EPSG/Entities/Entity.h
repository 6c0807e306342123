// Base of the 17 entity classes of the EPSG model, one class per EPSG table.
//
// An entity carries the bookkeeping columns of its record, the fixed type number of its class and
// an optional observer that can reload it. References to other records are plain, non-owning
// pointers to the entities cached by the data-access object that loaded them, each kept beside the
// code it stands for; no entity owns another.
//
// Description rows: "depth,Class label,field label,value", e.g. "0,Area,code,1262". A referenced
// entity described nested adds its rows at depth + 1 between the rows of the describing entity.
#pragma once

#include <string>
#include <vector>

#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

class Entity;

// Reloads an entity from the reference database (implemented by the integrity checker).
class EntityObserver {
public:
    virtual ~EntityObserver() = default;
    virtual Entity *ReloadEntity(Entity *entity) = 0;
};

class Entity {
public:
    explicit Entity(int entityType);
    Entity(const Entity &) = default;
    Entity &operator=(const Entity &) = default;

    // Virtual operations, in this fixed order.
    virtual ~Entity();
    virtual int GetCode() const = 0;
    virtual void SetCode(int code) = 0;
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string &name) = 0;
    // Appends the rows of this entity, and of the entities it describes nested, to `rows`.
    virtual void AppendDescription(std::vector<std::string> &rows, int depth) const = 0;
    // Calls CollectChildErrors once per reference, in the class's fixed order. Base: nothing.
    virtual void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const;
    // Adds "<reference> is missing" for each required reference that is null. Base: nothing.
    virtual void CheckCompleteness();

    int GetEntityType() const { return m_entityType; }
    std::string GetEntityTypeName() const;
    std::string GetCodeText() const;
    std::string GetCodeAndName(const std::string &separator) const;

    void SetIntegrityStatus(int status) { metadata.integrityStatus = status; }
    int GetIntegrityStatus() const { return metadata.integrityStatus; }
    void AddIntegrityMessage(const std::string &message);
    std::vector<std::string> GetIntegrityMessages() const { return metadata.messages; }
    void ClearIntegrityMessages();
    bool HasIntegrityMessages() const { return !metadata.messages.empty(); }

    // Appends one record for this entity at `depth`, then the records of everything it
    // references (depth-first, pre-order). A reference that leads back to an entity already on
    // the current path is not followed, so bad data with a reference cycle cannot loop.
    void CollectIntegrityErrors(std::vector<IntegrityError> &errors, int depth) const;
    // For CollectReferencedErrors: the child's records at depth + 1; a null child adds nothing.
    void CollectChildErrors(const Entity *child, std::vector<IntegrityError> &errors,
                            int depth) const;

    void SetObserver(EntityObserver *observer) { m_observer = observer; }
    EntityObserver *GetObserver() const { return m_observer; }
    // Asks the observer to reload this entity and returns its answer; without an observer
    // returns this entity unchanged.
    Entity *RequestReload();

    // Bookkeeping columns, read and written directly by row mappers, windows and services.
    EntityMetaData metadata;

protected:
    // Row "depth<label>fieldLabel value" where label is the class's ",Label," and fieldLabel ends
    // with a comma.
    static std::string DescriptionRow(int depth, const char *classLabel, const char *fieldLabel,
                                      const std::string &value);
    // Describes a referenced entity nested at depth + 1, when it is set and not already being
    // described further up the current path.
    void AppendChildDescription(const Entity *child, std::vector<std::string> &rows,
                                int depth) const;
    // Numbers in description rows: shortest form, at most 15 significant digits, ".".
    static std::string FormatNumber(double value);

private:
    int m_entityType;
    EntityObserver *m_observer = nullptr;
};

} // namespace Domain::EPSG
