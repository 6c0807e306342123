/*
 * Builds the View Databases page as a row of three tool buttons, where index 0, 1 and 2 stand for
 * the reference, user and working database, and opens a CRS Inspector for the one clicked.
 * InspectDatabase picks the database by that index, builds a title suffix and shows the inspector
 * without blocking. Each inspector is kept through a QPointer, which turns null once the inspector
 * is destroyed.
 */
#include "Gui/Database/CRSManagerViewPage.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "Domain/EPSG/Database/DBVersion.h"
#include "Gui/Database/CRSInspector.h"
#include "Gui/Database/EPSGImages.h"
#include "Utils/Pathutils.h"

using namespace Domain::EPSG;

namespace Gui {

TViewDatabasesPage::TViewDatabasesPage(QWidget *parent, const CRSManagerContext &context)
    : TCRSManagerPage(parent, context, "InspectTab")
{
    auto *layout = new QHBoxLayout(this);
    const auto &images = TEPSG_ImagesForm::Instance();
    const char *names[] = {"InspectRefDBButton", "InspectUserDBButton", "InspectWorkingDBButton"};
    const char *captions[] = {"EPSG DB", "User DB", "Working DB"};
    QToolButton *buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QToolButton(this);
        buttons[i]->setObjectName(names[i]);
        buttons[i]->setText(captions[i]);
        // The 96-pixel icon list uses the same index; value() yields an empty icon if the list is
        // shorter.
        buttons[i]->setIcon(images.DBImageList_96.value(i));
        buttons[i]->setIconSize(QSize(96, 96));
        buttons[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        buttons[i]->setFixedSize(145, 145);
        layout->addWidget(buttons[i]);
        // i is captured by value, so each button keeps its own index after the loop ends.
        connect(buttons[i], &QToolButton::clicked, this, [this, i] { InspectDatabase(i); });
    }
    InspectRefDBButton = buttons[0];
    InspectUserDBButton = buttons[1];
    InspectWorkingDBButton = buttons[2];
    // Only the working button is disabled up front. A missing reference or user database makes
    // InspectDatabase return without opening anything.
    InspectWorkingDBButton->setEnabled(WorkingDB() != nullptr);
}

void TViewDatabasesPage::InspectDatabase(int which)
{
    EPSG_DB *db = which == 0 ? ReferenceDB() : which == 1 ? UserDB() : WorkingDB();
    if (!db)
        return;
    QString suffix;
    if (which == 0) {
        suffix = "EPSG Database version " +
                 QString::fromStdString(Domain::DBVersion(db).VersionNumber);
    } else if (which == 1) {
        suffix = "User Database";
    } else {
        suffix = "Working Database";
        // The suffix takes the last part of the path's directory, so it names the folder that
        // holds the database.
        if (!db->GetPath().empty())
            suffix += " - " + QString::fromStdString(GetFileName(GetDirectoryName(db->GetPath())));
    }
    // Parented to the top-level window, so Qt deletes the inspector with that window.
    auto *inspector = new TCRSInspectorForm(window(), db, suffix, 0);
    m_inspectors.emplace_back(inspector);
    inspector->show();
    inspector->raise();
}

} // namespace Gui
