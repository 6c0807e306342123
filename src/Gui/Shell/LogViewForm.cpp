#include "Gui/Shell/LogViewForm.h"

#include "Utils/Systemutils.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/FindReplaceDialogs.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/LogTextCore.h"
#include "Utils/Pathutils.h"

namespace {

const QString ViewFilter = "Text Files (*.txt)|*.txt|Log Files (*.log)|*.LOG|Rich Text Files "
                           "(*.rtf)|*.rtf|All Files (*.*)|*.*";

QAction *Item(QMenu *menu, const QString &text, const char *name)
{
    return Gui::LogTextCore::AddMenuItem(menu, text, name);
}

} // namespace

TLogView::TLogView(QWidget *owner) : QWidget(owner, Qt::Window)
{
    Build(true);
}

TLogView::TLogView(QWidget *owner, bool plainText, const std::string &fileName)
    : QWidget(owner, Qt::Window)
{
    Build(plainText);
    SetFile(fileName);
    // Named after its file until the caller names it otherwise.
    if (!fileName.empty())
        setWindowTitle(QString::fromStdString(fileName));
}

void TLogView::Build(bool plainText)
{
    setObjectName("LogView");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("LogView");
    resize(752, 308);

    MainPanel = new QWidget(this);
    MainPanel->setObjectName("MainPanel");
    MainPanel->setAutoFillBackground(true);
    // The panel (and so the corner between the scroll bars) in the colours of a text field, light
    // or dark as the desktop has them.
    MainPanel->setBackgroundRole(QPalette::Base);
    MainPanel->setForegroundRole(QPalette::Text);
    MainLog = new Gui::LogTextEdit(MainPanel);
    MainLog->setObjectName("MainLog");
    // Fixed width, so that the columns of card files (80-column P1/90 and SPS cards) and of the
    // reports line up, also where "Courier New" is missing and the desktop names no fixed font.
    const QFont font = FixedPitchFont(12);
    MainLog->setFont(font);
    MainLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MainLog->setTabChangesFocus(false);
    MainLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MainLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pleaseWait_ = new QLabel(tr("Please wait"), MainPanel);
    pleaseWait_->setObjectName("PleaseWait");
    pleaseWait_->setAlignment(Qt::AlignCenter);
    pleaseWait_->setAutoFillBackground(true);
    // The text control keeps its size while "Please wait" is shown over it.
    panelLayout_ = new QStackedLayout(MainPanel);
    panelLayout_->setStackingMode(QStackedLayout::StackAll);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout_->addWidget(pleaseWait_);
    panelLayout_->addWidget(MainLog);
    panelLayout_->setCurrentWidget(MainLog);
    pleaseWait_->hide();
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(MainPanel, 1);
    main->addWidget(StatusBar);

    core_ = new Gui::LogTextCore(MainLog, this, false);
    core_->SetRichText(!plainText);
    connect(core_, &Gui::LogTextCore::StatusChanged, StatusBar, [this](const QString &s) {
        StatusBar->showMessage(s);
    });
    // While a long text is made ready the panel says so; the text is shown once it is whole.
    connect(core_, &Gui::LogTextCore::BusyChanged, this, [this](bool busy) {
        // Hidden, the text control neither lays out nor takes input while its text is laid in;
        // it keeps its size, so showing it lays out only what it shows. A show that failed part
        // way (no memory) leaves the control marked as shown though it is not: it is hidden
        // first, so that it is shown this time.
        if (!busy && !MainLog->isVisible())
            MainLog->hide();
        MainLog->setVisible(!busy);
        if (busy)
            pleaseWait_->setText(tr("Please wait"));
        pleaseWait_->setVisible(busy);
        panelLayout_->setCurrentWidget(busy ? static_cast<QWidget *>(pleaseWait_) : MainLog);
        if (busy) {
            setFocus();
        } else if (isVisible()) {
            MainLog->setFocus();
            core_->RefreshStatus();
        }
    });
    // A long file says how far it is read.
    connect(core_, &Gui::LogTextCore::LoadProgress, this,
            [this](int percent) { pleaseWait_->setText(tr("Please wait: reading %1%").arg(percent)); });
    // So does a long Replace All.
    connect(core_, &Gui::LogTextCore::ReplaceProgress, this,
            [this](int percent) { pleaseWait_->setText(tr("Please wait: replacing %1%").arg(percent)); });
    connect(core_, &Gui::LogTextCore::LoadFailed, this, [](const QString &path, const QString &error) {
        ErrorBox("Unable to open file:\n\n" + path.toStdString() + "\n\n" + error.toStdString());
    });

    const Gui::LogTextCore::PopupItems shared = core_->BuildPopupMenu(this);
    PopupMenu = shared.Menu;
    PopupMenuFind = shared.Find;
    PopupMenuReplace = shared.Replace;
    PopupMenuFilter = shared.Filter;
    PopupMenuSelectAll = shared.SelectAll;
    PopupMenuCopy = shared.Copy;
    PopupMenuPaste = shared.Paste;
    PopupMenuPrint = Item(PopupMenu, tr("Pri&nt"), "PopupMenuPrint");
    PopupMenuSaveAs = Item(PopupMenu, tr("&Save As"), "PopupMenuSaveAs");
    PopupMenuOpen = Item(PopupMenu, tr("&Open"), "PopupMenuOpen");
    PopupMenu->addSeparator();
    PopupMenuClose = Item(PopupMenu, tr("C&lose"), "PopupMenuClose");
    connect(PopupMenuPrint, &QAction::triggered, this, &TLogView::PopupMenuPrintClick);
    connect(PopupMenuSaveAs, &QAction::triggered, this, &TLogView::PopupMenuSaveAsClick);
    connect(PopupMenuOpen, &QAction::triggered, this, &TLogView::PopupMenuOpenClick);
    connect(PopupMenuClose, &QAction::triggered, this, &QWidget::close);
    // Escape first puts away what it ends in any text window (a running filter, the find and
    // replace dialogs); with none of them it closes the viewer, as Close does.
    AddCloseKeys(this, [this] {
        if (core_->Busy()) {
            core_->StopFilter = true;
        } else if (core_->FindDialog->isVisible() || core_->ReplaceDialog->isVisible()) {
            core_->CloseDialogs();
        } else {
            close();
        }
    });

    Gui::LogTextCore::MakeFileDialogs(this, OpenDialog, SaveDialog);
    OpenDialog->setNameFilters(Gui::QtNameFilters(ViewFilter));
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite); // asked below, in our words
    SaveDialog->setNameFilters(Gui::QtNameFilters(ViewFilter));
    connect(SaveDialog, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        const qsizetype i = SaveDialog->nameFilters().indexOf(filter);
        SaveDialog->setDefaultSuffix(i >= 0 && i < SaveExtensions.size() ? SaveExtensions[i] : QString());
    });

    core_->TextChanged = true;
    MainLog->document()->setModified(false);
}

