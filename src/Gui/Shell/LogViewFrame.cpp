#include "Gui/Shell/LogViewFrame.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/LogTextCore.h"
#include "Utils/Pathutils.h"
#include "Utils/Systemutils.h"

namespace {

QAction *Item(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

void StartAt(QFileDialog *dialog, const std::string &path)
{
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty())
        return;
    if (info.isDir()) {
        dialog->setDirectory(info.absoluteFilePath());
    } else if (info.absoluteDir().exists()) {
        dialog->setDirectory(info.absolutePath());
        dialog->selectFile(info.fileName());
    }
}

} // namespace

TLogViewFrame::TLogViewFrame(QWidget *owner, QWidget *parentPanel, const std::string &fileName,
                             const std::string &titleSuffix)
    : QWidget(parentPanel), FileName(fileName), TitleSuffix(titleSuffix), owner_(owner)
{
    setObjectName(QString()); // several frames may live in one window
    if (parentPanel) {
        auto *fill = qobject_cast<QVBoxLayout *>(parentPanel->layout());
        if (!fill) {
            fill = new QVBoxLayout(parentPanel);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        fill->addWidget(this);
    }
    Log = new QTextEdit(this);
    Log->setObjectName("Log");
    QFont font("Tahoma");
    font.setPixelSize(11);
    Log->setFont(font);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(Log, 1);
    main->addWidget(StatusBar);

    core_ = new Gui::LogTextCore(Log, owner ? owner : this, true);
    connect(core_, &Gui::LogTextCore::StatusChanged, StatusBar,
            [this](const QString &s) { StatusBar->showMessage(s); });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    PopupMenuFind = Item(PopupMenu, tr("Find"), "PopupMenuFind");
    PopupMenuReplace = Item(PopupMenu, tr("Replace"), "PopupMenuReplace");
    PopupMenuFilter = Item(PopupMenu, tr("Filter"), "PopupMenuFilter");
    PopupMenu->addSeparator();
    PopupMenuSelectAll = Item(PopupMenu, tr("Select All"), "PopupMenuSelectAll");
    PopupMenuCopy = Item(PopupMenu, tr("Copy"), "PopupMenuCopy");
    PopupMenuPaste = Item(PopupMenu, tr("Paste"), "PopupMenuPaste");
    PopupMenu->addSeparator();
    PopupMenuOpen = Item(PopupMenu, tr("Open"), "PopupMenuOpen");
    PopupMenuSave = Item(PopupMenu, tr("Save"), "PopupMenuSave");
    PopupMenuSaveAs = Item(PopupMenu, tr("Save As"), "PopupMenuSaveAs");
    PopupMenu->addSeparator();
    PopupMenuPrint = Item(PopupMenu, tr("Print"), "PopupMenuPrint");
    Log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Log, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(Log->mapToGlobal(p)); });
    connect(PopupMenuFind, &QAction::triggered, core_, &Gui::LogTextCore::OpenFind);
    connect(PopupMenuReplace, &QAction::triggered, core_, &Gui::LogTextCore::OpenReplace);
    connect(PopupMenuFilter, &QAction::triggered, this, [this] { core_->Filter(owner_ ? owner_ : this); });
    connect(PopupMenuSelectAll, &QAction::triggered, Log, &QTextEdit::selectAll);
    connect(PopupMenuCopy, &QAction::triggered, Log, &QTextEdit::copy);
    connect(PopupMenuPaste, &QAction::triggered, Log, &QTextEdit::paste);
    connect(PopupMenuOpen, &QAction::triggered, this, &TLogViewFrame::PopupMenuOpenClick);
    connect(PopupMenuSave, &QAction::triggered, this, &TLogViewFrame::PopupMenuSaveClick);
    connect(PopupMenuSaveAs, &QAction::triggered, this, &TLogViewFrame::PopupMenuSaveAsClick);
    connect(PopupMenuPrint, &QAction::triggered, this, &TLogViewFrame::PopupMenuPrintClick);

    OpenDialog = new QFileDialog(this, tr("Open File"));
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    SaveDialog = new QFileDialog(this, tr("Save File"));
    SaveDialog->setObjectName("SaveDialog");
    SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);

    SetRichText(false);
    SetEditable(false);
    StatusBar->hide();
    AutoScroll = true;
}

