// The CRS Manager: one window over the reference, user and (optional) working databases, with
// six pages: view each database in the CRS Inspector, copy records with everything they need,
// delete user records after a where-used check, create a CRS, create a transformation or a
// concatenated operation, and import a geodetic parameter file. Every change goes through the
// CRS management service; a change that fails is rolled back, not committed. Each page is a
// class of its own (CRSManager*Page.h); the window holds the page control, the databases, the
// service and the "Show deprecated" option they share.
#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Gui/Database/CRSManagerPage.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace Domain::EPSG {
class CRSManager;
class EPSG_IntegrityChecker;
} // namespace Domain::EPSG

namespace Gui {

class TViewDatabasesPage;
class TCopyDataPage;
class TDeleteDataPage;
class TCreateCRSPage;
class TCreateTransformationPage;
class TImportGeoFilePage;

class TCRSManagerForm : public QWidget, public Domain::EPSG::EPSG_DB_Observer {
    Q_OBJECT
public:
    TCRSManagerForm(QWidget *owner, Domain::EPSG::EPSG_DB *referenceDB,
                    Domain::EPSG::EPSG_DB *userDB, Domain::EPSG::EPSG_DB *workingDB,
                    Domain::EPSG::CRSManager *manager);
    ~TCRSManagerForm() override;

    void EntityTypeChanged(int entityType) override;
    void AllEntitiesChanged() override;
    void DatabaseClosed() override;

    void RefreshPages();
    bool ShowDeprecated() const;
    Domain::EPSG::CRSManager *Manager() const { return m_context.manager; }
    Domain::EPSG::EPSG_IntegrityChecker *UserChecker() const { return m_userChecker.get(); }

    QTabWidget *MainPageControl;
    QCheckBox *ShowDeprecatedOption;
    QPushButton *CloseButton;

    TViewDatabasesPage *ViewPage;
    TCopyDataPage *CopyPage;
    TDeleteDataPage *DeletePage;
    TCreateCRSPage *CRSPage;
    TCreateTransformationPage *TransformationPage;
    TImportGeoFilePage *GeoImportPage;

private:
    void Refresh(bool allTypes, int entityType);
    void StopObserving();

    CRSManagerContext m_context;
    bool m_managerGiven;
    std::unique_ptr<Domain::EPSG::EPSG_IntegrityChecker> m_userChecker, m_workingChecker;
    std::vector<TCRSManagerPage *> m_pages;
};

} // namespace Gui