void TLogView::SetFile(const std::string &path)
{
    FileName = path;
    FileFolder = path.empty() ? std::string() : GetDirectoryName(path);
}

void TLogView::AddLine(const std::string &text)
{
    core_->AddLine(QString::fromStdString(text));
    MainLog->repaint();
}

void TLogView::AddLines(const std::vector<std::string> &lines)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string &l : lines)
        list << QString::fromStdString(l);
    core_->AddLines(list);
}

void TLogView::SetReadOnly(bool readOnly)
{
    MainLog->setReadOnly(readOnly);
}

void TLogView::MoveToTop()
{
    core_->MoveToTop();
}

TLogView::~TLogView()
{
    // The text control goes first, and with it the text engine and every document: a large text
    // was made of many small pieces, whose pages the allocator would otherwise keep for the rest
    // of the run.
    delete MainLog;
    MainLog = nullptr;
    core_ = nullptr;
    ReleaseFreedMemory();
}

void TLogView::OpenFile(const std::string &path)
{
    if (!QFileInfo(QString::fromStdString(path)).isFile())
        return;
    if (!FileName.empty()) {
        QString caption = windowTitle();
        const qsizetype at = caption.indexOf(QString::fromStdString(FileName));
        if (at >= 0)
            setWindowTitle(caption.replace(at, static_cast<qsizetype>(QString::fromStdString(FileName).size()),
                                           QString::fromStdString(path)));
    }
    SetFile(path);
    QString error;
    if (!core_->LoadFile(QString::fromStdString(path), core_->RichText(), error))
        ErrorBox("Unable to open file:\n\n" + path + "\n\n" + error.toStdString());
}

