/*
 * Builds the CRS Manager window and ties its pages to the databases. The constructor fills a
 * context shared by the pages with the three database pointers, a default database, the service
 * and a callback for the "Show deprecated" box, registers the window as observer of each database
 * given, runs an integrity check for the user and the working database, and adds six pages.
 * Database notices go to every page's DatabaseChanged and the option box to every page's
 * RefreshPage. Teardown keeps an order: stop observing, drop the checkers, delete the pages, then
 * delete the service if the window created it.
 */
#include "Gui/Database/CRSManagerForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Management/EPSG_IntegrityChecker.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Gui/Database/CRSManagerCRSPage.h"
#include "Gui/Database/CRSManagerCopyPage.h"
#include "Gui/Database/CRSManagerDeletePage.h"
#include "Gui/Database/CRSManagerGeoImportPage.h"
#include "Gui/Database/CRSManagerTransformationPage.h"
#include "Gui/Database/CRSManagerViewPage.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Shell/Graphicsutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {

// The pages that write need the user database. While it is missing (or can only be read) a
// line above the pages says why, its "User DB" choices are off (as a source only when it is
// missing), and without a working database to stand in the writing pages are off as well.
void ShowUserDatabaseState(QWidget *form, QVBoxLayout *layout, QTabWidget *pages, EPSG_DB *user,
                           bool hasWorkingDB)
{
    // A writable user database needs no line and disables nothing.
    std::string reason;
    if (IsUserDatabaseWritable(user, reason))
        return;
    const QString why = QString::fromStdString("The user database is not available: " + reason);
    auto *line = new QLabel(why, form);
    line->setObjectName("UserDatabaseProblem");
    line->setWordWrap(true);
    // Index 0 puts the line above the option box and the pages.
    layout->insertWidget(0, line);
    // A user database that exists and is open but cannot be written is still readable: the copy
    // page's User DB source choice and the inspect button stay enabled.
    const bool readable = user != nullptr && !user->IsNotOpen();
    // Radio buttons are found by their text across all pages; a copy-source button is recognized
    // by an object name starting with "CopyFrom".
    for (QRadioButton *choice : form->findChildren<QRadioButton *>()) {
        if (choice->text() != "User DB" ||
            (readable && choice->objectName().startsWith("CopyFrom")))
            continue;
        choice->setEnabled(false);
        choice->setToolTip(why);
    }
    if (auto *inspect = form->findChild<QWidget *>("InspectUserDBButton"))
        inspect->setEnabled(readable);
    // With a working database the writing pages stay enabled, since it can be their target
    // instead.
    if (hasWorkingDB)
        return;
    for (const char *name :
         {"CopyTab", "DeleteTab", "CreateCRSTab", "CreateTransformationTab", "ImportGeoFileTab"}) {
        // Tabs are found by the object names the pages pass to TCRSManagerPage; a name with no
        // matching tab is skipped.
        const int index = pages->indexOf(form->findChild<QWidget *>(name));
        if (index < 0)
            continue;
        pages->setTabEnabled(index, false);
        pages->setTabToolTip(index, why);
    }
}

} // namespace

