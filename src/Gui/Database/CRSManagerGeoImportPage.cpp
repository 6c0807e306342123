/*
 * Builds the Import Geo File page: the user picks the user or working database and a geodetic
 * parameter file, the page shows the names read from that file in four editable fields, and Import
 * hands path, names and the reference database to the service. m_namesPath holds the path the
 * shown names were read from; typing a different path clears the names, and Import rereads a path
 * that differs from it, so names read from one file are not sent with another path.
 */
#include "Gui/Database/CRSManagerGeoImportPage.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Logic/DialogFolders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"

using namespace Domain::EPSG;

namespace Gui {

TImportGeoFilePage::TImportGeoFilePage(QWidget *parent, const CRSManagerContext &context)
    : TCRSManagerPage(parent, context, "ImportGeoFileTab")
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // ImportGeoImportButtonClick reads id 1 as the working database and any other as the user one.
    top->addWidget(RadioRow(this, ImportGeoDB, {"User DB", "Working DB"}, "Import To:", "ImportGeoDB"));
    ImportGeoDBImage = new QLabel(this);
    ImportGeoDBImage->setObjectName("ImportGeoDBImage");
    top->addWidget(ImportGeoDBImage);
    layout->addLayout(top);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel("Geo File:", this));
    ImportGeoPath = new QLineEdit(this);
    ImportGeoPath->setObjectName("ImportGeoPath");
    ImportGeoPath->setMinimumWidth(580);
    pathRow->addWidget(ImportGeoPath);
    ImportGeoOpenFileButton = MakeButton(this, "ImportGeoOpenFileButton", "...");
    pathRow->addWidget(ImportGeoOpenFileButton);
    layout->addLayout(pathRow);
    auto *items = new QGroupBox("Items To Import", this);
    items->setObjectName("ImportGeoItems");
    auto *f = new QFormLayout(items);
    const auto edit = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(items);
        e->setObjectName(name);
        f->addRow(label, e);
        return e;
    };
    ImportGeoGeographicCRS = edit("ImportGeoGeographicCRS", "Geographic CRS Name:");
    ImportGeoProjectedCRS = edit("ImportGeoProjectedCRS", "Projected CRS Name:");
    ImportGeoTransformation = edit("ImportGeoTransformation", "Transformation Name:");
    ImportGeoEllipsoid = edit("ImportGeoEllipsoid", "Ellipsoid Name:");
    layout->addWidget(items);
    ImportGeoImportButton = MakeButton(this, "ImportGeoImportButton", "Import");
    layout->addWidget(ImportGeoImportButton, 0, Qt::AlignRight);
    layout->addStretch(1);
    // The working database is checked when present; without it the Working DB choice is disabled.
    if (WorkingDB()) {
        Check(ImportGeoDB, 1);
    } else {
        Check(ImportGeoDB, 0);
        ImportGeoDB->button(1)->setEnabled(false);
    }
    connect(ImportGeoDB, &QButtonGroup::idClicked, this, [this] { ShowGeoImportPicture(); });
    connect(ImportGeoOpenFileButton, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this);
        dialog.setNameFilters({"Geodetic parameter files (*.geo)", "All files (*.*)"});
        SetupOpenDialog(&dialog, ImportGeoPath->text().toStdString(), ProjectsFolderPath());
        // Cancel, or no selected file, keeps the current path and names.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        ReadGeoFile(dialog.selectedFiles().first());
    });
    // The names shown belong to the file they were read from; typing another path drops them.
    connect(ImportGeoPath, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing back to the same path keeps the names; once cleared they come back only by
        // reading a file again.
        if (text != m_namesPath && !m_namesPath.isEmpty()) {
            ClearProposedNames();
            m_namesPath.clear();
        }
    });
    connect(ImportGeoImportButton, &QPushButton::clicked, this, [this] { ImportGeoImportButtonClick(); });
}

void TImportGeoFilePage::ShowGeoImportPicture()
{
    const int id = ImportGeoDB->checkedId();
    // Id 0 shows picture 1, id 1 picture 2, no checked button picture 0.
    SetPicture(ImportGeoDBImage, id == 0 ? 1 : id == 1 ? 2 : 0, 96);
}

void TImportGeoFilePage::ClearProposedNames()
{
    for (QLineEdit *name : {ImportGeoGeographicCRS, ImportGeoProjectedCRS, ImportGeoTransformation,
                            ImportGeoEllipsoid})
        name->clear();
}

bool TImportGeoFilePage::ReadGeoFile(const QString &path)
{
    // Path and m_namesPath are set even when the read fails, so a later Import treats this path as
    // already read and does not read it again.
    ImportGeoPath->setText(path);
    m_namesPath = path;
    // What the old file proposed goes at once, also when the new one cannot be read.
    ClearProposedNames();
    std::string geographic, projected, transformation, ellipsoid, error;
    // On failure a warning shows the service's error text and the four fields stay empty.
    if (!CRSManager::ReadGeoFileNames(path.toStdString(), geographic, projected, transformation,
                                      ellipsoid, &error)) {
        WarningBox("Unable to read file:\n\n" + path.toStdString() + "\n\n" + error,
                   MsgButtons::Ok);
        return false;
    }
    ImportGeoGeographicCRS->setText(QString::fromStdString(geographic));
    ImportGeoProjectedCRS->setText(QString::fromStdString(projected));
    ImportGeoTransformation->setText(QString::fromStdString(transformation));
    ImportGeoEllipsoid->setText(QString::fromStdString(ellipsoid));
    return true;
}

void TImportGeoFilePage::ImportGeoImportButtonClick()
{
    // Any checked id other than 1, including none, targets the user database.
    EPSG_DB *target = ImportGeoDB->checkedId() == 1 ? WorkingDB() : UserDB();
    if (!target) {
        WarningBox("No database found, please check the database settings", MsgButtons::Ok);
        return;
    }
    // A path typed by hand is a new pick: the names are proposed from that file first.
    if (ImportGeoPath->text() != m_namesPath && !ReadGeoFile(ImportGeoPath->text()))
        return;
    // Read after any reread; the four names are sent as they stand in the fields, edited or not.
    const std::string path = ImportGeoPath->text().toStdString();
    // Success only when the mapping into the database succeeded, not merely the read.
    if (Manager()->ImportGeoFile(target, path, ImportGeoGeographicCRS->text().toStdString(),
                                 ImportGeoProjectedCRS->text().toStdString(),
                                 ImportGeoTransformation->text().toStdString(),
                                 ImportGeoEllipsoid->text().toStdString(), ReferenceDB()))
        InformationBox("Geo file successfully imported\n\n" + path);
    else
        ErrorBox("Unable to import geo file\n\n" + path + ", error message was:\n\n" +
                 Manager()->GetLastError());
}

} // namespace Gui
