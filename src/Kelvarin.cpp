// Program entry: the application object, "." as the decimal separator, the hooks through which
// the lower layers reach the user, and the one main window.
#include <exception>
#include <memory>

#include "Gui/Main/Application.h"
#include "Gui/Main/Main.h"
#include "Gui/MessageBoxes.h"
#include "Gui/UiHooks.h"

int main(int argc, char **argv)
{
    Gui::TApplication app(argc, argv);
    Gui::ForceDotDecimalSeparator();
    Gui::InstallUiHooks();

    std::unique_ptr<TMain> main;
    const bool built = Gui::RunEventHandler([&] {
        main = std::make_unique<TMain>(nullptr, QCoreApplication::arguments().mid(1));
        return true;
    });
    if (!built || main->StartupFailed())
        return 0;
    app.exec();
    // The main window goes before the application object.
    main.reset();
    return 0;
}
