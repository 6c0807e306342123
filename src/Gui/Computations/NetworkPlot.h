// The plot of one adjustment network: every observation a line between its nodes, every node a
// cross with its name, and after an adjustment each node's error ellipse coloured by its size.
//
// The plot never copies the network: it keeps the adjustment window's tables (which stay valid
// and unchanged until the window's next hand-over) and reads them at every drawing. It is drawn
// with QPainter into an image; the drag feedback (zoom rectangle, measuring line) is drawn on it
// with an exclusive-or raster operation, so drawing it twice removes it without a redraw.
//
// The same drawing serves three page commands: the save view (the window itself shows the page
// style, and "Save" writes the image as a bitmap), the print preview and printing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QWidget>

#include "Domain/Computations/NetworkData.h"
#include "Domain/Computations/PlotData.h"

class QAction;
class QColorDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QPainter;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace Gui {

class TPreview;

// Where a page drawing put its parts, in the pixels of the page it was drawn on (the printer's
// page, or the preview's picture).
struct DrawnPage {
    QSize size;
    QRectF frame;
    QRectF caption;
    std::vector<QPointF> nodes;
};

class TNetworkPlot : public QWidget {
    Q_OBJECT
public:
    explicit TNetworkPlot(QWidget *owner);
    ~TNetworkPlot() override;

    // The hand-over: the tables to draw (not owned; `ellipses` one per node, or null). Every node
    // is shown again, the plot is drawn with a new layout and the window is shown.
    // `notice`: what the drawing must say about the results (not final, not tested), on the
    // screen and on every page printed or saved; empty for none.
    void PlotNetwork(const std::vector<Domain::NetNode> &nodes,
                     const std::vector<Domain::NetObservation> &observations,
                     const std::vector<Domain::NodeEllipse> *ellipses,
                     const std::string &notice = std::string());
    // The one drawing routine; with `relayout` the canvas and plot sizes are taken again.
    void DrawPlot(bool relayout);

    // ---- Controls (object names as here) ----
    QMenuBar *MainMenu = nullptr;
    QWidget *ToolBar = nullptr;
    QToolButton *ZoomOriginalBtn = nullptr;
    QToolButton *TrueScaleBtn = nullptr;
    QToolButton *ZoomOutYBtn = nullptr;
    QToolButton *ZoomOutXBtn = nullptr;
    QToolButton *PlotHeightsBtn = nullptr;
    QToolButton *PlotLabelsBtn = nullptr;
    QLabel *NumVisNodes = nullptr;
    QLabel *NumGoodObs = nullptr;
    QLabel *Ellipse[4] = {};
    QScrollArea *ImageBase = nullptr;
    QLabel *Image = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *Panels[7] = {};
    QAction *SavePreview = nullptr;
    QAction *Save = nullptr;
    QAction *PrintPreview = nullptr;
    QAction *Print = nullptr;
    QAction *PrinterSetup = nullptr;
    QAction *BackgroundColour = nullptr;
    QAction *FontColour = nullptr;
    QAction *NodeColour = nullptr;
    QAction *ObsColour = nullptr;
    QAction *Monochrome = nullptr;
    QAction *LabelSelect = nullptr;
    QAction *IncreaseSize = nullptr;
    QAction *DecreaseSize = nullptr;
    QAction *ShowToolbar = nullptr;
    QAction *FileExit = nullptr;
    QWidget *HintWindow = nullptr;
    QLabel *HintLabel = nullptr;
    QColorDialog *ColourDialog = nullptr;
    QFileDialog *SaveDialog = nullptr;

    // ---- What the tests and the page commands read ----
    const QImage &PlotImage() const { return m_image; }
    const Domain::PlotLayout &Layout() const { return m_layout; }
    const Domain::PlotPositions &Positions() const { return m_positions; }
    int NodeCount() const { return m_nodeCount; }
    int ObservationCount() const { return m_observationCount; }
    bool HasEllipses() const { return m_ellipses != nullptr; }
    const std::string &Caption() const { return m_caption; }
    const std::string &Notice() const { return m_notice; }
    // Where the notice was drawn in the last drawing (empty when there was none).
    QRect DrawnNotice() const { return m_drawnNotice; }
    bool IsZoomed() const { return m_zoomed; }
    // The ellipse colour class of each node in the last drawing (-1 none), in table order.
    const std::vector<int> &DrawnEllipseClasses() const { return m_drawnClasses; }
    // Where the easting labels under the plot were drawn in the last drawing, left to right.
    const std::vector<QRect> &DrawnXLabels() const { return m_drawnXLabels; }
    QColor EllipseColour(int ellipseClass) const { return m_ellipseColours[ellipseClass & 3]; }
    QColor BackgroundColourValue() const { return m_background; }
    // The last preview page (kept after its window closed, for the tests).
    const QImage &LastPreviewPage() const { return m_lastPreview; }
    // Where the last printed page and the last preview page put the frame, caption and nodes.
    const DrawnPage &LastPrintedPage() const { return m_printedPage; }
    const DrawnPage &LastPreviewedPage() const { return m_previewedPage; }

public slots:
    void FormResize();
    void FileExitClick();
    void ZoomOriginalBtnClick();
    void ZoomOutXBtnClick();
    void ZoomOutYBtnClick();
    void TrueScaleBtnClick();
    void PlotHeightsBtnClick();
    void PlotLabelsBtnClick();
    void LabelSizeClick(int tag);
    void NodeColourClick();
    void ObsColourClick();
    void BackgroundColourClick();
    void FontColourClick();
    void EllipseMouseDown(int tag);
    void MonochromeClick();
    void ShowToolbarClick();
    // Both "Preview" items; `fromPrintMenu` tells which.
    void PreviewClick(bool fromPrintMenu);
    void SaveClick();
    void PrintClick();
    void PrinterSetupClick();

