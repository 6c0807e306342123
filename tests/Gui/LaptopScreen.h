// The screens of scaled laptops, on which every window must open whole: 1366 x 768 at 125%
// (1093 x 614 logical pixels) and 1920 x 1080 at 150% (1280 x 720). A test executable makes the
// offscreen screen that size before its application starts, from a static initializer; ctest runs
// it once per screen, with LAPTOP_SCREEN naming the size ("1280x720").
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include <QByteArray>
#include <QSize>

#include "support/TestSupport.h"

namespace GuiTest {

// The size LAPTOP_SCREEN names ("1093x614" or "1280x720"), else `otherwise`.
inline QSize LaptopScreenSize(QSize otherwise)
{
    const char *given = std::getenv("LAPTOP_SCREEN");
    if (!given)
        return otherwise;
    const std::string text(given);
    if (text == "1280x720")
        return {1280, 720};
    if (text == "1093x614")
        return {1093, 614};
    return otherwise;
}

// Makes the offscreen screen `size` (at 96 dots per inch, framed windows); for a static
// initializer, as the application reads it when it starts. An empty size leaves the default.
inline bool MakeOffscreenScreen(QSize size)
{
    if (size.isEmpty())
        return false;
    static TestSupport::TempDir dir;
    const std::string config = (dir / "screen.json").string();
    std::ofstream(config) << R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": )" << size.width()
                          << R"(, "height": )" << size.height()
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
    return true;
}

} // namespace GuiTest
