#include "Gui/Database/EPSGImages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPixmap>
#include <memory>

// The resources of a static library are registered by hand, outside any namespace.
static void InitEPSGImages() { Q_INIT_RESOURCE(EPSGImages); }

namespace Gui {

namespace {

// The pictures live in the program's resources (EPSGImages.qrc, written by
// tools/make_epsg_images.py), each at its size and at twice it: the icon gives a screen at 200%
// the larger one, drawn pixel for pixel, where it would otherwise blow up the smaller.
QIcon Image(const char *name, int size)
{
    const QString base = QStringLiteral(":/epsg/") + QLatin1String(name) + QLatin1Char('_');
    QIcon icon;
    for (const int pixels : {size, 2 * size}) {
        const QPixmap pixmap(base + QString::number(pixels));
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

std::unique_ptr<TEPSG_ImagesForm> &Holder()
{
    static std::unique_ptr<TEPSG_ImagesForm> holder;
    return holder;
}

} // namespace

TEPSG_ImagesForm::TEPSG_ImagesForm()
{
    InitEPSGImages();
    ButtonsImageList_24 = {Image("button_crs", 24), Image("button_clear", 24)};
    DBImageList_96 = {Image("db_reference", 96), Image("db_user", 96), Image("db_working", 96),
                      Image("db_copy", 96)};
    DBImageList_48 = {Image("db_reference", 48), Image("db_user", 48), Image("db_working", 48),
                      Image("db_copy", 48)};
    DBImageList_32 = {Image("db_reference", 32), Image("db_user", 32), Image("db_working", 32),
                      Image("db_copy", 32)};
    DBImageList_16 = {Image("db_reference", 16), Image("db_user", 16), Image("db_working", 16)};
    EntityImageList_16 = {Image("deprecated", 16)};
    IntegrityStatusImageList_16 = {Image("status_errors", 16), Image("status_clean", 16),
                                   Image("status_unchecked", 16)};
    StatusImageList = {Image("status_errors", 24), Image("status_clean", 24)};
}

void TEPSG_ImagesForm::ActivateImages()
{
    if (!Holder()) {
        Holder().reset(new TEPSG_ImagesForm());
        // The pictures go with the application, before the window system does.
        qAddPostRoutine([] { Holder().reset(); });
    }
}

TEPSG_ImagesForm &TEPSG_ImagesForm::Instance()
{
    ActivateImages();
    return *Holder();
}

void TEPSG_ImagesForm::SetButtonImage(QAbstractButton *button, int index)
{
    if (!button)
        return;
    const auto &list = Instance().ButtonsImageList_24;
    if (index >= 0 && index < list.size()) {
        button->setIcon(list[index]);
        button->setIconSize(QSize(24, 24));
    }
}

} // namespace Gui
