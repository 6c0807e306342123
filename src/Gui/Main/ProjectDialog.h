// The modal dialog behind "New Project" and "Edit Project": the project's name, work folder,
// station file and default geographic CRS, edited on a copy that the caller reads back when the
// dialog was closed with OK. It checks nothing; the main window makes the values usable.
#pragma once

#include <QDialog>

#include "App/KelvarinProject.h"

class QLineEdit;
class QPushButton;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

class TProjectDialogForm : public QDialog {
    Q_OBJECT
public:
    // "New Project": an empty copy.
    TProjectDialogForm(QWidget *owner, Domain::EPSG::EPSG_DB *database);
    // "Edit Project": a copy of the project's name, work folder, station file and CRS code.
    TProjectDialogForm(QWidget *owner, Domain::EPSG::EPSG_DB *database,
                       const KelvarinProject &project);

    // The edits show the copy.
    void ShowProject();
    // The CRS edit shows the display text of that code in the database, or nothing.
    void ShowCRS(int code);

    bool IsOk() const { return ok_; }
    const KelvarinProject &GetProject() const { return project_; }

    QLineEdit *Name;
    QLineEdit *WorkFolder;
    QLineEdit *StationFile;
    QLineEdit *CRS;
    QPushButton *SelectWorkFolderBtn;
    QPushButton *SelectStationFileBtn;
    QPushButton *SelectCRSBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

public slots:
    void OkBtnClick();
    void SelectWorkFolderBtnClick();
    void SelectStationFileBtnClick();
    void SelectCRSBtnClick();

private:
    void Build();

    Domain::EPSG::EPSG_DB *database_;
    KelvarinProject project_;
    bool ok_ = false;
};

} // namespace Gui
