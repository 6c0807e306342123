// The pictures of the EPSG windows, made once on first use and kept for the run: button glyphs,
// database pictures (0 reference, 1 user, 2 working, 3 the copy arrow), list images (0 marks a
// deprecated row) and integrity status pictures (0 errors found, 1 no errors, 2 not checked).
// Each icon holds its picture at the list's size and at twice it, for screens at 200%.
#pragma once

#include <QIcon>
#include <QList>

class QAbstractButton;

namespace Gui {

class TEPSG_ImagesForm {
public:
    // Makes the single holder on the first call; later calls do nothing.
    static void ActivateImages();
    static TEPSG_ImagesForm &Instance();
    // The button's icon = glyph `index` of the 24-pixel button list.
    static void SetButtonImage(QAbstractButton *button, int index);

    QList<QIcon> ButtonsImageList_24;
    QList<QIcon> DBImageList_96;
    QList<QIcon> DBImageList_48;
    // The database pictures at the size of the main window's toolbar icons.
    QList<QIcon> DBImageList_32;
    QList<QIcon> DBImageList_16;
    QList<QIcon> EntityImageList_16;
    QList<QIcon> IntegrityStatusImageList_16;
    // The identity frame's 24-pixel status pictures: 0 errors found, 1 no errors.
    QList<QIcon> StatusImageList;

private:
    TEPSG_ImagesForm();
};

} // namespace Gui
