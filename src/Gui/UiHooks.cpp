#include "Gui/UiHooks.h"

#include <clocale>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QUrl>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"
#include "Utils/Stringutils.h"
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

namespace {

// The text a control shows, by its kind; empty for a control that shows none.
QString ControlText(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        return spin->text();
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->toPlainText();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    return {};
}

// Combo boxes and lists alike: clear, add every text in order, report how many there are.
template <class ItemControl>
int FillItems(const std::vector<std::string> &texts, ItemControl *control)
{
    if (!control)
        return 0;
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto &text : texts)
        list.append(QString::fromStdString(text));
    control->clear();
    control->addItems(list);
    return control->count();
}

} // namespace

std::string GetTrimmedControlText(const QWidget *control)
{
    return control ? TrimText(ControlText(control).toStdString()) : std::string();
}

double ControlTextToFloat(const QWidget *control, double defaultValue)
{
    return TrimmedTextToFloat(GetTrimmedControlText(control), defaultValue);
}

int ControlTextToInt(const QWidget *control, int defaultValue)
{
    return TrimmedTextToInt(GetTrimmedControlText(control), defaultValue);
}

bool IsChecked(const QAbstractButton *checkBox) { return checkBox && checkBox->isChecked(); }

int FillStrings(const std::vector<std::string> &texts, QComboBox *control)
{
    return FillItems(texts, control);
}

int FillStrings(const std::vector<std::string> &texts, QListWidget *control)
{
    return FillItems(texts, control);
}

} // namespace Gui
