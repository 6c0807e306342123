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
// tools/make_epsg_images.py).
QIcon Image(const char *name)
{
    return QIcon(QPixmap(QStringLiteral(":/epsg/") + QLatin1String(name)));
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
    ButtonsImageList_24 = {Image("button_crs_24"), Image("button_clear_24")};
    DBImageList_96 = {Image("db_reference_96"), Image("db_user_96"), Image("db_working_96"),
                      Image("db_copy_96")};
    DBImageList_48 = {Image("db_reference_48"), Image("db_user_48"), Image("db_working_48"),
                      Image("db_copy_48")};
    DBImageList_16 = {Image("db_reference_16"), Image("db_user_16"), Image("db_working_16")};
    EntityImageList_16 = {Image("deprecated_16")};
    IntegrityStatusImageList_16 = {Image("status_errors_16"), Image("status_clean_16"),
                                   Image("status_unchecked_16")};
    StatusImageList = {Image("status_errors_24"), Image("status_clean_24")};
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
