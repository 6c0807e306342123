// The modal dialog behind "New Project" and "Edit Project": the project's name, work folder,
// station file and default geographic CRS, edited on a copy that the caller reads back when the
// dialog was closed with OK. OK refuses an empty name and asks before the name of another
// existing project is taken; the default CRS is a geographic one. The main window makes the
// other values usable.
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

    // The folder whose "<name>.prj" files are the existing projects; without it OK asks nothing.
    void SetProjectsFolder(const std::string &folder) { projectsFolder_ = folder; }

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

    // Whether OK may go on with that (valid) project name: true when no other project has a file
    // of that name, or when the user agreed to replace it.
    bool MayTakeName(const std::string &name);

    Domain::EPSG::EPSG_DB *database_;
    KelvarinProject project_;
    std::string originalName_; // the edited project's name; empty for a new project
    std::string projectsFolder_;
    bool ok_ = false;
};

} // namespace Gui