void TLogView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    MainLog->setFocus();
    core_->RefreshStatus();
}

void TLogView::closeEvent(QCloseEvent *event)
{
    core_->CloseDialogs();
    event->accept();
}

void TLogView::PopupMenuPrintClick()
{
    core_->ReplaceDialog->hide();
    MainLog->repaint();
    core_->Print(QString::fromStdString(FileName), true);
}

bool TLogView::PopupMenuSaveAsClick()
{
    // 1. Start at the viewer's file the first time.
    if (!FileName.empty() && !saveFolderSet_) {
        SaveDialog->setDirectory(QString::fromStdString(FileFolder));
        SaveDialog->selectFile(QString::fromStdString(GetFileName(FileName)));
        saveFolderSet_ = true;
    }
    // 2. and 3. The listed extensions; the entry of the proposed name's extension is chosen.
    SaveExtensions = Gui::FilterExtensions(ViewFilter);
    const QStringList selected = SaveDialog->selectedFiles();
    const QString currentExt = selected.isEmpty() ? QString() : QFileInfo(selected.first()).suffix();
    const qsizetype entry = SaveExtensions.indexOf(currentExt);
    if (entry >= 0) {
        SaveDialog->selectNameFilter(SaveDialog->nameFilters().at(entry));
        SaveDialog->setDefaultSuffix(SaveExtensions[entry]);
    }
    // 4.
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return false;
    // 5. The chosen entry's extension.
    QString path = SaveDialog->selectedFiles().first();
    const qsizetype chosen = SaveDialog->nameFilters().indexOf(SaveDialog->selectedNameFilter());
    if (chosen >= 0 && chosen < SaveExtensions.size()) {
        const QFileInfo info(path);
        path = info.dir().filePath(info.completeBaseName() + "." + SaveExtensions[chosen]);
    }
    // 6. The viewer's file becomes the new one only once it is written.
    if (QFileInfo::exists(path) &&
        DestructiveQuestion(path.toStdString() + "\n\nOverwrite existing file?", Gui::MsgButtons::YesNo) !=
            Gui::MsgResult::Yes)
        return false;
    // 7.
    const QString ext = QFileInfo(path).suffix().toLower();
    const bool rich = ext == "rtf" ? true : ext == "txt" ? false : core_->RichText();
    QString error;
    if (!core_->WriteFile(path, rich, error)) {
        ErrorBox("Unable to save file:\n\n" + path.toStdString() + "\n\n" + error.toStdString());
        return false;
    }
    // 8.
    SetFile(path.toStdString());
    MainLog->document()->setModified(false);
    setWindowTitle(path);
    return true;
}

void TLogView::PopupMenuOpenClick()
{
    core_->ReplaceDialog->hide();
    SetupOpenDialog(OpenDialog, FileFolder, std::string());
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    const QString path = OpenDialog->selectedFiles().first();
    QString error;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        ErrorBox("Unable to open file:\n\n" + path.toStdString() + "\n\n" + probe.errorString().toStdString());
        return;
    }
    probe.close();
    setWindowTitle(path);
    if (!core_->LoadFile(path, core_->RichText(), error))
        ErrorBox("Unable to open file:\n\n" + path.toStdString() + "\n\n" + error.toStdString());
}
