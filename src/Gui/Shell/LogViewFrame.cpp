/*
 * Shows log text in a LogTextEdit above a status bar, with a LogTextCore doing the text work:
 * adding lines, status, loading, writing and printing. The constructor adds the frame to the
 * parent panel, builds the core's shared popup menu and appends Open, Save, Save As and Print. It
 * then leaves the frame read-only, in plain text, with the status bar hidden. FileName links the
 * file commands: Open and Save As set it after they succeed, and Save writes to it, falling back
 * to Save As.
 */
#include "Gui/Shell/LogViewFrame.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/LogTextCore.h"
#include "Utils/Pathutils.h"
#include "Utils/Systemutils.h"

namespace {

// Adds an action with this caption and object name to the menu, using the core's helper.
QAction *Item(QMenu *menu, const QString &text, const char *name)
{
    return Gui::LogTextCore::AddMenuItem(menu, text, name);
}

} // namespace

TLogViewFrame::TLogViewFrame(QWidget *owner, QWidget *parentPanel, const std::string &fileName,
                             const std::string &titleSuffix)
    : QWidget(parentPanel), FileName(fileName), TitleSuffix(titleSuffix), owner_(owner)
{
    setObjectName(QString()); // several frames may live in one window
    if (parentPanel) {
        // If the panel already has a vertical layout, the frame is appended to it; otherwise a
        // vertical layout with no margins is made for the panel.
        auto *fill = qobject_cast<QVBoxLayout *>(parentPanel->layout());
        if (!fill) {
            fill = new QVBoxLayout(parentPanel);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        fill->addWidget(this);
    }
    Log = new Gui::LogTextEdit(this);
    Log->setObjectName("Log");
    QFont font("Tahoma");
    font.setPixelSize(11);
    Log->setFont(font);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    // The text area takes all extra height (stretch 1), and the status bar sits below it, with no
    // margins or spacing.
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(Log, 1);
    main->addWidget(StatusBar);

    // Scaling comes after the font is set, so it starts from the 11-pixel Tahoma.
    ScaleControlToMonitor(this);
    ScaleFontToMonitor(Log);
    // The core works for the owner window when one is given, else for the frame itself; the popup
    // menu below follows the same rule.
    core_ = new Gui::LogTextCore(Log, owner ? owner : this, true);
    // Status messages from the core reach the bar even while it is hidden, and show once the bar
    // is shown.
    connect(core_, &Gui::LogTextCore::StatusChanged, StatusBar,
            [this](const QString &s) { StatusBar->showMessage(s); });

    // The frame keeps pointers to the shared commands so that SetEditable can hide Replace and
    // Paste.
    const Gui::LogTextCore::PopupItems shared = core_->BuildPopupMenu(owner_ ? owner_ : this);
    PopupMenu = shared.Menu;
    PopupMenuFind = shared.Find;
    PopupMenuReplace = shared.Replace;
    PopupMenuFilter = shared.Filter;
    PopupMenuSelectAll = shared.SelectAll;
    PopupMenuCopy = shared.Copy;
    PopupMenuPaste = shared.Paste;
    PopupMenuOpen = Item(PopupMenu, tr("&Open"), "PopupMenuOpen");
    PopupMenuSave = Item(PopupMenu, tr("&Save"), "PopupMenuSave");
    PopupMenuSaveAs = Item(PopupMenu, tr("Sa&ve As"), "PopupMenuSaveAs");
    PopupMenu->addSeparator();
    PopupMenuPrint = Item(PopupMenu, tr("Pri&nt"), "PopupMenuPrint");
    connect(PopupMenuOpen, &QAction::triggered, this, &TLogViewFrame::PopupMenuOpenClick);
    connect(PopupMenuSave, &QAction::triggered, this, &TLogViewFrame::PopupMenuSaveClick);
    connect(PopupMenuSaveAs, &QAction::triggered, this, &TLogViewFrame::PopupMenuSaveAsClick);
    connect(PopupMenuPrint, &QAction::triggered, this, &TLogViewFrame::PopupMenuPrintClick);

    // Both dialogs must exist before SetRichText, which sets filters on each of them.
    Gui::LogTextCore::MakeFileDialogs(this, OpenDialog, SaveDialog);

    // Read-only at the start hides Replace, Paste, Open, Save and Save As.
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
    // The filters are joined in this order: text, log, rich text (only when rich), all files.
    // Index 2 is taken as the rich-text entry and index 0 as the text entry.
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
    // Wrapping at the widget's width leaves nothing to scroll sideways, so the horizontal bar is
    // turned off; without wrapping it appears when needed.
    Log->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Log->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TLogViewFrame::AddLine(const std::string &text)
{
    core_->AddLine(QString::fromStdString(text));
    // Moving the cursor to the end and the scroll bar to its maximum keeps the newest line in
    // view. repaint draws at once, so lines appear even during a loop that does not return to the
    // event loop.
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
    // The status is refreshed so it matches the emptied text.
    Log->clear();
    core_->RefreshStatus();
}

void TLogViewFrame::PopupMenuOpenClick()
{
    // A public slot can be called even while the menu item is hidden, so it checks read-only
    // itself.
    if (Log->isReadOnly())
        return;
    // Cancel stops. Yes saves first and stops if that save fails or is cancelled. No drops the
    // changes.
    if (Log->document()->isModified()) {
        const int answer = InformationBox("Save changes?", Gui::MsgButtons::YesNoCancel);
        if (answer == Gui::MsgResult::Cancel)
            return;
        if (answer == Gui::MsgResult::Yes && !PopupMenuSaveClick())
            return;
    }
    core_->CloseDialogs();
    SetupOpenDialog(OpenDialog, FileName, std::string());
    // Cancelling, or choosing no file, leaves both the text and FileName unchanged.
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    const QString path = OpenDialog->selectedFiles().first();
    QString error;
    // Loads in the current mode, plain or rich; after a failure FileName keeps its old value.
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
    // An empty name or a failed write leads to Save As instead of an error box here, and Save As's
    // result is returned. The modified flag is cleared only after a successful write.
    if (FileName.empty() || !core_->WriteFile(QString::fromStdString(FileName), core_->RichText(), error))
        return PopupMenuSaveAsClick();
    Log->document()->setModified(false);
    return true;
}

bool TLogViewFrame::PopupMenuSaveAsClick()
{
    if (Log->isReadOnly())
        return false;
    SetupSaveDialog(SaveDialog, FileName, std::string());
    // Returns false on cancel, and also after a failed write, which is reported in an error box.
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return false;
    const QString path = SaveDialog->selectedFiles().first();
    QString error;
    if (!core_->WriteFile(path, core_->RichText(), error)) {
        ErrorBox("Unable to save file:\n\n    " + path.toStdString() + "\n\n" + error.toStdString());
        return false;
    }
    // FileName changes only after the file has been written.
    FileName = path.toStdString();
    Log->document()->setModified(false);
    return true;
}

void TLogViewFrame::PopupMenuPrintClick()
{
    // The print title is the main window's caption, with " - " and TitleSuffix added when the
    // suffix is not empty; a suffix "Notes" gives "<caption> - Notes".
    std::string title = GetMainWindowCaption("");
    if (!TitleSuffix.empty())
        title += " - " + TitleSuffix;
    core_->Print(QString::fromStdString(title), false);
}
