// Pages of the network plot and of the log viewers: the preview is the printed page made
// smaller, every command first says when no printer is installed (looked up at each command),
// and one Printer Setup serves every print and preview of the run. Printed to PDF files.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "ComputationsFixture.h"
#include "Gui/Computations/NetworkPlot.h"
#include "Gui/Computations/PreviewForm.h"
#include "Gui/Shell/DialogForm.h"
#include "Gui/Shell/LogViewForm.h"
#include "Gui/Shell/LogViewFrame.h"
#include "Printers.h"

using namespace ComputationsTest;
using Domain::NetNode;
using Domain::NetObservation;

namespace {

namespace fs = std::filesystem;

void AnswerCaption(const std::string &text)
{
    WhenModalOf<TDialog>([text](TDialog *dialog) {
        dialog->findChild<QLineEdit *>("Edit1")->setText(QString::fromStdString(text));
        QTest::mouseClick(dialog->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
}

// A 6 x 5 grid of named nodes 40 m apart, each joined to its right and upper neighbour.
class PagePrintingTest : public ComputationsWindowTest {
protected:
    void SetUp() override
    {
        ComputationsWindowTest::SetUp();
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 6; ++col)
                names.push_back("P" + std::to_string(row * 6 + col + 1));
        for (int i = 0; i < 30; ++i)
            nodes.push_back(Node(i + 1, names[i].c_str(), 412000 + 40.0 * (i % 6), 5316000 + 40.0 * (i / 6)));
        for (int i = 0; i < 30; ++i) {
            if (i % 6 < 5)
                observations.push_back(Line(i, i + 1));
            if (i < 24)
                observations.push_back(Line(i, i + 6));
        }
        plot = std::make_unique<Gui::TNetworkPlot>(nullptr);
        plot->resize(600, 500);
        plot->PlotNetwork(nodes, observations, nullptr);
        Flush();
        plot->PlotNetwork(nodes, observations, nullptr);
    }
    void TearDown() override
    {
        plot.reset();
        ComputationsWindowTest::TearDown();
    }

    std::vector<std::string> names;
    std::vector<NetNode> nodes;
    std::vector<NetObservation> observations;
    std::unique_ptr<Gui::TNetworkPlot> plot;
};

bool DarkNear(const QImage &picture, QPointF at)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint p(static_cast<int>(std::lround(at.x())) + dx, static_cast<int>(std::lround(at.y())) + dy);
            if (picture.rect().contains(p) && qGray(picture.pixel(p)) < 128)
                return true;
        }
    return false;
}

// Each part of the preview lies where the printed page has it, reduced by the preview's width
// over the page's: the frame, the caption (so the fonts are the page's fonts made smaller) and
// every node; and the preview window stands in the middle of the screen with the page in its
// middle.
TEST_F(PagePrintingTest, ThePreviewIsThePrintedPageMadeSmaller)
{
    GuiTest::FakePrinters printers({"Office"});
    struct Paper {
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
    };
    for (const Paper paper : {Paper{QPageSize::A4, QPageLayout::Portrait},
                              Paper{QPageSize::A4, QPageLayout::Landscape},
                              Paper{QPageSize::Letter, QPageLayout::Landscape}}) {
        SCOPED_TRACE(QPageSize(paper.size).name().toStdString() +
                     (paper.orientation == QPageLayout::Portrait ? " portrait" : " landscape"));
        QPrinter &printer = GuiTest::PrintToPdf(dir / "page.pdf");
        printer.setPageSize(QPageSize(paper.size));
        printer.setPageOrientation(paper.orientation);

        AnswerCaption("Quarry north, epoch 3");
        plot->Print->trigger();
        const Gui::DrawnPage printed = plot->LastPrintedPage();
        ASSERT_FALSE(printed.frame.isEmpty());

        QRect window, available, image, inside;
        AnswerCaption("Quarry north, epoch 3");
        WhenModalOf<Gui::TPreview>([&](Gui::TPreview *preview) {
            window = preview->frameGeometry();
            available = preview->screen()->availableGeometry();
            image = preview->Image->geometry();
            inside = preview->rect();
            preview->close();
        });
        plot->PrintPreview->trigger();
        const Gui::DrawnPage previewed = plot->LastPreviewedPage();
        const QImage picture = plot->LastPreviewPage();
        ASSERT_EQ(previewed.size, picture.size());

        const double s = double(previewed.size.width()) / printed.size.width();
        EXPECT_NEAR(previewed.size.height(), printed.size.height() * s, 1.0);
        const auto near = [s](QPointF shown, QPointF onPage) {
            return std::abs(shown.x() - onPage.x() * s) <= 1.5 && std::abs(shown.y() - onPage.y() * s) <= 1.5;
        };
        EXPECT_TRUE(near(previewed.frame.topLeft(), printed.frame.topLeft()))
            << previewed.frame.left() << "," << previewed.frame.top() << " against "
            << printed.frame.left() * s << "," << printed.frame.top() * s;
        EXPECT_TRUE(near(previewed.frame.bottomRight(), printed.frame.bottomRight()))
            << previewed.frame.right() << "," << previewed.frame.bottom() << " against "
            << printed.frame.right() * s << "," << printed.frame.bottom() * s;
        EXPECT_NEAR(previewed.caption.height(), printed.caption.height() * s, 1.5);
        EXPECT_NEAR(previewed.caption.right(), printed.caption.right() * s, 2.0);
        EXPECT_NEAR(previewed.caption.left(), printed.caption.left() * s, 2.0);
        ASSERT_EQ(previewed.nodes.size(), printed.nodes.size());
        for (std::size_t i = 0; i < printed.nodes.size(); ++i)
            EXPECT_TRUE(near(previewed.nodes[i], printed.nodes[i]))
                << names[i] << " at " << previewed.nodes[i].x() << "," << previewed.nodes[i].y()
                << " against " << printed.nodes[i].x() * s << "," << printed.nodes[i].y() * s;
        // What the picture shows: the frame's edges and the node crosses in black.
        const QPointF middle = previewed.frame.center();
        EXPECT_TRUE(DarkNear(picture, {previewed.frame.left(), middle.y()}));
        EXPECT_TRUE(DarkNear(picture, {previewed.frame.right(), middle.y()}));
        EXPECT_TRUE(DarkNear(picture, {middle.x(), previewed.frame.bottom()}));
        for (const QPointF &node : previewed.nodes)
            EXPECT_TRUE(DarkNear(picture, node));

        // The window in the middle of the screen, the page in the middle of the window.
        EXPECT_LE(std::abs(window.center().x() - available.center().x()), 1) << window.x();
        EXPECT_LE(std::abs(window.center().y() - available.center().y()), 1) << window.y();
        EXPECT_EQ(image.size(), picture.size());
        EXPECT_LE(std::abs(image.center().x() - inside.center().x()), 1) << image.x();
        EXPECT_LE(std::abs(image.center().y() - inside.center().y()), 1) << image.y();
    }
}

// With no printer installed, every print, preview and Printer Setup says so before it asks for
// anything; a printer installed while the program runs serves the next command, and one removed
// is missed at the next.
TEST_F(PagePrintingTest, EveryCommandSaysFirstWhenNoPrinterIsInstalled)
{
    GuiTest::FakePrinters printers;
    Gui::ApplicationPrinter().setOutputFileName({}); // to a printer, as the program prints
    TLogView viewer(nullptr, true, "survey.log");
    viewer.AddLine("BRNG  P1  P2  45.0000");
    QWidget frameOwner;
    TLogViewFrame frame(&frameOwner, &frameOwner, "", "");
    frame.AddLine("Imported 30 stations");
    QStringList asked;
    GuiTest::WhenModalOpens([&asked](QWidget *w) {
        asked << w->metaObject()->className();
        w->close();
    });

    const std::string none = "\n\nNo printer is installed.";
    struct Command {
        const char *name;
        QAction *action;
        std::string said;
    };
    const std::vector<Command> commands = {
        {"plot Print", plot->Print, "Unable to print:" + none},
        {"plot Preview", plot->PrintPreview, "Unable to preview:" + none},
        {"plot Printer Setup", plot->PrinterSetup, "Unable to set up the printer:" + none},
        {"viewer Print", viewer.PopupMenuPrint, "Unable to print:" + none},
        {"frame Print", frame.PopupMenuPrint, "Unable to print:" + none}};
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        command.action->trigger();
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_EQ(boxes[0].text, command.said);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
    for (const QPointer<QTimer> &watcher : GuiTest::PendingModalWatchers())
        delete watcher.data();
    GuiTest::PendingModalWatchers().clear();

    // A printer is installed: the next commands find it. Printer Setup offers it, and Print goes
    // on to ask for its caption (cancelled here).
    printers.Install({"Office"});
    QStringList offered;
    WhenModal([](QWidget *w) { return w->objectName() == "PrinterSetupDialog"; }, [&offered](QWidget *dialog) {
        auto *box = dialog->findChild<QComboBox *>("PrinterBox");
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        dialog->close();
    });
    plot->PrinterSetup->trigger();
    EXPECT_EQ(offered, QStringList{"Office"});
    bool captionAsked = false;
    WhenModalOf<TDialog>([&captionAsked](TDialog *dialog) {
        captionAsked = dialog->windowTitle() == "Print Caption";
        dialog->reject();
    });
    plot->Print->trigger();
    EXPECT_TRUE(captionAsked);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());

