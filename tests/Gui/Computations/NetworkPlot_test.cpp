// The network plot: ellipse classes, mouse bearings and XOR drag feedback, zoom rectangles,
// the saved bitmap, the preview page and a page printed to PDF.
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ComputationsFixture.h"
#include "Gui/Computations/NetworkPlot.h"
#include "Gui/Computations/PreviewForm.h"
#include "Gui/Shell/DialogForm.h"
#include "Printers.h"

using namespace ComputationsTest;
using Domain::NetNode;
using Domain::NetObservation;
using Domain::NodeEllipse;

namespace {

// Answers the caption dialog with a text and OK.
void AnswerCaption(const std::string &text)
{
    WhenModalOf<TDialog>([text](TDialog *dialog) {
        dialog->findChild<QLineEdit *>("Edit1")->setText(QString::fromStdString(text));
        QTest::mouseClick(dialog->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
}

// Types the path into the file dialog and presses Return.
void AnswerFileDialog(const std::filesystem::path &path)
{
    WhenModalOf<QFileDialog>([path](QFileDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(path.string()));
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

class NetworkPlotTest : public ComputationsWindowTest {
protected:
    void SetUp() override
    {
        ComputationsWindowTest::SetUp();
        nodes = {Node(1, "A", 0, 0), Node(2, "B", 100, 0), Node(3, "C", 100, 100),
                 Node(4, "D", 0, 100)};
        observations = {Line(0, 1), Line(1, 2), Line(2, 3), Line(3, 0), Line(0, 2)};
        ellipses = {{4.99, 2, 0.3}, {5.0, 3, 0}, {19.99, 1, 1}, {100, 50, 0}};
        plot = std::make_unique<Gui::TNetworkPlot>(nullptr);
        plot->resize(600, 500);
        plot->PlotNetwork(nodes, observations, &ellipses);
        Flush();
        plot->PlotNetwork(nodes, observations, &ellipses);
    }
    void TearDown() override
    {
        plot.reset();
        ComputationsWindowTest::TearDown();
    }
    QPoint At(int node) const
    {
        return {plot->Positions().column[node], plot->Positions().row[node]};
    }
    QString Panel(int i) const { return plot->Panels[i]->text(); }

    std::vector<NetNode> nodes;
    std::vector<NetObservation> observations;
    std::vector<NodeEllipse> ellipses;
    std::unique_ptr<Gui::TNetworkPlot> plot;
};

} // namespace

TEST_F(NetworkPlotTest, EllipsesAreDrawnInTheClassOfTheirSize)
{
    EXPECT_EQ(plot->DrawnEllipseClasses(), (std::vector<int>{0, 1, 2, -1}));
    // Node B's ellipse (5 m, class 1, yellow) is drawn 2 pixels per metre east of it.
    // Node B's ellipse (5 m, class 1) is drawn in yellow, its semi-major axis 2 pixels per metre
    // along its orientation (north); node A's (class 0) has none of it.
    auto yellowNear = [this](int node) {
        const QPoint p = At(node);
        int count = 0;
        for (int dx = -14; dx <= 14; ++dx)
            for (int dy = -14; dy <= 14; ++dy)
                count += plot->PlotImage().pixelColor(p.x() + dx, p.y() + dy) == QColor(255, 255, 0);
        return count;
    };
    EXPECT_GT(yellowNear(1), 10);
    EXPECT_EQ(yellowNear(0), 0);
    EXPECT_EQ(plot->PlotImage().pixelColor(At(1) + QPoint(0, -10)), QColor(255, 255, 0));
    EXPECT_EQ(plot->NumVisNodes->text(), "4");
    EXPECT_EQ(plot->NumGoodObs->text(), "5");

    // Handed over without ellipses, none is drawn.
    plot->PlotNetwork(nodes, observations, nullptr);
    EXPECT_EQ(plot->DrawnEllipseClasses(), (std::vector<int>(4, -1)));
}

TEST_F(NetworkPlotTest, MeasuringGivesTheBearingAndLeavesNoTrace)
{
    const QImage before = plot->PlotImage().copy();
    const QPoint centre = (At(0) + At(2)) / 2 + QPoint(3, 3);
    struct Case {
        QPoint move;
        const char *bearing;
    };
    for (const Case &c : {Case{{0, -40}, "Bearing: 0.0"}, Case{{40, 0}, "Bearing: 90.0"},
                          Case{{0, 40}, "Bearing: 180.0"}, Case{{-40, 0}, "Bearing: 270.0"},
                          Case{{0, 0}, "Bearing: 180.0"}}) {
        QTest::mousePress(plot->Image, Qt::RightButton, {}, centre);
        QTest::mouseMove(plot->Image, centre + c.move);
        EXPECT_EQ(Panel(5), c.bearing);
        if (c.move != QPoint(0, 0)) {
            EXPECT_NE(plot->PlotImage(), before); // the measuring line is on the image
        }
        QTest::mouseRelease(plot->Image, Qt::RightButton, {}, centre + c.move);
        EXPECT_EQ(plot->PlotImage(), before) << c.bearing;
    }
    QTest::mousePress(plot->Image, Qt::RightButton, {}, centre);
    QTest::mouseMove(plot->Image, centre + QPoint(0, -40));
    const double metres = 40 / plot->Layout().y_scale;
    EXPECT_EQ(Panel(4).toStdString(), "Dist: " + QString::number(metres, 'f', 1).toStdString());
    EXPECT_EQ(Panel(2), "dX: 0.0");
    QTest::mouseRelease(plot->Image, Qt::RightButton, {}, centre + QPoint(0, -40));
}

TEST_F(NetworkPlotTest, AZoomRectangleHidesTheNodesOutsideIt)
{
    // A press and release without moving hides nothing.
    const QPoint empty = (At(0) + At(2)) / 2;
    QTest::mouseMove(plot->Image, empty);
    QTest::mousePress(plot->Image, Qt::LeftButton, {}, empty);
    QTest::mouseRelease(plot->Image, Qt::LeftButton, {}, empty);
    EXPECT_FALSE(plot->IsZoomed());
    EXPECT_EQ(plot->NumVisNodes->text(), "4");

    // A rectangle round node C alone.
    const QPoint c = At(2);
    const QPoint start = c + QPoint(-15, -15);
    QTest::mouseMove(plot->Image, start);
    QTest::mousePress(plot->Image, Qt::LeftButton, {}, start);
    QTest::mouseMove(plot->Image, c + QPoint(15, 15));
    QTest::mouseRelease(plot->Image, Qt::LeftButton, {}, c + QPoint(15, 15));
    EXPECT_TRUE(plot->IsZoomed());
    EXPECT_EQ(plot->NumVisNodes->text(), "1");
    // A single node spans 2 units on each axis around it.
    EXPECT_DOUBLE_EQ(plot->Layout().x_min, 99);
    EXPECT_DOUBLE_EQ(plot->Layout().x_max, 101);

    QTest::mouseClick(plot->ZoomOriginalBtn, Qt::LeftButton);
    EXPECT_FALSE(plot->IsZoomed());
    EXPECT_EQ(plot->NumVisNodes->text(), "4");
}

TEST_F(NetworkPlotTest, SaveWritesTheImageAsABitmap)
{
    EXPECT_FALSE(plot->Save->isEnabled());
    AnswerCaption("Survey of the Four Corners");
    plot->SavePreview->trigger();
    EXPECT_TRUE(plot->Save->isEnabled());
    EXPECT_EQ(plot->Caption(), "Survey of the Four Corners");
    // The page style: white background.
    EXPECT_EQ(plot->PlotImage().pixelColor(1, 1), QColor(Qt::white));

    const auto file = dir / "plot.bmp";
    AnswerFileDialog(file);
    plot->Save->trigger();
    QImage saved(QString::fromStdString(file.string()), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), plot->PlotImage());

    // Monochrome saves one bit per pixel.
    plot->Monochrome->trigger();
    const auto monoFile = dir / "mono.bmp";
    AnswerFileDialog(monoFile);
    plot->Save->trigger();
    QImage mono(QString::fromStdString(monoFile.string()), "BMP");
    EXPECT_EQ(mono.depth(), 1);
    EXPECT_EQ(mono.convertToFormat(QImage::Format_RGB32), plot->PlotImage());

    // Off again: no caption dialog, Save disabled, the screen style back.
    plot->SavePreview->trigger();
    EXPECT_FALSE(plot->Save->isEnabled());
    EXPECT_EQ(plot->PlotImage().pixelColor(1, 1), QColor(Qt::black));
}

TEST_F(NetworkPlotTest, APageIsPrintedToPdfAndPreviewedWithoutDisturbingTheScreen)
{
    GuiTest::FakePrinters printers({"Office"});
    const auto pdf = dir / "plot.pdf";
    QPrinter &printer = GuiTest::PrintToPdf(pdf);
    // The screen plot as it stands: what neither page may change.
    const auto columns = plot->Positions().column;
    const auto rows = plot->Positions().row;
    const QImage screen = plot->PlotImage().copy();
    const QString nodeCount = plot->NumVisNodes->text(), obsCount = plot->NumGoodObs->text();
    ASSERT_EQ(nodeCount, "4");
    ASSERT_EQ(obsCount, "5");
    const auto unchanged = [&] {
        EXPECT_EQ(plot->Positions().column, columns);
        EXPECT_EQ(plot->Positions().row, rows);
        EXPECT_EQ(plot->PlotImage(), screen);
        EXPECT_EQ(plot->Image->size(), screen.deviceIndependentSize().toSize());
        EXPECT_EQ(plot->NumVisNodes->text(), nodeCount);
        EXPECT_EQ(plot->NumGoodObs->text(), obsCount);
    };

    AnswerCaption("Printed");
    plot->Print->trigger();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    EXPECT_EQ(printer.docName(), "Kelvarin_Printed");
    unchanged();

    // The preview: a page in the printer's proportions, shown modally and closed.
    AnswerCaption("Previewed");
    WhenModalOf<Gui::TPreview>([](Gui::TPreview *preview) { preview->close(); });
    plot->PrintPreview->trigger();
    const QImage page = plot->LastPreviewPage();
    ASSERT_FALSE(page.isNull());
    const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Point);
    EXPECT_NEAR(double(page.height()) / page.width(), paper.height() / paper.width(), 0.01);
    EXPECT_EQ(page.pixelColor(1, 1), QColor(Qt::white));
    unchanged();

    // A cancelled print caption prints nothing.
    std::filesystem::remove(pdf);
    WhenModalOf<TDialog>([](TDialog *dialog) { dialog->reject(); });
    plot->Print->trigger();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(NetworkPlotTest, ViewOptionsHeightsLabelsTrueScaleAndWidening)
{
    // Zoom Out X widens the x range by a tenth, half on each side.
    const double width = plot->Layout().x_max - plot->Layout().x_min;
    QTest::mouseClick(plot->ZoomOutXBtn, Qt::LeftButton);
    EXPECT_NEAR(plot->Layout().x_max - plot->Layout().x_min, 1.1 * width, 1e-9);
    EXPECT_NEAR(plot->Layout().x_min, -0.05 * width, 1e-9);

    // Both axes at one scale: the zoom-out buttons are off until the button is released.
    QTest::mouseClick(plot->TrueScaleBtn, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(plot->Layout().x_scale, plot->Layout().y_scale);
    EXPECT_FALSE(plot->ZoomOutXBtn->isEnabled());
    QTest::mouseClick(plot->TrueScaleBtn, Qt::LeftButton);
    EXPECT_TRUE(plot->ZoomOutYBtn->isEnabled());

    // Heights: the readouts say Z.
    nodes[2].height = 50;
    QTest::mouseClick(plot->PlotHeightsBtn, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(plot->Layout().y_max, 50);
    const QPoint centre = (At(0) + At(1)) / 2 + QPoint(0, -20);
    QTest::mousePress(plot->Image, Qt::RightButton, {}, centre);
    QTest::mouseMove(plot->Image, centre + QPoint(0, -10));
    EXPECT_TRUE(Panel(1).startsWith("Z: "));
    EXPECT_TRUE(Panel(3).startsWith("dZ: "));
    QTest::mouseRelease(plot->Image, Qt::RightButton, {}, centre + QPoint(0, -10));

    // Labels off leave no text; on again they move round the node.
    const QImage labelled = plot->PlotImage().copy();
    QTest::mouseClick(plot->PlotLabelsBtn, Qt::LeftButton);
    const QImage bare = plot->PlotImage().copy();
    EXPECT_NE(bare, labelled);
    QTest::mouseClick(plot->PlotLabelsBtn, Qt::LeftButton);
    EXPECT_NE(plot->PlotImage(), labelled);
    EXPECT_NE(plot->PlotImage(), bare);
}

TEST_F(NetworkPlotTest, HoverListsTheNodesUnderTheMouseAndClicksStepThroughThem)
{
    // Two nodes on one pixel.
    nodes.push_back(Node(5, "E", 100, 0));
    ellipses.push_back({1, 1, 0});
    plot->PlotNetwork(nodes, observations, &ellipses);
    const QPoint b = At(1);
    ASSERT_EQ(At(4), b);

    QTest::mouseMove(plot->Image, b);
    EXPECT_TRUE(plot->HintWindow->isVisible());
    EXPECT_EQ(plot->HintLabel->text(), "2 B;  5 E");

    QTest::mousePress(plot->Image, Qt::LeftButton, {}, b);
    const QString first = plot->HintLabel->text();
    QTest::mouseRelease(plot->Image, Qt::LeftButton, {}, b);
    EXPECT_FALSE(plot->HintWindow->isVisible());
    QTest::mouseMove(plot->Image, b);
    QTest::mousePress(plot->Image, Qt::LeftButton, {}, b);
    const QString second = plot->HintLabel->text();
    QTest::mouseRelease(plot->Image, Qt::LeftButton, {}, b);
    // Successive clicks describe one node, then the other.
    const QStringList both{first, second};
    EXPECT_TRUE(both.contains("No: 1\nName: B\nE: 100.000\nN: 0.000\nSMA: 5.0")) << both.join(" | ").toStdString();
    EXPECT_TRUE(both.contains("No: 4\nName: E\nE: 100.000\nN: 0.000\nSMA: 1.0")) << both.join(" | ").toStdString();
    EXPECT_FALSE(plot->IsZoomed()); // a press on a node starts no zoom rectangle
}

// Eastings of seven digits on a narrow page: a label per tick would run into its neighbours.
TEST_F(NetworkPlotTest, EastingLabelsAreThinnedUntilNoneOverlapAndEveryNetworkHasItsOwnCaption)
{
    std::vector<NetNode> wide = {Node(1, "P1", 1000990, 5000000), Node(2, "P2", 1001530, 5000000),
                                 Node(3, "P3", 1001530, 5000300)};
    std::vector<NetObservation> lines = {Line(0, 1), Line(1, 2)};
    plot->PlotNetwork(wide, lines, nullptr);
    AnswerCaption("Quarry");
    plot->SavePreview->trigger(); // the page view, with its axes
    EXPECT_EQ(plot->Caption(), "Quarry");
    for (int width : {400, 500, 900}) {
        SCOPED_TRACE(width);
        plot->resize(width, 400);
        plot->PlotNetwork(wide, lines, nullptr); // the same network again, as after an adjustment
        Flush();
        const std::vector<QRect> &labels = plot->DrawnXLabels();
        ASSERT_GE(labels.size(), 1u);
        for (size_t i = 1; i < labels.size(); ++i)
            EXPECT_LT(labels[i - 1].right(), labels[i].left()) << "labels " << i - 1 << " and " << i;
    }
    // The caption typed for this network stays with it, but not with the next one.
    EXPECT_EQ(plot->Caption(), "Quarry");
    plot->PlotNetwork(nodes, observations, nullptr);
    EXPECT_EQ(plot->Caption(), "");
}

// A notice longer than a small plot is wide goes on over more lines, its box inside the drawing,
// on the screen and in the page view.
TEST_F(NetworkPlotTest, ANoticeGoesOnOverMoreLinesInsideASmallPlot)
{
    const std::string notice = "No redundancy: the observations are not tested";
    plot->PlotNetwork(nodes, observations, &ellipses, notice);
    const QRect oneLine = plot->DrawnNotice();
    ASSERT_FALSE(oneLine.isEmpty());

    plot->resize(260, 300);
    ASSERT_TRUE(GuiTest::WaitFor([this] { return plot->width() == 260; })) << plot->width();
    plot->PlotNetwork(nodes, observations, &ellipses, notice);
    const auto inside = [this] {
        const QRect image(QPoint(0, 0), plot->PlotImage().deviceIndependentSize().toSize());
        return image.contains(plot->DrawnNotice());
    };
    EXPECT_LT(plot->PlotImage().deviceIndependentSize().width(), oneLine.right());
    EXPECT_TRUE(inside()) << plot->DrawnNotice().right();
    EXPECT_GT(plot->DrawnNotice().height(), oneLine.height());

    AnswerCaption("Quarry");
    plot->SavePreview->trigger();
    ASSERT_FALSE(plot->DrawnNotice().isEmpty());
    EXPECT_TRUE(inside()) << plot->DrawnNotice().left() << ".." << plot->DrawnNotice().right() << " x " << plot->DrawnNotice().top() << ".." << plot->DrawnNotice().bottom() << " in " << plot->PlotImage().deviceIndependentSize().width() << "x" << plot->PlotImage().deviceIndependentSize().height();
}