    // Mouse on the image, in image pixels; `screen` the position on the screen (hints).
    void ImageMouseDown(Qt::MouseButton button, QPoint position, QPoint screen);
    void ImageMouseMove(QPoint position, QPoint screen);
    void ImageMouseUp(Qt::MouseButton button, QPoint position);
    void ImageMouseLeave();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    bool PageStyle() const { return m_saveView || m_preview || m_printing; }
    // The pen of the frame, ticks and text: one pixel of the page, and at least one pixel of the
    // preview, which shows the page reduced.
    QPen PagePen(const QColor &colour) const { return QPen(colour, m_preview ? 0 : 1); }
    void AdjustColours();
    // Draws everything onto `canvas` of the current canvas size.
    void DrawOn(QPainter &canvas, int pixelsPerInch);
    void DrawNetwork(QPainter &canvas, int pixelsPerInch);
    void DrawNotice(QPainter &canvas);
    void DrawPageFrame(QPainter &canvas);
    void DrawAxes(QPainter &canvas, int pixelsPerInch);
    void ComputeLayout(QPainter &canvas);
    void ShowImage();
    void DrawDragRectangle();
    void DrawDragLine();
    void ShowHint(const QString &text, const QRect &rect);
    void HideHint();
    bool ChooseColour(QColor &colour);
    // Page commands: the caption dialog; one page of `printer` drawn into a preview (shown
    // modally) or onto the printer, as the preview and printing flags say.
    void AskCaption(const char *dialogCaption, bool *confirmed);
    void DrawPage(QPrinter &printer);

    // Network (not owned).
    const std::vector<Domain::NetNode> *m_nodes = nullptr;
    const std::vector<Domain::NetObservation> *m_observations = nullptr;
    const std::vector<Domain::NodeEllipse> *m_ellipses = nullptr;
    int m_nodeCount = 0;
    int m_observationCount = 0;

    // Options and view.
    Domain::PlotWidening m_xWidening, m_yWidening;
    bool m_heights = false;
    bool m_labels = true;
    bool m_printing = false;
    bool m_preview = false;
    bool m_saveView = false;
    bool m_measuring = false;
    bool m_zoomRectangle = false;
    bool m_zoomed = false;
    bool m_skipNextResize = true;
    bool m_nodeHintShown = false;
    bool m_monochrome = false;
    int m_labelFontSize = -9;
    Domain::LabelPosition m_labelPositions[4];
    QColor m_observationColour{0, 128, 0};
    QColor m_nodeColour{255, 255, 255};
    QColor m_ellipseColours[4] = {QColor(0, 128, 0), QColor(255, 255, 0), QColor(255, 128, 64),
                                  QColor(255, 0, 0)};
    QColor m_background{0, 0, 0};
    QColor m_fontColour{255, 255, 255};
    std::string m_caption;
    std::string m_notice;
    QRect m_drawnNotice;

    // Geometry of the last drawing.
    QImage m_image;
    int m_plotWidth = 0, m_plotHeight = 0;
    int m_canvasWidth = 0, m_canvasHeight = 0;
    int m_titleBandHeight = 0;
    int m_viewWidth = 0, m_viewHeight = 0;
    Domain::PlotLayout m_layout;
    Domain::PlotPositions m_positions;
    std::vector<double> m_x, m_y; // easting and plotted ordinate per node
    std::vector<bool> m_shown;
    std::vector<int> m_hoverList;
    std::vector<int> m_drawnClasses;
    std::vector<QRect> m_drawnXLabels;
    std::vector<std::string> m_nodeNames; // of the network handed over last
    QPoint m_dragStart, m_dragEnd;
    QImage m_lastPreview;
    QRectF m_drawnFrame, m_drawnCaption; // of the last page drawing, on its device
    DrawnPage m_printedPage, m_previewedPage;
};

// The program's logo, 100 x 94 pixels: a braced quadrilateral with an error ellipse.
QImage KelvarinLogo();

} // namespace Gui