    // And removed again: said once more.
    printers.Install({});
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    viewer.PopupMenuPrint->trigger();
    ASSERT_EQ(Gui::TakeMessageBoxRecords().size(), 1u);
}

// A print to a file needs no printer: with none installed the page still reaches its PDF.
TEST_F(PagePrintingTest, APrintToAFileNeedsNoPrinter)
{
    GuiTest::FakePrinters none;
    GuiTest::PrintToPdf(dir / "plot.pdf");
    AnswerCaption("Quarry");
    plot->Print->trigger();
    EXPECT_EQ(GuiTest::PdfPageSizes(dir / "plot.pdf").size(), 1u);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
}

// The printer, paper and orientation chosen in one Printer Setup serve every later print and
// preview: of this plot, of another plot window and of the log viewer.
TEST_F(PagePrintingTest, OnePrinterSetupServesEveryPrintAndPreview)
{
    GuiTest::FakePrinters printers({"Office", "Plotter"});
    QPrinter &printer = GuiTest::PrintToPdf(dir / "plot.pdf");
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);

    WhenModal([](QWidget *w) { return w->objectName() == "PrinterSetupDialog"; }, [](QWidget *dialog) {
        auto *printerBox = dialog->findChild<QComboBox *>("PrinterBox");
        EXPECT_EQ(printerBox->currentText(), "Office");
        printerBox->setCurrentText("Plotter");
        auto *paperBox = dialog->findChild<QComboBox *>("PaperBox");
        paperBox->setCurrentIndex(paperBox->findData(int(QPageSize::Letter)));
        dialog->findChild<QRadioButton *>("LandscapeBtn")->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
    plot->PrinterSetup->trigger();
    EXPECT_EQ(Gui::ChosenPrinter().printer, "Plotter");

    const std::vector<QSizeF> letterLandscape{QSizeF(792, 612)};
    AnswerCaption("Quarry");
    plot->Print->trigger();
    EXPECT_EQ(GuiTest::PdfPageSizes(dir / "plot.pdf"), letterLandscape);

    TLogView viewer(nullptr, true, "survey.log");
    viewer.AddLine("BRNG  P1  P2  45.0000");
    GuiTest::PrintToPdf(dir / "log.pdf");
    viewer.PopupMenuPrint->trigger();
    EXPECT_EQ(GuiTest::PdfPageSizes(dir / "log.pdf"), letterLandscape);

    // A plot window made after the choice previews the same page: wider than high.
    Gui::TNetworkPlot other(nullptr);
    other.resize(600, 500);
    other.PlotNetwork(nodes, observations, nullptr);
    AnswerCaption("Quarry");
    WhenModalOf<Gui::TPreview>([](Gui::TPreview *preview) { preview->close(); });
    other.PrintPreview->trigger();
    const QImage page = other.LastPreviewPage();
    const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Point);
    EXPECT_GT(paper.width(), paper.height());
    EXPECT_NEAR(double(page.width()) / page.height(), paper.width() / paper.height(), 0.01);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
}

} // namespace
