// Opens the detail form of an entity type and code: free-standing (cascaded 20 pixels down and
// right of the form it was opened from, and a child window of it) or embedded in a host panel.
#pragma once

#include <string>

class QWidget;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {
class DBForm;
}

// The detail form of an entity type (owner, database, left, top, code).
using DBFormCreator = Gui::DBForm *(*)(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left,
                                       int top, int code);
// Forms that live in other libraries (the CRS and operation forms) register here.
void RegisterDBFormCreator(int entityType, DBFormCreator creator);

// The form of the type, not shown; null for a type without form. A form that did not find its
// entity has released itself (HasEntity is false).
Gui::DBForm *CreateDBForm(int entityType, QWidget *owner, int code, int top, int left,
                          Domain::EPSG::EPSG_DB *db);
// ShowDBFormAt with the parent as owner, 20 pixels down and right of it.
bool ShowDBForm(int entityType, QWidget *parent, int code, Domain::EPSG::EPSG_DB *db);
// False for code 0, a type without form or a code the table lacks; else shown and raised. A form
// that replaces another (its previous or next record) names it in `inPlaceOf`: it opens in that
// one's place and size (TakePlaceOf), whatever top and left say.
bool ShowDBFormAt(int entityType, QWidget *owner, int code, int top, int left,
                  Domain::EPSG::EPSG_DB *db, const QWidget *inPlaceOf = nullptr);
// The form with its edit panel moved into the host; null for code 0.
Gui::DBForm *CreateEmbeddedDBForm(int entityType, QWidget *owner, QWidget *host, int code,
                                  Domain::EPSG::EPSG_DB *db);
// The extent form of a NADCON grid file of the database folder; `inPlaceOf` as for ShowDBFormAt.
bool ShowExtentForm(QWidget *owner, const std::string &areaName, int top, int left,
                    Domain::EPSG::EPSG_DB *db, const QWidget *inPlaceOf = nullptr);
