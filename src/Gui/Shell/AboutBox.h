// The about box: the program's name, icon, version, build date and copyright, and links to the
// maker's web site and support mailbox, which open with the desktop shell.
#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace Gui {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // `buildDate` as a date-time; below 1 hides the build-date row.
    TAboutBox(QWidget *owner, const std::string &caption, double buildDate = ProgramBuildDateValue());

    static double ProgramBuildDateValue();

    QWidget *MainPanel = nullptr;
    QWidget *HeaderPanel = nullptr;
    QLabel *Title = nullptr;
    QLabel *ApplicationIcon = nullptr;
    QWidget *InfoPanel = nullptr;
    QLabel *VersionCaption = nullptr;
    QLabel *Version = nullptr;
    QLabel *BuildDateCaption = nullptr;
    QLabel *BuildDate = nullptr;
    QLabel *WebsiteCaption = nullptr;
    QLabel *WebLink = nullptr;
    QLabel *TechnicalSupportCaption = nullptr;
    QLabel *EmailLink = nullptr;
    QWidget *FooterPanel = nullptr;
    QLabel *Copyright = nullptr;
    QWidget *ButtonsPanel = nullptr;
    QPushButton *OKButton = nullptr;

public slots:
    void WebClick();
    void EmailClick();

private:
    void FitToContents();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Gui

// Shows the about box modally with the caption given (the main window's caption).
void ShowAboutBox(const std::string &caption);
