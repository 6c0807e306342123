/*
 * Builds the data-file dialog: a path field with a browse button, a plain-text preview of the
 * chosen file, a button that opens the format description, and OK and Cancel. Browsing runs the
 * file dialog from the work folder, puts the chosen path in the field and loads the file into the
 * preview through LoadPreview. After the dialog is accepted, the caller reads the path back with
 * GetFileName. The file-type box is hidden, and any pick in it falls back to its first entry.
 */
#include "Gui/Computations/ImportDataDialog.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "Domain/Computations/NetworkReader.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/LogViewForm.h"

namespace Gui {

TImportDataDialog::TImportDataDialog(QWidget *owner, const std::string &workFolder,
                                     const std::string &lastPath)
    : QDialog(owner), m_workFolder(workFolder)
{
    setObjectName("ImportDataDialog");
    setWindowTitle("Import Data");
    resize(411, 316);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel("File:", this));
    FileName = new QLineEdit(this);
    FileName->setObjectName("FileName");
    top->addWidget(FileName, 1);
    Browse = new QPushButton("Browse", this);
    Browse->setObjectName("Browse");
    top->addWidget(Browse);
    FileType = new QComboBox(this);
    FileType->setObjectName("FileType");
    FileType->addItems({"Text", "UKOOA P2/9x"});
    FileType->setCurrentIndex(0);
    // Hidden, so the type stays on "Text" unless the box is shown.
    FileType->hide();
    top->addWidget(FileType);
    layout->addLayout(top);

    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName("RichEdit");
    RichEdit->setAcceptRichText(false);
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setFont(QFont("Tahoma", 8));
    layout->addWidget(RichEdit, 1);

    auto *bottom = new QHBoxLayout;
    FormatBtn = new QToolButton(this);
    FormatBtn->setObjectName("FormatBtn");
    FormatBtn->setText("Format");
    bottom->addWidget(FormatBtn);
    bottom->addStretch();
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    bottom->addWidget(OkBtn);
    bottom->addWidget(CancelBtn);
    layout->addLayout(bottom);

    OpenDialog = new QFileDialog(this, "Data File");
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setNameFilters({"Space/tab delimited (*.txt)", "Comma delimited (*.csv)",
                                "UKOOA P2/9x (*.p2*)", "All files (*)"});
    if (!lastPath.empty())
        OpenDialog->selectFile(QString::fromStdString(lastPath));

    connect(Browse, &QPushButton::clicked, this, &TImportDataDialog::BrowseClick);
    connect(FormatBtn, &QToolButton::clicked, this, &TImportDataDialog::FormatBtnClick);
    connect(FileType, &QComboBox::activated, this, &TImportDataDialog::FileTypeClick);
    // OK accepts the dialog as it stands: the path is not checked here.
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TImportDataDialog::~TImportDataDialog() = default;

std::string TImportDataDialog::GetFileName() const
{
    // Trimmed, so a field of blanks gives an empty string.
    return FileName->text().trimmed().toStdString();
}

void TImportDataDialog::BrowseClick()
{
    // Each browse starts in the work folder and on the first filter, whatever the previous browse
    // left.
    OpenDialog->setDirectory(QString::fromStdString(m_workFolder));
    OpenDialog->selectNameFilter(OpenDialog->nameFilters().first());
    // Cancelling, or accepting with no file selected, leaves the field and the preview as they
    // were.
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    const QString path = OpenDialog->selectedFiles().first();
    FileName->setText(path);
    LoadPreview(path.toStdString());
}

bool TImportDataDialog::LoadPreview(const std::string &path)
{
    // The chosen file itself is read; nothing is copied or written.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ErrorBox("Unable to open file:\n\n" + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // A failure while reading after a successful open is reported the same way. An empty file
    // reads as empty text and succeeds.
    if (in.bad()) {
        ErrorBox("Unable to open file:\n\n" + path);
        return false;
    }
    // Data files are 8-bit text: UTF-8 when they are, else Windows-1252 read byte for byte.
    const std::string bytes = text.str();
    QString shown = QString::fromUtf8(bytes);
    // One invalid sequence rejects UTF-8 for the whole file. For example, a lone byte 0xE9 is not
    // valid UTF-8, so all the bytes are read again one character each, and that byte shows as é.
    if (shown.contains(QChar::ReplacementCharacter))
        shown = QString::fromLatin1(bytes);
    RichEdit->setPlainText(shown);
    return true;
}

void TImportDataDialog::FormatBtnClick()
{
    // Each click opens a new view.
    auto *view = new TLogView(this);
    for (const std::string &line : Domain::DataFileFormatDescription())
        view->AddLine(line);
    view->setWindowTitle("Data file format description");
    view->MoveToTop();
    view->SetReadOnly(true);
    view->show();
}

void TImportDataDialog::FileTypeClick()
{
    // Any pick is undone, so the box stays on "Text".
    FileType->setCurrentIndex(0);
}

} // namespace Gui
