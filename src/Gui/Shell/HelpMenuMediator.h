// Builds the main window's Help menu and turns its clicks into opened documents or calls of an
// observer.
#pragma once

#include <string>

#include <QMenu>
#include <QObject>
#include <QPointer>

class QAction;

// Which of the optional Help items the menu shows.
struct HelpMenuItems {
    bool OnlineServices = false;
    bool Manual = true;
    bool CRSManual = false;
};

namespace Gui {

class HelpMenuMediator : public QObject {
    Q_OBJECT
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void OnlineServices() = 0;
        virtual void About() = 0;
        virtual void CheckForUpdates() = 0;
    };

    // The tags of the items (QAction::data).
    enum Tag { ManualTag = 1, CRSManualTag = 2, ReleaseNotesTag = 4, OnlineServicesTag = 5,
               CheckForUpdatesTag = 7, AboutTag = 8 };

    // Empties the Help menu and fills it: "Manual", "CRS Manual", "Release Notes", separator,
    // "Online Services", separator, "Check For Updates", "About" (the optional ones as `items`
    // says).
    HelpMenuMediator(const std::string &programName, QMenu *helpMenu, Observer *observer,
                     const HelpMenuItems &items);

    QAction *AddItem(const std::string &caption, int tag);
    // The item of a tag; null when the menu has none.
    QAction *FindItem(int tag) const;
    void ItemClick(QAction *item);
    // Opens a document given relative to the program's folder, or shows "Unable to find
    // file:\n\n" + its full path.
    void OpenDocument(const std::string &relativePath);

private:
    QPointer<QMenu> menu_;
    Observer *observer_;
    std::string programName_;
};

} // namespace Gui
