/*
 * A modal dialog that creates or edits a project's name, work folder, default station file and
 * default geographic CRS, working on its own copy of the project in project_. The edit constructor
 * copies just those four fields and remembers the original name, while the new-project constructor
 * starts from an empty project. Build makes and wires the widgets, and ShowProject then fills them
 * from project_. The Select buttons change the fields, but the CRS choice goes into project_ at
 * once. OK trims and checks the name, asks before replacing another project's file, then copies
 * the typed fields into project_ and accepts.
 */
#include "Gui/Main/ProjectDialog.h"

#include <filesystem>
#include <system_error>

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Logic/ProjectRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"

namespace Gui {

namespace {

// Zero margins keep the row flush with the plain fields of the form, and the stretch factor of 1
// gives the edit all the spare width, leaving the button at its own size.
QWidget *EditWithButton(QLineEdit *edit, QPushButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

} // namespace

// originalName_ stays empty here, so MayTakeName treats any existing project file under the chosen
// name as another project's and asks before replacing it.
TProjectDialogForm::TProjectDialogForm(QWidget *owner, Domain::EPSG::EPSG_DB *database)
    : QDialog(owner), database_(database)
{
    Build();
    setWindowTitle("New Project");
    ShowProject();
}

// originalName_ lets OK keep the edited project's own file without the replace question, even when
// the name is retyped to one that is stored the same way.
TProjectDialogForm::TProjectDialogForm(QWidget *owner, Domain::EPSG::EPSG_DB *database,
                                       const KelvarinProject &project)
    : QDialog(owner), database_(database)
{
    Build();
    setWindowTitle("Edit Project");
    project_.name = project.name;
    originalName_ = project.name;
    project_.WorkFolder = project.WorkFolder;
    project_.StationFile = project.StationFile;
    project_.CRS_Code = project.CRS_Code;
    ShowProject();
}

void TProjectDialogForm::Build()
{
    setObjectName("ProjectDialogForm");
    // A dialog border without the window's own buttons; Esc still cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(439, 267);

    // Only the read-only fields get the window-coloured background and the hint; Name and
    // StationFile stay white and take typing.
    auto make = [this](const char *name, bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        if (readOnly) {
            // Set through its Select button only: it looks it, in the dialog's own colour
            // rather than the white of a field that takes typing.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
            edit->setToolTip(tr("Set with the Select button"));
        }
        return edit;
    };
    // With autoDefault off, a focused Select button does not take Enter, so Enter in any field
    // goes to OkBtn, the one default button.
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    Name = make("Name", false);
    WorkFolder = make("WorkFolder", true);
    StationFile = make("StationFile", false);
    CRS = make("CRS", true);
    SelectWorkFolderBtn = button("SelectWorkFolderBtn", "Select");
    SelectStationFileBtn = button("SelectStationFileBtn", "Select");
    SelectCRSBtn = button("SelectCRSBtn", "Select");
    OkBtn = button("OkBtn", "OK");
    OkBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    OkBtn->setDefault(true);
    CancelBtn = button("CancelBtn", "Cancel");
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    SelectCRSBtn->setToolTip("Select the default geographic CRS");

    auto *form = new QFormLayout;
    form->addRow("Project Name", Name);
    form->addRow("Work Folder", EditWithButton(WorkFolder, SelectWorkFolderBtn));
    form->addRow("Station File", EditWithButton(StationFile, SelectStationFileBtn));
    form->addRow("Default CRS", EditWithButton(CRS, SelectCRSBtn));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, &TProjectDialogForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelectWorkFolderBtn, &QPushButton::clicked, this,
            &TProjectDialogForm::SelectWorkFolderBtnClick);
    connect(SelectStationFileBtn, &QPushButton::clicked, this,
            &TProjectDialogForm::SelectStationFileBtnClick);
    connect(SelectCRSBtn, &QPushButton::clicked, this, &TProjectDialogForm::SelectCRSBtnClick);
    // The fields moved into their rows with their Select buttons: Tab as the rows stand.
    OrderTabsByLayout(this);
}

void TProjectDialogForm::ShowProject()
{
    Name->setText(QString::fromStdString(project_.name));
    WorkFolder->setText(QString::fromStdString(project_.WorkFolder));
    StationFile->setText(QString::fromStdString(project_.StationFile));
    ShowCRS(project_.CRS_Code);
}

// The field is left empty when there is no database, it is not open, it has no CoordRefSys table,
// or the code is not found in it.
void TProjectDialogForm::ShowCRS(int code)
{
    const Domain::EPSG::CoordRefSys *crs = nullptr;
    if (database_ && !database_->IsNotOpen() && database_->CoordRefSysDAO)
        crs = database_->CoordRefSysDAO->GetByCode(code);
    CRS->setText(crs ? QString::fromStdString(crs->GetDisplayText()) : QString());
}

// Clashes are judged on stored file names, not typed names. Two names that StoredProjectName maps
// to one file count as one project.
bool TProjectDialogForm::MayTakeName(const std::string &name)
{
    if (projectsFolder_.empty())
        return true;
    const std::string fileName = KelvarinProjectManager::StoredProjectName(name);
    if (!originalName_.empty() && KelvarinProjectManager::StoredProjectName(originalName_) == fileName)
        return true; // the edited project's own file
    const std::string path = KelvarinProjectManager(projectsFolder_).GetProjectPath(fileName);
    std::error_code ec;
    // With an error_code, exists reports false when the check fails, so an unreadable path counts
    // as free and no question is asked.
    if (!std::filesystem::exists(path, ec))
        return true;
    return DestructiveQuestion("Project " + fileName + " exists:\n\n" + path + "\n\nReplace it?", MsgButtons::YesNo) ==
           MsgResult::Yes;
}

// Only the name is trimmed; the work folder and station file are kept exactly as typed. CRS_Code
// is not set here because SelectCRSBtnClick already stored it.
void TProjectDialogForm::OkBtnClick()
{
    const std::string name = TrimText(Name->text().toStdString());
    if (name.empty()) {
        ErrorBox("Project Name: a project needs a name.");
        Name->setFocus();
        return;
    }
    // A No to the replace question keeps the dialog open with the name focused, so the user can
    // type another name.
    if (!MayTakeName(name)) {
        Name->setFocus();
        return;
    }
    // ok_ is set before accept so it is already true when the dialog's exec returns.
    ok_ = true;
    project_.name = name;
    project_.WorkFolder = WorkFolder->text().toStdString();
    project_.StationFile = StationFile->text().toStdString();
    accept();
}

void TProjectDialogForm::SelectWorkFolderBtnClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName("OpenDirectoryDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    SetupFolderDialog(&dialog, "Set Working Folder", WorkFolder->text().toStdString());
    // Cancelling, or accepting with no path, leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !SelectedPath(&dialog).empty())
        WorkFolder->setText(QString::fromStdString(SelectedPath(&dialog)));
}

void TProjectDialogForm::SelectStationFileBtnClick()
{
    QFileDialog dialog(this, "Set default station file");
    dialog.setObjectName("OpenDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile); // the file need not exist yet
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({"Station files (*.stn)", "All files (*)"});
    // The browser starts in whatever the Work Folder field holds now, which may be a folder not
    // yet saved to the project.
    SetupOpenDialog(&dialog, WorkFolder->text().toStdString(), std::string());
    if (dialog.exec() == QDialog::Accepted && !SelectedPath(&dialog).empty())
        StationFile->setText(QString::fromStdString(SelectedPath(&dialog)));
}

void TProjectDialogForm::SelectCRSBtnClick()
{
    // The search lists every CRS: a geographic one is taken, a projected one gives its
    // geographic CRS; the caption says both.
    const int code = SelectCRS(DefaultCRSSearchCaption, 5, database_, true);
    // A code of 0 means nothing was picked, and the current CRS stays.
    if (code == 0)
        return;
    const Domain::EPSG::CoordRefSys *picked = nullptr;
    if (database_ && !database_->IsNotOpen() && database_->CoordRefSysDAO)
        picked = database_->CoordRefSysDAO->GetByCode(code);
    // The stored code is choice.code, not the picked code. Take stores it straight away. AskBase
    // stores it only after a Yes to choice.message. Refuse shows the message and keeps the current
    // CRS.
    const DefaultCRSChoice choice = ChooseDefaultGeographicCRS(picked);
    switch (choice.outcome) {
    case DefaultCRSChoice::Take:
        break;
    case DefaultCRSChoice::AskBase:
        if (WarningBox(choice.message, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        break;
    case DefaultCRSChoice::Refuse:
        ErrorBox(choice.message);
        return;
    }
    // This write goes to the dialog's copy of the project and happens before OK. OkBtnClick leaves
    // CRS_Code untouched, so this value is the one accepted.
    project_.CRS_Code = choice.code;
    ShowCRS(choice.code);
}

} // namespace Gui
