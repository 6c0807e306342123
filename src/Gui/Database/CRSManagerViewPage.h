// The CRS Manager's View Databases page: one button per open database, each opening the CRS
// Inspector on it.
#pragma once

#include <vector>

#include <QPointer>

#include "Gui/Database/CRSManagerPage.h"

class QToolButton;

namespace Gui {

class TViewDatabasesPage : public TCRSManagerPage {
    Q_OBJECT
public:
    TViewDatabasesPage(QWidget *parent, const CRSManagerContext &context);

    void RefreshPage() override {}
    // 0 the reference, 1 the user, 2 the working database.
    void InspectDatabase(int which);

    QToolButton *InspectRefDBButton, *InspectUserDBButton, *InspectWorkingDBButton;

private:
    std::vector<QPointer<QWidget>> m_inspectors;
};

} // namespace Gui
