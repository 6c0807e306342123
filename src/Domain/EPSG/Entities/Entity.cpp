// Base of the entity classes: integrity messages, integrity records and description helpers.
#include "Domain/EPSG/Entities/Entity.h"

#include <algorithm>

#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

// Entities on the path from the entity at which a description or an error collection started
// down to the one being visited. The walks follow references without remembering what they
// visited (an entity reached along two paths is listed twice), but bad data can hold a cycle (a
// concatenated operation listed among its own steps, a CRS whose base CRS leads back to it); a
// reference to an entity already on the path is therefore not followed. Entities live on the GUI
// thread only; thread_local merely keeps the walks of other threads apart.
thread_local std::vector<const Entity *> t_descriptionPath;
thread_local std::vector<const Entity *> t_errorPath;

bool IsOnPath(const std::vector<const Entity *> &path, const Entity *entity) {
    return std::find(path.begin(), path.end(), entity) != path.end();
}

// Pushes an entity for the lifetime of the guard.
class PathGuard {
public:
    PathGuard(std::vector<const Entity *> &path, const Entity *entity) : m_path(path) {
        m_path.push_back(entity);
    }
    ~PathGuard() { m_path.pop_back(); }
    PathGuard(const PathGuard &) = delete;
    PathGuard &operator=(const PathGuard &) = delete;

private:
    std::vector<const Entity *> &m_path;
};

} // namespace

Entity::Entity(int entityType) : m_entityType(entityType) {}

Entity::~Entity() = default;

void Entity::CollectReferencedErrors(std::vector<IntegrityError> &, int) const {}

void Entity::CheckCompleteness() {}

std::string Entity::GetEntityTypeName() const {
    return Domain::EPSG::GetEntityTypeName(m_entityType);
}

std::string Entity::GetCodeText() const { return std::to_string(GetCode()); }

std::string Entity::GetCodeAndName(const std::string &separator) const {
    return GetCodeText() + separator + GetName();
}

void Entity::AddIntegrityMessage(const std::string &message) {
    metadata.messages.push_back(message);
}

void Entity::ClearIntegrityMessages() {
    metadata.messages.clear();
    metadata.integrityStatus = isNoResult;
}

void Entity::CollectIntegrityErrors(std::vector<IntegrityError> &errors, int depth) const {
    errors.emplace_back(GetCode(), GetName(), metadata.messages, depth);
    CollectReferencedErrors(errors, depth);
}

void Entity::CollectChildErrors(const Entity *child, std::vector<IntegrityError> &errors,
                                int depth) const {
    if (child == nullptr || child == this || IsOnPath(t_errorPath, child))
        return;
    PathGuard guard(t_errorPath, this);
    child->CollectIntegrityErrors(errors, depth + 1);
}

Entity *Entity::RequestReload() {
    if (m_observer == nullptr)
        return this;
    return m_observer->ReloadEntity(this);
}

std::string Entity::DescriptionRow(int depth, const char *classLabel, const char *fieldLabel,
                                   const std::string &value) {
    std::string row = std::to_string(depth);
    row += classLabel;
    row += fieldLabel;
    row += value;
    return row;
}

void Entity::AppendChildDescription(const Entity *child, std::vector<std::string> &rows,
                                    int depth) const {
    if (child == nullptr || child == this || IsOnPath(t_descriptionPath, child))
        return;
    PathGuard guard(t_descriptionPath, this);
    child->AppendDescription(rows, depth + 1);
}

std::string Entity::FormatNumber(double value) {
    return FloatToText(value);
}

} // namespace Domain::EPSG