void TLogViewFrame::SetEditable(bool editable)
{
    Log->setReadOnly(!editable);
    for (QAction *a : {PopupMenuReplace, PopupMenuPaste, PopupMenuOpen, PopupMenuSave, PopupMenuSaveAs})
        a->setVisible(editable);
}

void TLogViewFrame::SetRichText(bool rich)
{
    core_->SetRichText(rich);
    std::string filter = std::string(TextFilesFilter) + LogFilesFilter;
    if (rich)
        filter += RichTextFilesFilter;
    filter += AllFilesFilter;
    const QStringList filters = Gui::QtNameFilters(QString::fromStdString(filter));
    for (QFileDialog *d : {OpenDialog, SaveDialog}) {
        d->setNameFilters(filters);
        d->selectNameFilter(filters.at(rich ? 2 : 0));
    }
}

void TLogViewFrame::SetWordWrap(bool wrap)
{
    Log->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    Log->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TLogViewFrame::AddLine(const std::string &text)
{
    core_->AddLine(QString::fromStdString(text));
    if (AutoScroll) {
        QTextCursor c = Log->textCursor();
        c.movePosition(QTextCursor::End);
        Log->setTextCursor(c);
        Log->verticalScrollBar()->setValue(Log->verticalScrollBar()->maximum());
        Log->repaint();
    }
    core_->RefreshStatus();
}

void TLogViewFrame::MoveToTop()
{
    core_->MoveToTop();
    Log->verticalScrollBar()->setValue(0);
}

void TLogViewFrame::Clear()
{
    Log->clear();
    core_->RefreshStatus();
}

void TLogViewFrame::PopupMenuOpenClick()
{
    if (Log->isReadOnly())
        return;
    if (Log->document()->isModified()) {
        const int answer = InformationBox("Save changes?", Gui::MsgButtons::YesNoCancel);
        if (answer == Gui::MsgResult::Cancel)
            return;
        if (answer == Gui::MsgResult::Yes && !PopupMenuSaveClick())
            return;
    }
    core_->CloseDialogs();
    StartAt(OpenDialog, FileName);
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    const QString path = OpenDialog->selectedFiles().first();
    QString error;
    if (!core_->LoadFile(path, core_->RichText(), error)) {
        ErrorBox("Unable to open file:\n\n    " + path.toStdString() + "\n\n" + error.toStdString());
        return;
    }
    // Save now writes the file whose text is shown.
    FileName = path.toStdString();
}

bool TLogViewFrame::PopupMenuSaveClick()
{
    if (Log->isReadOnly())
        return false;
    QString error;
    if (FileName.empty() || !core_->WriteFile(QString::fromStdString(FileName), core_->RichText(), error))
        return PopupMenuSaveAsClick();
    Log->document()->setModified(false);
    return true;
}

bool TLogViewFrame::PopupMenuSaveAsClick()
{
    if (Log->isReadOnly())
        return false;
    StartAt(SaveDialog, FileName);
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return false;
    const QString path = SaveDialog->selectedFiles().first();
    QString error;
    if (!core_->WriteFile(path, core_->RichText(), error)) {
        ErrorBox("Unable to save file:\n\n    " + path.toStdString() + "\n\n" + error.toStdString());
        return false;
    }
    FileName = path.toStdString();
    Log->document()->setModified(false);
    return true;
}

void TLogViewFrame::PopupMenuPrintClick()
{
    std::string title = GetMainWindowCaption("");
    if (!TitleSuffix.empty())
        title += " - " + TitleSuffix;
    core_->Print(QString::fromStdString(title), false);
}
