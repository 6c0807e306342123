// The log viewer: a modeless window that shows a longer text (import messages, reports, format
// descriptions) with find, replace, a line filter, open, save as, print and the clipboard.
#pragma once

#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

class QAction;
class QFileDialog;
class QMenu;
class QLabel;
class QStackedLayout;
class QStatusBar;

namespace Gui {
class LogTextCore;
class LogTextEdit;
}

class TLogView : public QWidget {
    Q_OBJECT
public:
    explicit TLogView(QWidget *owner);
    // A viewer for a file: FileName is set, the control is in plain-text mode when `plainText`
    // else in rich-text mode; the file is read by OpenFile.
    TLogView(QWidget *owner, bool plainText, const std::string &fileName);
    // Gives the memory of its text back to the system.
    ~TLogView() override;

    void AddLine(const std::string &text);
    void AddLines(const std::vector<std::string> &lines);
    void SetReadOnly(bool readOnly);
    void MoveToTop();
    void OpenFile(const std::string &path);

    QWidget *MainPanel = nullptr;
    Gui::LogTextEdit *MainLog = nullptr;
    QStatusBar *StatusBar = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *PopupMenuFind = nullptr;
    QAction *PopupMenuReplace = nullptr;
    QAction *PopupMenuFilter = nullptr;
    QAction *PopupMenuSelectAll = nullptr;
    QAction *PopupMenuCopy = nullptr;
    QAction *PopupMenuPaste = nullptr;
    QAction *PopupMenuPrint = nullptr;
    QAction *PopupMenuSaveAs = nullptr;
    QAction *PopupMenuOpen = nullptr;
    QAction *PopupMenuClose = nullptr;
    QFileDialog *OpenDialog = nullptr;
    QFileDialog *SaveDialog = nullptr;

    std::string FileName;
    std::string FileFolder;
    QStringList SaveExtensions;

    Gui::LogTextCore *Core() const { return core_; }

public slots:
    void PopupMenuPrintClick();
    bool PopupMenuSaveAsClick();
    void PopupMenuOpenClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build(bool plainText);
    void SetFile(const std::string &path);

    Gui::LogTextCore *core_ = nullptr;
    QStackedLayout *panelLayout_ = nullptr;
    QLabel *pleaseWait_ = nullptr; // shown while a long text is made ready
    bool saveFolderSet_ = false;
};
