// The log viewer as a frame that another window places in one of its panels (the update
// window's what's-new text). Same search and filter rules as the log viewer window; while
// editable it also opens, saves and saves as.
#pragma once

#include <string>

#include <QWidget>

class QAction;
class QFileDialog;
class QMenu;
class QStatusBar;

namespace Gui {
class LogTextCore;
class LogTextEdit;
}

class TLogViewFrame : public QWidget {
    Q_OBJECT
public:
    TLogViewFrame(QWidget *owner, QWidget *parentPanel, const std::string &fileName,
                  const std::string &titleSuffix);

    void SetEditable(bool editable);
    void SetRichText(bool rich);
    void SetWordWrap(bool wrap);
    void AddLine(const std::string &text);
    void MoveToTop();
    void Clear();

    Gui::LogTextEdit *Log = nullptr;
    QStatusBar *StatusBar = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *PopupMenuFind = nullptr;
    QAction *PopupMenuReplace = nullptr;
    QAction *PopupMenuFilter = nullptr;
    QAction *PopupMenuSelectAll = nullptr;
    QAction *PopupMenuCopy = nullptr;
    QAction *PopupMenuPaste = nullptr;
    QAction *PopupMenuOpen = nullptr;
    QAction *PopupMenuSave = nullptr;
    QAction *PopupMenuSaveAs = nullptr;
    QAction *PopupMenuPrint = nullptr;
    QFileDialog *OpenDialog = nullptr;
    QFileDialog *SaveDialog = nullptr;

    // The file that Save writes: the file opened or saved last (empty: Save asks for a name).
    std::string FileName;
    std::string TitleSuffix;
    bool AutoScroll = true;

    Gui::LogTextCore *Core() const { return core_; }

public slots:
    void PopupMenuOpenClick();
    bool PopupMenuSaveClick();
    bool PopupMenuSaveAsClick();
    void PopupMenuPrintClick();

private:
    QWidget *owner_;
    Gui::LogTextCore *core_ = nullptr;
};
