#include "Gui/UiHooks.h"

#include <clocale>

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"
#include "Utils/UiHooks.h"

namespace Gui {
namespace {

// Shows the core's screen cursor as one override cursor of the application: pushed when a
// cursor other than the default comes up, changed while it stays, popped for the default.
void ShowScreenCursor(int cursor)
{
    static bool pushed = false;
    if (cursor == App::crDefault) {
        if (pushed)
            QGuiApplication::restoreOverrideCursor();
        pushed = false;
        return;
    }
    const Qt::CursorShape shape = cursor == App::crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor;
    if (pushed) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        pushed = true;
    }
}

} // namespace

QUrl ShellUrlFor(const std::string &pathOrUrl)
{
    const QString text = QString::fromStdString(pathOrUrl);
    // A scheme has at least two letters, so a Windows drive letter ("C:\...") stays a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch())
        return QUrl(text, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

void InstallUiHooks()
{
    Utils::SetErrorBoxHook([](const std::string &text, int buttons) { return ErrorBox(text, buttons); });
    Utils::SetShellOpenHook([](const std::string &path) {
        return !path.empty() && QDesktopServices::openUrl(ShellUrlFor(path));
    });
    App::SetScreenCursorHook(ShowScreenCursor);
}

void ForceDotDecimalSeparator() { std::setlocale(LC_NUMERIC, "C"); }

} // namespace Gui
