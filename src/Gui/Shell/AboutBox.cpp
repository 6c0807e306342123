#include "Gui/Shell/AboutBox.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Gui/Colours.h"
#include "Utils/DateTime.h"
#include "Utils/Systemutils.h"
#include "Utils/Versioninfoutils.h"

namespace Gui {
namespace {

QLabel *Link(QWidget *parent, const QString &text, const char *name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    QFont f("Tahoma");
    f.setUnderline(true);
    l->setFont(f);
    SetTextColour(l, LinkColour(l->palette()));
    return l;
}

// A push button never smaller than its designed size nor than its text needs at the font it has.
// As its hint, not as a fixed minimum, so that it follows a change of the desktop's font.
class DesignedButton : public QPushButton {
public:
    DesignedButton(const QString &text, QSize designed, QWidget *parent)
        : QPushButton(text, parent), designed_(designed)
    {
    }
    QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo(designed_); }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QSize designed_;
};

const QSize DesignedBoxSize(453, 409);

} // namespace

double TAboutBox::ProgramBuildDateValue()
{
    return ProgramBuildDate;
}

TAboutBox::TAboutBox(QWidget *owner, const std::string &caption, double buildDate) : QDialog(owner)
{
    setObjectName("AboutBox");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(DesignedBoxSize);

    MainPanel = new QWidget(this);
    MainPanel->setObjectName("MainPanel");
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(13);
    MainPanel->setFont(tahoma);
    HeaderPanel = new QWidget(MainPanel);
    HeaderPanel->setObjectName("HeaderPanel");
    HeaderPanel->setFixedHeight(64);
    ApplicationIcon = new QLabel(HeaderPanel);
    ApplicationIcon->setObjectName("ApplicationIcon");
    ApplicationIcon->setFixedSize(33, 33);
    Title = new QLabel(tr("Title"), HeaderPanel);
    Title->setObjectName("Title");
    Title->setAlignment(Qt::AlignCenter);
    QFont bold("Tahoma");
    bold.setPixelSize(16);
    bold.setBold(true);
    Title->setFont(bold);
    auto *hl = new QHBoxLayout(HeaderPanel);
    hl->setContentsMargins(18, 0, 18, 0);
    hl->addWidget(ApplicationIcon);
    hl->addWidget(Title, 1);

    InfoPanel = new QWidget(MainPanel);
    InfoPanel->setObjectName("InfoPanel");
    VersionCaption = new QLabel(tr("Version:"), InfoPanel);
    Version = new QLabel(InfoPanel);
    Version->setObjectName("Version");
    BuildDateCaption = new QLabel(tr("Build date:"), InfoPanel);
    BuildDateCaption->setObjectName("BuildDateCaption");
    BuildDate = new QLabel(InfoPanel);
    BuildDate->setObjectName("BuildDate");
    WebsiteCaption = new QLabel(tr("Website:"), InfoPanel);
    WebLink = Link(InfoPanel, QString(), "WebLink");
    TechnicalSupportCaption = new QLabel(tr("Technical support:"), InfoPanel);
    EmailLink = Link(InfoPanel, QString(), "EmailLink");
    auto *grid = new QGridLayout(InfoPanel);
    grid->setContentsMargins(18, 18, 18, 0);
    grid->setColumnMinimumWidth(0, 140);
    grid->addWidget(VersionCaption, 0, 0);
    grid->addWidget(Version, 0, 1);
    grid->addWidget(BuildDateCaption, 1, 0);
    grid->addWidget(BuildDate, 1, 1);
    grid->setRowMinimumHeight(2, 100); // the rows keep their places when the date is hidden
    grid->addWidget(WebsiteCaption, 3, 0);
    grid->addWidget(WebLink, 3, 1);
    grid->addWidget(TechnicalSupportCaption, 4, 0);
    grid->addWidget(EmailLink, 4, 1);
    grid->setRowStretch(5, 1);

    FooterPanel = new QWidget(MainPanel);
    FooterPanel->setObjectName("FooterPanel");
    FooterPanel->setFixedHeight(56);
    Copyright = new QLabel(FooterPanel);
    Copyright->setObjectName("Copyright");
    Copyright->setAlignment(Qt::AlignCenter);
    auto *fl = new QVBoxLayout(FooterPanel);
    fl->addWidget(Copyright);

    auto *ml = new QVBoxLayout(MainPanel);
    ml->setContentsMargins(10, 0, 0, 0);
    ml->addWidget(HeaderPanel);
    ml->addWidget(InfoPanel, 1);
    ml->addWidget(FooterPanel);

    ButtonsPanel = new QWidget(this);
    ButtonsPanel->setObjectName("ButtonsPanel");
    OKButton = new DesignedButton(tr("OK"), QSize(82, 25), ButtonsPanel);
    OKButton->setObjectName("OKButton");
    OKButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    OKButton->setDefault(true);
    auto *bl = new QHBoxLayout(ButtonsPanel);
    // As designed, and higher where the desktop's font needs it for the button's text (a fixed
    // minimum height would squeeze the button instead).
    bl->addStrut(49);
    bl->addStretch(1);
    bl->addWidget(OKButton);
    bl->addStretch(1);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(MainPanel, 1);
    main->addWidget(ButtonsPanel);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    FitToContents();

    // 1. to 4.
    setWindowTitle(QString::fromStdString(caption));
    ApplicationIcon->setPixmap(QApplication::windowIcon().pixmap(33, 33));
    Title->setText(QString::fromStdString(GetProgramName()));
    // The version as the main window's caption and the update check say it, so the program
    // never names itself by two versions.
    const Utils::VersionInfo info;
    Version->setText(QString::fromStdString(GetProgramVersion()));
    // 5. The copyright line of the version information, which begins "Copyright".
    Copyright->setText(QString::fromStdString(info.GetLegalCopyright()));
    // 6. and 7. The texts shown; the addresses are what the clicks open.
    WebLink->setText(CompanyWebHost);
    WebLink->setToolTip(CompanyWebAddress);
    EmailLink->setText(CompanySupportMail);
    EmailLink->setToolTip(QString("mailto:") + CompanySupportMail);
    WebLink->installEventFilter(this);
    EmailLink->installEventFilter(this);
    // 8.
    if (buildDate < 1) {
        BuildDate->hide();
        BuildDateCaption->hide();
    } else {
        const DateTimeParts d = DecodeDateTime(buildDate);
        BuildDate->setText(QLocale().toString(QDate(d.year, d.month, d.day), QLocale::ShortFormat));
    }
}

void TAboutBox::FitToContents()
{
    // Not resizable: the designed size, or larger where the panels' texts need more at the
    // desktop's font, so that no control is squeezed below its own size.
    layout()->invalidate();
    setFixedSize(DesignedBoxSize.expandedTo(layout()->minimumSize()));
}

void TAboutBox::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitToContents();
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    OKButton->setFocus();
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == WebLink)
            WebClick();
        else if (watched == EmailLink)
            EmailClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::WebClick()
{
    ShellOpen(CompanyWebAddress, "");
}

void TAboutBox::EmailClick()
{
    ShellOpen(std::string("mailto:") + CompanySupportMail, "");
}

} // namespace Gui

void ShowAboutBox(const std::string &caption)
{
    Gui::TAboutBox box(nullptr, caption);
    box.exec();
}