TCRSManagerForm::TCRSManagerForm(QWidget *owner, EPSG_DB *referenceDB, EPSG_DB *userDB,
                                 EPSG_DB *workingDB, CRSManager *manager)
    : QWidget(owner, OwnedWindowFlags()), m_managerGiven(manager != nullptr)
{
    m_context.referenceDB = referenceDB;
    m_context.userDB = userDB;
    m_context.workingDB = workingDB;
    // The default is the first present of the working, user and reference databases.
    m_context.defaultDB = workingDB ? workingDB : userDB ? userDB : referenceDB;
    // A service is created only when none is given; m_managerGiven tells the destructor whether to
    // delete it.
    m_context.manager = manager ? manager : new CRSManager(nullptr);
    // Pages read the option through this callback, so they always see the box's current state.
    m_context.showDeprecated = [this] { return ShowDeprecated(); };

    setObjectName("CRSManagerForm");
    setWindowTitle("CRS Manager");
    resize(948, 800);
    auto *main = new QVBoxLayout(this);
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName("MainPageControl");
    ShowDeprecatedOption = new QCheckBox("Show deprecated", this);
    ShowDeprecatedOption->setObjectName("ShowDeprecatedOption");
    main->addWidget(ShowDeprecatedOption, 0, Qt::AlignRight);
    main->addWidget(MainPageControl, 1);
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");
    main->addWidget(CloseButton, 0, Qt::AlignRight);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ShowDeprecatedOption, &QCheckBox::clicked, this, [this] { RefreshPages(); });
    // Closing the window deletes it, which runs the teardown in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);

    for (EPSG_DB *db : {referenceDB, userDB, workingDB})
        if (db)
            db->AddObserver(this);
    m_userChecker = std::make_unique<EPSG_IntegrityChecker>(referenceDB, userDB);
    m_userChecker->CheckAll();
    m_workingChecker = std::make_unique<EPSG_IntegrityChecker>(referenceDB, workingDB);
    m_workingChecker->CheckAll();
    TEPSG_ImagesForm::ActivateImages();

    const auto add = [this](auto *page, const char *caption) {
        MainPageControl->addTab(page, caption);
        m_pages.push_back(page);
        return page;
    };
    ViewPage = add(new TViewDatabasesPage(MainPageControl, m_context), "View Databases");
    CopyPage = add(new TCopyDataPage(MainPageControl, m_context), "Copy Data");
    DeletePage = add(new TDeleteDataPage(MainPageControl, m_context), "Delete Data");
    CRSPage = add(new TCreateCRSPage(MainPageControl, m_context), "Create CRS");
    TransformationPage =
        add(new TCreateTransformationPage(MainPageControl, m_context), "Create Transformation");
    GeoImportPage = add(new TImportGeoFilePage(MainPageControl, m_context), "Import Geo File");
    // Pages are refreshed once, after all of them exist; the user-database state then disables
    // choices and tabs on top of that.
    RefreshPages();
    ShowUserDatabaseState(this, main, MainPageControl, userDB, workingDB != nullptr);
}

TCRSManagerForm::~TCRSManagerForm()
{
    // Set first, so notices arriving during teardown are dropped by Refresh and DatabaseClosed.
    m_context.closed = true;
    StopObserving();
    // The checkers take their observer back from every entity they checked.
    m_userChecker.reset();
    m_workingChecker.reset();
    // The pages go before the service they work through.
    for (TCRSManagerPage *page : m_pages)
        delete page;
    m_pages.clear();
    if (!m_managerGiven)
        delete m_context.manager;
}

void TCRSManagerForm::StopObserving()
{
    for (EPSG_DB *db : {m_context.referenceDB, m_context.userDB, m_context.workingDB})
        if (db)
            db->RemoveObserver(this);
}

bool TCRSManagerForm::ShowDeprecated() const
{
    return ShowDeprecatedOption->isChecked();
}

void TCRSManagerForm::RefreshPages()
{
    for (TCRSManagerPage *page : m_pages)
        page->RefreshPage();
}

// ---- Observer ------------------------------------------------------------------------------------

void TCRSManagerForm::Refresh(bool allTypes, int entityType)
{
    // Once closed, notices are dropped.
    if (m_context.closed)
        return;
    for (TCRSManagerPage *page : m_pages)
        page->DatabaseChanged(allTypes, entityType);
}

void TCRSManagerForm::EntityTypeChanged(int entityType)
{
    Refresh(false, entityType);
}

void TCRSManagerForm::AllEntitiesChanged()
{
    // With allTypes set, the type passed is not looked at by the pages.
    Refresh(true, 0);
}

void TCRSManagerForm::DatabaseClosed()
{
    if (m_context.closed)
        return;
    // Which database closed is not told: let go of all three now, while each still exists.
    m_context.closed = true;
    StopObserving();
    m_context.referenceDB = m_context.userDB = m_context.workingDB = m_context.defaultDB = nullptr;
    close();
}

} // namespace Gui
