/*
 * Keeps a table of 17 form constructors indexed by entity type and uses it to build, show or embed
 * the detail form for a type and code. A null slot means the type has no form, and slots 3 and 7
 * can be replaced at run time by registration. Each public entry goes through CreateDBForm. Before
 * a form is shown or its edit panel is moved into a host, the code checks that the form found its
 * entity.
 */
#include "Gui/Database/DBFormFactory.h"

#include <array>

#include <QLayout>

#include "Gui/Database/CRSForms.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/ExtentDetailsForm.h"
#include "Gui/Shell/Graphicsutils.h"

using namespace Gui;

namespace {

// Fits each form's constructor to the DBFormCreator signature, so that one table can hold them
// all.
template <class Form>
DBForm *Make(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code)
{
    return new Form(owner, db, left, top, code);
}

// A function-local static, built on first use, so a registration made before any form opens finds
// the table already filled.
std::array<DBFormCreator, 17> &Creators()
{
    static std::array<DBFormCreator, 17> creators = {
        &Make<TExtentDetailsForm>,     // 0 Area
        &Make<TCoordAxisDetails>,      // 1
        &Make<TCoordAxisNameDetails>,  // 2
        &Make<TCoordOpDetails>,        // 3
        &Make<TCoordOpMethodDetails>,  // 4
        &Make<TParmDetails>,           // 5
        nullptr,                       // 6 CoordOpParmVal: no form
        &Make<TCRSDetails>,            // 7
        &Make<TCoordSysDetails>,       // 8
        &Make<TDatumDetails>,          // 9
        nullptr,                       // 10 DatumEnsembleMember: no form
        &Make<TEllipsoidDetails>,      // 11
        &Make<TExtentDetailsForm>,     // 12 Extent
        &Make<TPrimeMeridianDetails>,  // 13
        nullptr,                       // 14 Scope: no form
        &Make<TUOMDetails>,            // 15
        nullptr,                       // 16 Usage: no form
    };
    return creators;
}

} // namespace

void RegisterDBFormCreator(int entityType, DBFormCreator creator)
{
    // Only slots 3 and 7 take a creator; other types are ignored, so registering cannot give a
    // form to a type that has none.
    if (entityType == 3 || entityType == 7)
        Creators()[entityType] = creator;
}

DBForm *CreateDBForm(int entityType, QWidget *owner, int code, int top, int left,
                     Domain::EPSG::EPSG_DB *db)
{
    // A type outside 0..16 (for example -1 or 17) or a null database returns null before the table
    // is indexed.
    if (entityType < 0 || entityType >= static_cast<int>(Creators().size()) || !db)
        return nullptr;
    DBFormCreator create = Creators()[entityType];
    return create ? create(owner, db, left, top, code) : nullptr;
}

bool ShowDBForm(int entityType, QWidget *parent, int code, Domain::EPSG::EPSG_DB *db)
{
    const QWidget *window = parent ? parent->window() : nullptr;
    // A parent window at x 100, y 50 gives top 70 and left 120. Without a parent both are 0, and
    // top 0 centres the form.
    const int top = window ? window->y() + 20 : 0;
    const int left = window ? window->x() + 20 : 0;
    return ShowDBFormAt(entityType, parent, code, top, left, db);
}

bool ShowDBFormAt(int entityType, QWidget *owner, int code, int top, int left,
                  Domain::EPSG::EPSG_DB *db, const QWidget *inPlaceOf)
{
    if (code == 0)
        return false;
    // Owned by the main window when the caller names no owner: kept above it, and freed before
    // the databases.
    if (!owner)
        owner = GetApplicationMainForm();
    DBForm *form = CreateDBForm(entityType, owner, code, top, left, db);
    // A form without its entity has already released itself and is deleted once control returns to
    // the event loop, so it is not deleted here.
    if (!form || !form->HasEntity())
        return false;
    TakePlaceOf(form, inPlaceOf);
    // One window per record: a form of the same kind already showing the record comes to the
    // front instead.
    DBForm::ShowOrBringTwinToFront(form);
    return true;
}

DBForm *CreateEmbeddedDBForm(int entityType, QWidget *owner, QWidget *host, int code,
                             Domain::EPSG::EPSG_DB *db)
{
    if (code == 0)
        return nullptr;
    DBForm *form = CreateDBForm(entityType, owner, code, 0, 0, db);
    // When the form has no entity or no host is given, it is still returned, just not embedded;
    // the caller must check HasEntity.
    if (form && form->HasEntity() && form->GetEditPanel() && host) {
        QWidget *panel = form->GetEditPanel();
        panel->setParent(host);
        if (host->layout())
            host->layout()->addWidget(panel);
        panel->show();
    }
    return form;
}

bool ShowExtentForm(QWidget *owner, const std::string &areaName, int top, int left,
                    Domain::EPSG::EPSG_DB *db, const QWidget *inPlaceOf)
{
    if (areaName.empty() || !db)
        return false;
    auto *form = new TExtentDetailsForm(owner, db, left, top, areaName);
    // A released form is left to its deferred deletion.
    if (form->IsReleased())
        return false;
    TakePlaceOf(form, inPlaceOf);
    form->show();
    form->raise();
    return true;
}
