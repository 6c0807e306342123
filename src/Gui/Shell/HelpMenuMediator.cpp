/*
 * Fills a Help menu with tagged actions and turns each click back into its tag. The constructor
 * builds the items through AddItem, which stores the tag in the action's data and connects the
 * action to ItemClick. ItemClick switches on that tag: the manual and release-notes items open a
 * PDF under the program's folder through OpenDocument, and the other items call the observer. With
 * no menu nothing is added, and with no observer those items do nothing.
 */
#include "Gui/Shell/HelpMenuMediator.h"

#include <filesystem>

#include <QAction>
#include <QMenu>

#include "Gui/MessageBoxes.h"
#include "Utils/Pathutils.h"
#include "Utils/Systemutils.h"

namespace Gui {

HelpMenuMediator::HelpMenuMediator(const std::string &programName, QMenu *helpMenu,
                                   Observer *observer, const HelpMenuItems &items)
    : menu_(helpMenu), observer_(observer), programName_(programName)
{
    if (!menu_)
        return;
    // Any earlier actions are removed first, so building the menu again never leaves duplicates.
    menu_->clear();
    if (items.Manual)
        AddItem("&Manual", ManualTag)->setShortcut(QKeySequence::HelpContents);
    if (items.CRSManual)
        AddItem("CRS Ma&nual", CRSManualTag);
    // Release Notes, Check For Updates and About are added whatever `items` says.
    AddItem("&Release Notes", ReleaseNotesTag);
    if (items.OnlineServices) {
        // The "-" caption makes AddItem add a separator; tag 0 matches no case in ItemClick.
        AddItem("-", 0);
        AddItem("&Online Services", OnlineServicesTag);
    }
    AddItem("-", 0);
    AddItem("Check For &Updates", CheckForUpdatesTag);
    AddItem("&About", AboutTag);
}

QAction *HelpMenuMediator::AddItem(const std::string &caption, int tag)
{
    if (!menu_)
        return nullptr;
    QAction *item = caption == "-" ? menu_->addSeparator()
                                   : menu_->addAction(QString::fromStdString(caption));
    item->setData(tag);
    // The connection uses `this` as its context, so it ends when the mediator is destroyed.
    connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
    return item;
}

QAction *HelpMenuMediator::FindItem(int tag) const
{
    if (!menu_)
        return nullptr;
    for (QAction *a : menu_->actions())
        if (!a->isSeparator() && a->data().toInt() == tag)
            return a;
    return nullptr;
}

void HelpMenuMediator::ItemClick(QAction *item)
{
    if (!item || item->isSeparator())
        return;
    switch (item->data().toInt()) {
    case ManualTag:
        // For a program name "Foo" this opens "Manual/Foo_Manual.pdf".
        OpenDocument("Manual/" + programName_ + "_Manual.pdf");
        break;
    case CRSManualTag:
        OpenDocument("Manual/CRS_Manual.pdf");
        break;
    case ReleaseNotesTag:
        OpenDocument(programName_ + "_Release.pdf");
        break;
    case OnlineServicesTag:
        if (observer_)
            observer_->OnlineServices();
        break;
    case CheckForUpdatesTag:
        if (observer_)
            observer_->CheckForUpdates();
        break;
    case AboutTag:
        if (observer_)
            observer_->About();
        break;
    default:
        break;
    }
}

void HelpMenuMediator::OpenDocument(const std::string &relativePath)
{
    // The overload taking an error_code does not throw: a path that cannot be checked counts as
    // not found.
    const std::string path = GetApplicationFolder() + "/" + relativePath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        ErrorBox("Unable to find file:\n\n" + path);
    else if (!ShellOpenFile(path))
        ErrorBox("Unable to open file:\n\n" + path + "\n\nNo program on this desktop opens it.");
}

} // namespace Gui
