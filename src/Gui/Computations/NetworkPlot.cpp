/*
 * Draws a survey network, handed in by reference, as a zoomable plot in a scroll area and as a
 * framed page for a saved bitmap, a print preview or a printer, with readouts and hints under the
 * mouse. PlotNetwork keeps pointers to the caller's node, observation and ellipse vectors, so they
 * must outlive the next hand-over. Screen redraws go through DrawPlot, which sizes the image and
 * calls DrawOn; DrawOn lays out the node positions (ComputeLayout) and then draws the network,
 * page frame, axes and notice. Mouse events on the image reach the event filter and drive zooming
 * by rectangle, measuring by line and node hints; the drag overlays are XOR drawings, erased by
 * drawing them again. DrawPage saves the screen layout, redraws at page resolution and then
 * restores it.
 */
#include "Gui/Computations/NetworkPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Gui/Computations/PreviewForm.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/DialogForm.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/Printing.h"

using namespace Domain;

namespace Gui {

namespace {

// Picks which of several nodes under the mouse a click describes; shared by every plot.
int g_clickCounter = 0;

// Written in italics in the page's title band, and put first in the print job's document name.
constexpr const char *ProductName = "Kelvarin";
constexpr const char *CanvasFontName = "Ariel";
// A page is laid out at 300 dots per inch, which keeps the label grid of one page small.
constexpr int PageDotsPerInch = 300;

// A canvas font size as the plot counts it: -9 is a 9-point font, -10 a larger one.
void SetFontSize(QPainter &canvas, int size)
{
    QFont font = canvas.font();
    // A size of zero or above, as repeated Decrease Size clicks can reach, gives a 1-point font
    // rather than an invalid one.
    font.setPointSize(std::max(1, -size));
    canvas.setFont(font);
}

QString Format(const char *format, double value)
{
    // The buffer holds 63 characters and a terminator; snprintf cuts any longer text short.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromUtf8(text);
}

// Only exact black and exact white match, so AdjustColours and DrawAxes leave every other colour
// as the user chose it.
bool IsBlack(const QColor &c) { return c.red() == 0 && c.green() == 0 && c.blue() == 0; }
bool IsWhite(const QColor &c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }

QToolButton *MakeButton(QWidget *parent, const char *name, const QString &text,
                        const QString &hint, bool checkable, bool checked)
{
    // Auto-raised; for checkable buttons the click handlers read the down state through isChecked.
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setChecked(checked);
    button->setAutoRaise(true);
    return button;
}

// Lays its items out left to right and starts a new row where the next one would pass the right
// edge, so that a row of controls keeps its width at any font and shows every item whole. Each
// item takes its preferred size; a row is as high as its highest item, which the others are
// centred on.
class WrappingRowLayout : public QLayout {
public:
    explicit WrappingRowLayout(QWidget *parent, int spacing) : QLayout(parent) { setSpacing(spacing); }
    ~WrappingRowLayout() override
    {
        // Each QLayoutItem taken in addItem belongs to the layout and is deleted here. takeAt
        // returns nullptr once the list is empty, which ends the loop.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        // An index out of range gives nullptr instead of failing, as QLayout expects.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Arranges at a zero-height rectangle without placing anything, only to learn the height the
    // rows take at `width`; BuildForm uses this for the window's first height.
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        Arrange(rect, true);
    }
    // All on one row.
    QSize sizeHint() const override
    {
        QSize size;
        for (const QLayoutItem *item : Visible()) {
            const QSize hint = item->sizeHint();
            // Spacing goes only between items: widths 40, 40 and 40 with spacing 8 give 136, plus
            // the margins.
            size.rwidth() += (size.width() > 0 ? spacing() : 0) + hint.width();
            size.setHeight(std::max(size.height(), hint.height()));
        }
        return size.grownBy(contentsMargins());
    }
    // Each item on a row of its own.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : Visible()) {
            // The widest and the highest item alone, so any width the window may take fits each
            // item on a row by itself.
            size.setWidth(std::max(size.width(), item->sizeHint().width()));
            size.setHeight(std::max(size.height(), item->sizeHint().height()));
        }
        return size.grownBy(contentsMargins());
    }

private:
    QList<QLayoutItem *> Visible() const
    {
        QList<QLayoutItem *> visible;
        // Items reporting isEmpty, such as hidden widgets, take neither room nor spacing.
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty())
                visible.append(item);
        return visible;
    }
    // Places the items in `rect` (when `place`); returns the height they take, margins included.
    int Arrange(const QRect &rect, bool place) const
    {
        // Worked example: area width 100, spacing 8, three items 40 wide. The first row takes 40,
        // then 40+8+40=88; a third would make 136>100, so it opens a second row. Each row adds its
        // height plus 8 to `top`.
        const QRect area = rect.marginsRemoved(contentsMargins());
        const QList<QLayoutItem *> items = Visible();
        int top = area.top();
        for (qsizetype first = 0; first < items.size();) {
            qsizetype end = first;
            int width = 0, height = 0;
            for (; end < items.size(); ++end) {
                const QSize hint = items[end]->sizeHint();
                const int next = width + (end > first ? spacing() : 0) + hint.width();
                // The `end > first` test keeps at least one item on each row, so an item wider
                // than the area gets a row of its own and the loop still moves on.
                if (end > first && next > area.width())
                    break;
                width = next;
                height = std::max(height, hint.height());
            }
            int left = area.left();
            for (qsizetype i = first; place && i < end; ++i) {
                const QSize hint = items[i]->sizeHint();
                // Each item is centred vertically in its row by half the difference between the
                // row's height and its own.
                items[i]->setGeometry(QRect(QPoint(left, top + (height - hint.height()) / 2), hint));
                left += hint.width() + spacing();
            }
            top += height + spacing();
            first = end;
        }
        // The spacing added after the last row is taken back, so the height ends at the last item.
        if (!items.isEmpty())
            top -= spacing();
        const QMargins m = contentsMargins();
        return top - area.top() + m.top() + m.bottom();
    }

    QList<QLayoutItem *> m_items;
};

// A status bar panel: as wide as designed, or as its text when that is wider, and narrower
// still when the window is, so that the panels never hold the window wider than it is made.
class StatusPanel : public QLabel {
public:
    // m_designedWidth is the width it asks for when its text is narrower.
    StatusPanel(QWidget *parent, int designedWidth) : QLabel(parent), m_designedWidth(designedWidth) {}
    QSize sizeHint() const override
    {
        const QSize hint = QLabel::sizeHint();
        return QSize(std::max(m_designedWidth, hint.width()), hint.height());
    }
    // A zero minimum width lets the status bar shrink below the designed widths together with the
    // window.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

private:
    int m_designedWidth;
};

} // namespace

// ---- Construction ---------------------------------------------------------------------------------

TNetworkPlot::TNetworkPlot(QWidget *owner) : QWidget(owner, OwnedWindowFlags())
{
    // The plot works on its own copy of the default label positions, which PlotLabelsBtnClick
    // rotates.
    std::copy(std::begin(DefaultLabelPositions), std::end(DefaultLabelPositions),
              std::begin(m_labelPositions));
    BuildForm();
    // The plot's first size is the one BuildForm gave the image label (502 by 240).
    m_plotWidth = Image->width();
    m_plotHeight = Image->height();
    // The window takes the size its layout gives it before it is placed by that size.
    layout()->activate();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // area.right() - area.left() + 1 is the area's width, so the frame's right edge meets the
        // area's right edge: a 1920-wide area from 0 puts a 506-wide frame at 1414. The window
        // sits at the top.
        move(area.left() + (area.right() - area.left()) + 1 - frameGeometry().width(), area.top());
    }
}

TNetworkPlot::~TNetworkPlot() = default;

void TNetworkPlot::BuildForm()
{
    setObjectName("NetworkPlot");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    layout->setMenuBar(MainMenu);
    QMenu *options = MainMenu->addMenu("Options");
    QMenu *save = options->addMenu("Save");
    SavePreview = save->addAction("Preview");
    SavePreview->setObjectName("SavePreview");
    SavePreview->setCheckable(true);
    Save = save->addAction("Save");
    Save->setObjectName("Save");
    // Save stays disabled until the save preview is switched on in PreviewClick.
    Save->setEnabled(false);
    QMenu *print = options->addMenu("Print");
    PrintPreview = print->addAction("Preview");
    PrintPreview->setObjectName("PrintPreview");
    Print = print->addAction("Print");
    Print->setObjectName("Print");
    PrinterSetup = print->addAction("Printer Setup");
    PrinterSetup->setObjectName("PrinterSetup");
    QMenu *colours = options->addMenu("Colours");
    BackgroundColour = colours->addAction("Background");
    FontColour = colours->addAction("Font");
    NodeColour = colours->addAction("Nodes");
    ObsColour = colours->addAction("Observations");
    Monochrome = colours->addAction("Monochrome");
    Monochrome->setCheckable(true);
    QMenu *labels = options->addMenu("Labels");
    LabelSelect = labels->addAction("Select");
    IncreaseSize = labels->addAction("Increase Size");
    DecreaseSize = labels->addAction("Decrease Size");
    options->addSeparator();
    ShowToolbar = options->addAction("Show Toolbar");
    ShowToolbar->setCheckable(true);
    ShowToolbar->setChecked(true);
    options->addSeparator();
    FileExit = options->addAction("Exit");

    // The tool bar's three panels go on as many rows as the window's width needs, so that the
    // ellipse legend is whole inside the window at any font.
    ToolBar = new QWidget(this);
    ToolBar->setObjectName("ToolBar");
    auto *bar = new WrappingRowLayout(ToolBar, 8);
    bar->setContentsMargins(2, 2, 2, 2);
    // Each panel is a widget with its own horizontal row, added to the wrapping layout, so the
    // layout wraps whole panels and never splits one.
    const auto panel = [this, bar](const char *name) {
        auto *widget = new QWidget(ToolBar);
        widget->setObjectName(name);
        auto *row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        bar->addWidget(widget);
        return std::pair{widget, row};
    };
    const auto [buttonPanel, buttons] = panel("Panel1");
    ZoomOriginalBtn = MakeButton(buttonPanel, "ZoomOriginalBtn", "Z", "Zoom Out", false, false);
    TrueScaleBtn = MakeButton(buttonPanel, "TrueScaleBtn", "=", "Both axes same scale", true, false);
    ZoomOutYBtn = MakeButton(buttonPanel, "ZoomOutYBtn", "Y", "Zoom Out Y", false, false);
    ZoomOutXBtn = MakeButton(buttonPanel, "ZoomOutXBtn", "X", "Zoom Out X", false, false);
    PlotHeightsBtn = MakeButton(buttonPanel, "PlotHeightsBtn", "H", "Plot Heights", true, false);
    PlotLabelsBtn = MakeButton(buttonPanel, "PlotLabelsBtn", "L", "Plot Labels", true, true);
    // Only the H and L buttons get this bold font; the other buttons keep the default.
    QFont letters("Times New Roman");
    letters.setPixelSize(13);
    letters.setBold(true);
    PlotHeightsBtn->setFont(letters);
    PlotLabelsBtn->setFont(letters);
    for (QToolButton *b : {ZoomOriginalBtn, TrueScaleBtn, ZoomOutYBtn, ZoomOutXBtn,
                           PlotHeightsBtn, PlotLabelsBtn})
        buttons->addWidget(b);
    const auto [nodePanel, counts] = panel("NodePanel");
    counts->addWidget(new QLabel("Nodes:", nodePanel));
    NumVisNodes = new QLabel("0", nodePanel);
    NumVisNodes->setObjectName("NumVisNodes");
    counts->addWidget(NumVisNodes);
    counts->addWidget(new QLabel("Obs:", nodePanel));
    NumGoodObs = new QLabel("0", nodePanel);
    NumGoodObs->setObjectName("NumGoodObs");
    counts->addWidget(NumGoodObs);
    const auto [ellipsePanel, legend] = panel("EllipsePanel");
    legend->addWidget(new QLabel("Ellipse:", ellipsePanel));
    // The null after the last swatch puts no separator text behind it, so four swatches get three
    // labels between them.
    const char *between[4] = {"<5<", "<10<", "<20<", nullptr};
    for (int i = 0; i < 4; ++i) {
        Ellipse[i] = new QLabel(ellipsePanel);
        Ellipse[i]->setObjectName(QString("Ellipse%1").arg(i));
        Ellipse[i]->setFixedSize(12, 12);
        Ellipse[i]->setAutoFillBackground(true);
        Ellipse[i]->setStyleSheet(QString("background-color: %1").arg(m_ellipseColours[i].name()));
        // The event filter turns a press on a swatch into EllipseMouseDown with that swatch's
        // index.
        Ellipse[i]->installEventFilter(this);
        legend->addWidget(Ellipse[i]);
        if (between[i])
            legend->addWidget(new QLabel(between[i], ellipsePanel));
    }
    layout->addWidget(ToolBar);

    ImageBase = new QScrollArea(this);
    ImageBase->setObjectName("ImageBase");
    ImageBase->setBackgroundRole(QPalette::Dark);
    ImageBase->setStyleSheet("QScrollArea { background: black; }");
    Image = new QLabel;
    Image->setObjectName("Image");
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->setMouseTracking(true);
    // Mouse tracking lets the filter get moves without a pressed button, for the coordinate
    // readouts and hover hints.
    Image->installEventFilter(this);
    Image->resize(502, 240);
    ImageBase->setWidget(Image);
    layout->addWidget(ImageBase, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    // Preferred widths of the seven panels: panels 0 and 1 get the coordinates, panels 2 to 5 the
    // measuring readouts; panel 6 is not written here.
    const int widths[7] = {100, 100, 65, 65, 80, 80, 50};
    for (int i = 0; i < 7; ++i) {
        Panels[i] = new StatusPanel(StatusBar, widths[i]);
        StatusBar->addWidget(Panels[i]);
    }
    layout->addWidget(StatusBar);

    // A separate tool-tip window, so it can be placed in screen coordinates outside the plot.
    HintWindow = new QWidget(this, Qt::ToolTip);
    HintWindow->setObjectName("HintWindow");
    auto *hintLayout = new QVBoxLayout(HintWindow);
    hintLayout->setContentsMargins(2, 1, 2, 1);
    HintLabel = new QLabel(HintWindow);
    HintLabel->setObjectName("HintLabel");
    HintLabel->setFont(QFont(CanvasFontName));
    hintLayout->addWidget(HintLabel);
    HintWindow->hide();

    ColourDialog = new QColorDialog(this);
    ColourDialog->setObjectName("ColourDialog");
    ColourDialog->setOption(QColorDialog::DontUseNativeDialog);
    SaveDialog = new QFileDialog(this, "Save Network Bitmap");
    SaveDialog->setObjectName("SaveDialog");
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setDefaultSuffix("bmp");
    SaveDialog->setNameFilter("Bitmap (*.bmp)");
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    // Clearing this option makes the dialog ask before it overwrites an existing file.
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);

    // The image area starts 310 high below the menu, the tool bar as wrapped at 506 wide, and the
    // status bar.
    resize(506, 310 + MainMenu->sizeHint().height() + ToolBar->heightForWidth(506) +
                    StatusBar->sizeHint().height());

    connect(ZoomOriginalBtn, &QToolButton::clicked, this, &TNetworkPlot::ZoomOriginalBtnClick);
    connect(TrueScaleBtn, &QToolButton::clicked, this, &TNetworkPlot::TrueScaleBtnClick);
    connect(ZoomOutYBtn, &QToolButton::clicked, this, &TNetworkPlot::ZoomOutYBtnClick);
    connect(ZoomOutXBtn, &QToolButton::clicked, this, &TNetworkPlot::ZoomOutXBtnClick);
    connect(PlotHeightsBtn, &QToolButton::clicked, this, &TNetworkPlot::PlotHeightsBtnClick);
    connect(PlotLabelsBtn, &QToolButton::clicked, this, &TNetworkPlot::PlotLabelsBtnClick);
    // Both actions share PreviewClick; the flag tells the save preview (false) from the print
    // preview (true).
    connect(SavePreview, &QAction::triggered, this, [this] { PreviewClick(false); });
    connect(PrintPreview, &QAction::triggered, this, [this] { PreviewClick(true); });
    connect(Save, &QAction::triggered, this, &TNetworkPlot::SaveClick);
    connect(Print, &QAction::triggered, this, &TNetworkPlot::PrintClick);
    connect(PrinterSetup, &QAction::triggered, this, &TNetworkPlot::PrinterSetupClick);
    connect(BackgroundColour, &QAction::triggered, this, &TNetworkPlot::BackgroundColourClick);
    connect(FontColour, &QAction::triggered, this, &TNetworkPlot::FontColourClick);
    connect(NodeColour, &QAction::triggered, this, &TNetworkPlot::NodeColourClick);
    connect(ObsColour, &QAction::triggered, this, &TNetworkPlot::ObsColourClick);
    connect(Monochrome, &QAction::triggered, this, &TNetworkPlot::MonochromeClick);
    // Sizes are negative point counts, so -1 makes the label font larger: -9 becomes -10.
    connect(IncreaseSize, &QAction::triggered, this, [this] { LabelSizeClick(-1); });
    connect(DecreaseSize, &QAction::triggered, this, [this] { LabelSizeClick(1); });
    connect(ShowToolbar, &QAction::triggered, this, &TNetworkPlot::ShowToolbarClick);
    connect(FileExit, &QAction::triggered, this, &TNetworkPlot::FileExitClick);
}

// ---- Hand-over and drawing ------------------------------------------------------------------------

void TNetworkPlot::PlotNetwork(const std::vector<NetNode> &nodes,
                               const std::vector<NetObservation> &observations,
                               const std::vector<NodeEllipse> *ellipses,
                               const std::string &notice)
{
    // An empty notice draws nothing; see DrawNotice.
    m_notice = notice;
    // A caption typed for the page belongs to its network: another network starts without one.
    std::vector<std::string> names;
    names.reserve(nodes.size());
    for (const NetNode &node : nodes)
        names.push_back(node.name);
    // A different list of node names or a different observation count counts as another network.
    // Only the names are compared, so moved nodes keep the caption.
    if (names != m_nodeNames || static_cast<int>(observations.size()) != m_observationCount)
        m_caption.clear();
    m_nodeNames = std::move(names);
    // Only the addresses are kept; the caller's vectors are read at every later redraw and mouse
    // event.
    m_nodes = &nodes;
    m_observations = &observations;
    // Ellipses are used only when there is one per node; otherwise none are drawn and hints show
    // no ellipse.
    m_ellipses = ellipses && ellipses->size() == nodes.size() ? ellipses : nullptr;
    m_nodeCount = static_cast<int>(nodes.size());
    m_observationCount = static_cast<int>(observations.size());
    // A new hand-over shows every node again and forgets any zoom and hover list.
    m_shown.assign(nodes.size(), true);
    m_hoverList.clear();
    m_zoomed = false;
    // Only the first hand-over shows the window; later ones just redraw it where it stands.
    if (!isVisible()) {
        show();
        // Now that the window has its frame, the frame too is kept on the screen.
        KeepFormOnScreen(this);
    }
    DrawPlot(true);
}

void TNetworkPlot::AdjustColours()
{
    // Swaps only an exact black or white, so page style never draws white on a white page and the
    // screen never draws black on black; other colours stay as chosen.
    if (PageStyle()) {
        if (IsBlack(m_background))
            m_background = Qt::white;
        if (IsWhite(m_fontColour))
            m_fontColour = Qt::black;
        if (IsWhite(m_nodeColour))
            m_nodeColour = Qt::black;
    } else {
        if (IsWhite(m_background))
            m_background = Qt::black;
        if (IsBlack(m_fontColour))
            m_fontColour = Qt::white;
        if (IsBlack(m_nodeColour))
            m_nodeColour = Qt::white;
    }
}

void TNetworkPlot::DrawPlot(bool relayout)
{
    // The view is the scroll area less 4 pixels each way, never below 1.
    m_viewWidth = std::max(ImageBase->width() - 4, 1);
    m_viewHeight = std::max(ImageBase->height() - 4, 1);
    // The image has the pixels of the screen (twice the plot's at 200%), so that the cosmetic
    // pens draw each line one device pixel wide on whole device pixels and the text is sharp.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    // A new canvas is made on relayout, before the first drawing, or when the screen's pixel ratio
    // changed; otherwise the image keeps its size and zoom.
    if (relayout || m_image.isNull() || m_image.devicePixelRatio() != ratio) {
        m_canvasWidth = m_plotWidth = m_viewWidth;
        m_canvasHeight = m_plotHeight = m_viewHeight;
        // Logical size times ratio: a 498 by 236 view at ratio 2 gives a 996 by 472 image.
        m_image = QImage(QSize(m_canvasWidth, m_canvasHeight) * ratio, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        // A new canvas starts scrolled to its top left; FormResize puts the old scroll positions
        // back afterwards.
        ImageBase->horizontalScrollBar()->setValue(0);
        ImageBase->verticalScrollBar()->setValue(0);
    }
    AdjustColours();
    {
        QPainter canvas(&m_image);
        DrawOn(canvas, m_image.logicalDpiX());
    }
    // A threshold to 1 bit, then back, so the image keeps the RGB32 format the drag overlays paint
    // on.
    if (m_monochrome)
        m_image = m_image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither)
                      .convertToFormat(QImage::Format_RGB32);
    ShowImage();
}

void TNetworkPlot::ShowImage()
{
    Image->setPixmap(QPixmap::fromImage(m_image));
    // The label gets the logical size, so at ratio 2 the 996-pixel image shows 498 wide.
    Image->resize(m_image.deviceIndependentSize().toSize());
}

void TNetworkPlot::DrawOn(QPainter &canvas, int pixelsPerInch)
{
    // The background brush is the default for shapes drawn after; the pen is the font colour.
    canvas.setBrush(m_background);
    canvas.setPen(PagePen(m_fontColour));
    canvas.setFont(QFont(CanvasFontName));
    SetFontSize(canvas, -9);
    // A printed page is not filled, so the paper stays bare under the drawing.
    if (!m_printing)
        canvas.fillRect(0, 0, m_canvasWidth, m_canvasHeight, m_background);
    // In page style DrawPageFrame computes the layout itself, after it knows the title band's
    // height; the axes go on top of the network.
    if (PageStyle()) {
        DrawPageFrame(canvas);
        DrawNetwork(canvas, pixelsPerInch);
        DrawAxes(canvas, pixelsPerInch);
    } else {
        m_titleBandHeight = 0;
        ComputeLayout(canvas);
        DrawNetwork(canvas, pixelsPerInch);
    }
    // The notice is drawn last so it lies over everything else.
    DrawNotice(canvas);
}

void TNetworkPlot::DrawNotice(QPainter &canvas)
{
    m_drawnNotice = QRect();
    if (m_notice.empty())
        return;
    // Under the page's title band, or at the top of the view; over the network, on its own
    // ground, so that it reads whatever is drawn beneath.
    SetFontSize(canvas, -10);
    const QFontMetrics metrics = canvas.fontMetrics();
    const QString text = QString::fromStdString(m_notice);
    // With a 15-pixel line the margin is 5, used around the box and between the box and its text.
    const int margin = metrics.height() / 3;
    // In page style the box starts inside the frame (DrawPageFrame's left and top, under the title
    // band); on the screen it starts at the corner.
    const int top = PageStyle() ? m_layout.margins.top / 4 + m_titleBandHeight + margin : margin;
    int left = PageStyle() ? (3 * m_layout.margins.left) / 4 + margin : margin;
    const int right = PageStyle() ? m_canvasWidth - m_layout.margins.right / 2 - margin
                                  : m_canvasWidth - margin;
    // A notice wider than the drawing goes on over more lines, each within it; where a page
    // is too narrow for its longest word it takes the width of the whole drawing.
    int room = right - left - 2 * margin;
    int longestWord = 0;
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    // Where the longest word alone does not fit, the box may use the full width less four margins,
    // starting at the left margin.
    if (room < longestWord) {
        left = margin;
        room = m_canvasWidth - 4 * margin;
    }
    // At least one average character wide, so the measuring rectangle never has zero or negative
    // width.
    room = std::max(room, metrics.averageCharWidth());
    int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QRect textBox = metrics.boundingRect(QRect(0, 0, room, 0), flags, text);
    // Word wrapping cannot break a word longer than the room, so then the text is wrapped at any
    // character instead.
    if (textBox.width() > room) {
        flags = Qt::AlignCenter | Qt::TextWrapAnywhere;
        textBox = metrics.boundingRect(QRect(0, 0, room, 0), flags, text);
    }
    const QRect box(left, top, textBox.width() + 2 * margin, textBox.height() + margin);
    // The box is filled with the background before the text goes in, hiding lines and labels under
    // it.
    canvas.fillRect(box, m_background);
    canvas.setPen(PagePen(m_fontColour));
    canvas.drawText(box, flags, text);
    // The box drawn is kept in m_drawnNotice; an empty notice leaves an empty rectangle.
    m_drawnNotice = box;
}

void TNetworkPlot::ComputeLayout(QPainter &canvas)
{
    // Coordinates are copied from the nodes at each layout, so changes in the caller's vectors
    // show at the next redraw.
    const std::size_t count = m_nodes ? m_nodes->size() : 0;
    m_x.resize(count);
    m_y.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const NetNode &node = (*m_nodes)[i];
        m_x[i] = node.easting;
        // The vertical axis is height when Plot Heights is down, northing otherwise.
        m_y[i] = m_heights ? node.height : node.northing;
    }
    // When the node count changed, every node is shown again, so m_shown always has one flag per
    // node.
    if (m_shown.size() != count)
        m_shown.assign(count, true);

    const QFontMetrics metrics = canvas.fontMetrics();
    const int W = metrics.horizontalAdvance("X");
    const int H = metrics.height();
    PlotLayoutInput input;
    input.canvas_width = m_canvasWidth;
    input.canvas_height = m_canvasHeight;
    input.plot_width = m_plotWidth;
    input.plot_height = m_plotHeight;
    // Margins are counted in widths of X (W) and line heights (H): with W=7 and H=15 a page's left
    // margin is 98, and 154 with labels on.
    if (PageStyle())
        input.margins = PlotMargins{14 * W, 6 * W, 4 * H, 3 * H};
    if (m_labels) {
        input.margins.left += 8 * W;
        input.margins.right += 8 * W;
        input.margins.top += H;
        input.margins.bottom += H;
    }
    // The axis widenings from the zoom-out buttons go into the layout with the true-scale choice.
    input.x = m_xWidening;
    input.y = m_yWidening;
    input.true_scale = TrueScaleBtn->isChecked();
    m_layout = ComputePlotLayout(m_x, m_y, m_shown, input);
    // Node screen positions come from the layout; the shown flags go to both calls.
    m_positions = PositionNodes(m_layout, m_x, m_y, m_shown);
}

void TNetworkPlot::DrawNetwork(QPainter &canvas, int pixelsPerInch)
{
    // The node cross reaches k pixels each way and ellipse axes scale by k: 96 pixels per inch
    // give 2, a 300-dpi page gives 6.
    const int k = std::max(pixelsPerInch / 48, 1);
    SetFontSize(canvas, -9);
    const int nodeCount = m_nodes ? static_cast<int>(m_nodes->size()) : 0;
    // -1 marks a node with no ellipse drawn; drawn ones get their class below.
    m_drawnClasses.assign(static_cast<std::size_t>(nodeCount), -1);
    if (nodeCount == 0)
        return;
    const auto &column = m_positions.column;
    const auto &row = m_positions.row;

    canvas.setPen(QPen(m_observationColour, 0));
    for (const NetObservation &obs : *m_observations) {
        // Observations naming a node outside the list are skipped rather than read out of range.
        if (obs.from_index < 0 || obs.to_index < 0 || obs.from_index >= nodeCount ||
            obs.to_index >= nodeCount)
            continue;
        const auto f = static_cast<std::size_t>(obs.from_index);
        const auto t = static_cast<std::size_t>(obs.to_index);
        canvas.drawLine(column[f], row[f], column[t], row[t]);
    }

    for (int i = 0; i < nodeCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (!m_shown[n])
            continue;
        canvas.setPen(QPen(m_nodeColour, 0));
        canvas.drawLine(column[n] - k, row[n], column[n] + k, row[n]);
        canvas.drawLine(column[n], row[n] - k, column[n], row[n] + k);
        if (m_ellipses) {
            const NodeEllipse &ellipse = (*m_ellipses)[n];
            // A class below 0 draws no ellipse; 0 to 3 pick the colour of the matching legend
            // swatch.
            const int ellipseClass = EllipseClass(ellipse.semi_major);
            m_drawnClasses[n] = ellipseClass;
            if (ellipseClass >= 0) {
                canvas.setPen(QPen(m_ellipseColours[ellipseClass], 0));
                // The semi-axes are multiplied by k, the same factor as the node cross.
                DrawEllipse(canvas, column[n], row[n], static_cast<float>(k * ellipse.semi_major),
                            static_cast<float>(k * ellipse.semi_minor),
                            static_cast<float>(ellipse.orientation));
            }
        }
    }

    if (m_labels) {
        canvas.setBrush(Qt::NoBrush);
        SetFontSize(canvas, m_labelFontSize);
        canvas.setPen(PagePen(m_fontColour));
        const QFontMetrics metrics = canvas.fontMetrics();
        const int H = metrics.height();
        // A new placer for each drawing, sized to the plot; Place gives false when it finds no
        // spot for a label, which is then left out.
        LabelPlacer placer(m_plotWidth, m_plotHeight);
        for (int i = 0; i < nodeCount; ++i) {
            const auto n = static_cast<std::size_t>(i);
            if (!m_shown[n])
                continue;
            const QString text = QString::fromStdString((*m_nodes)[n].name).trimmed();
            const int w = metrics.horizontalAdvance(text);
            int left = 0, top = 0;
            if (placer.Place(column[n], row[n], w, H, m_labelPositions, left, top))
                canvas.drawText(QRect(left, top, w, H), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // The brush goes back to the background for the drawing that follows.
        canvas.setBrush(m_background);
    }

    // The counts are of the screen plot; a page drawing leaves them as they are.
    if (m_preview || m_printing)
        return;
    // Only the screen plot writes the counts of nodes and observations inside the view.
    const PlotCounts counts = CountInView(m_positions, *m_observations, m_viewWidth, m_viewHeight);
    NumVisNodes->setText(QString::number(counts.nodes));
    NumGoodObs->setText(QString::number(counts.observations));
}

void TNetworkPlot::DrawPageFrame(QPainter &canvas)
{
    // The title band is 1.5 lines of the 12-point font.
    SetFontSize(canvas, -12);
    canvas.setBrush(Qt::NoBrush);
    QFontMetrics metrics = canvas.fontMetrics();
    const int T = static_cast<int>(1.5 * metrics.height());
    m_titleBandHeight = T;
    // The layout is computed here, once the band's height is known.
    ComputeLayout(canvas);
    const PlotMargins &m = m_layout.margins;
    // The frame is set at three quarters of the left margin, a quarter of the top, and half the
    // right and bottom margins in from the edges.
    const int l = (3 * m.left) / 4;
    const int t = m.top / 4;
    const int r = m_canvasWidth - m.right / 2;
    const int b = m_canvasHeight - m.bottom / 2;
    canvas.setPen(PagePen(m_fontColour));
    // The frame starts under the band, and the band box is drawn above it, so the two boxes meet.
    const QRect frame(QPoint(l, t + T - 1), QPoint(r, b));
    canvas.drawRect(frame);
    // Kept in device coordinates, so a preview's scaled drawing records where it really appears.
    m_drawnFrame = canvas.transform().mapRect(QRectF(frame));
    canvas.drawRect(QRect(QPoint(l, t), QPoint(r, t + T)));

    const int y = t + (T - metrics.height()) / 2;
    QFont font = canvas.font();
    font.setItalic(true);
    canvas.setFont(font);
    // The name starts 1.1 band heights in, past the square the logo fills at the band's left end.
    canvas.drawText(QPoint(static_cast<int>(l + 1.1 * T), y + canvas.fontMetrics().ascent()),
                    ProductName);
    font.setItalic(false);
    canvas.setFont(font);
    metrics = canvas.fontMetrics();
    const QString caption = QString::fromStdString(m_caption);
    // The caption ends 10 pixels left of the frame's right side.
    const QPoint captionAt(r - 10 - metrics.horizontalAdvance(caption), y + metrics.ascent());
    canvas.drawText(captionAt, caption);
    m_drawnCaption = canvas.transform().mapRect(
        QRectF(metrics.boundingRect(caption).translated(captionAt)));
    SetFontSize(canvas, -9);
    // The logo is drawn scaled into a square just inside the band's left end.
    canvas.drawImage(QRect(QPoint(l + 1, t + 1), QPoint(l + T - 1, t + T - 1)), KelvarinLogo());
    canvas.setBrush(m_background);
}

void TNetworkPlot::DrawAxes(QPainter &canvas, int pixelsPerInch)
{
    // The tick length h comes from the font in force before the 10-point font is set.
    const int h = canvas.fontMetrics().height();
    // On a pure black or white ground the axes take the inverse colour; otherwise they keep the
    // current pen.
    if (IsBlack(m_background) || IsWhite(m_background))
        canvas.setPen(PagePen(QColor(255 - m_background.red(), 255 - m_background.green(),
                                     255 - m_background.blue())));
    SetFontSize(canvas, -10);
    const QBrush brush = canvas.brush();
    canvas.setBrush(Qt::NoBrush);
    const QFontMetrics metrics = canvas.fontMetrics();
    const PlotMargins &m = m_layout.margins;
    const int l = (3 * m.left) / 4;
    const int r = m_canvasWidth - m.right / 2;
    const int b = m_canvasHeight - m.bottom / 2;
    const int T = m_titleBandHeight;

    // The interval depends on the axis range, the plot size and pixels per inch, so a page gets
    // ticks at its own density.
    const double xInterval = TickInterval(m_layout.x_max - m_layout.x_min, m_plotWidth, pixelsPerInch);
    struct XTick {
        int column;
        QString text;
    };
    std::vector<XTick> xTicks;
    int widest = 0;
    for (double v : TickValues(m_layout.x_min, m_layout.x_max, xInterval)) {
        const int column = m_layout.Column(v);
        // Ticks left of the frame are skipped and the first at or past its right side ends the
        // run, as the values rise left to right.
        if (column <= l)
            continue;
        if (column >= r)
            break;
        xTicks.push_back({column, QString::fromStdString(TickText(v, xInterval))});
        widest = std::max(widest, metrics.horizontalAdvance(xTicks.back().text));
    }
    // Every tick gets its mark; the labels are thinned to every n-th tick, n the smallest that
    // leaves a gap of one average character between neighbouring labels.
    int labelStep = 1;
    if (xTicks.size() > 1) {
        const int spacing = std::max(1, std::abs(xTicks[1].column - xTicks[0].column));
        // Worked example: widest label 40, average character 6, ticks 20 apart: (40+6+19)/20 = 3,
        // so every third tick gets a label.
        labelStep = std::max(1, (widest + metrics.averageCharWidth() + spacing - 1) / spacing);
    }
    m_drawnXLabels.clear();
    for (size_t i = 0; i < xTicks.size(); ++i) {
        const XTick &tick = xTicks[i];
        // Each mark rises h pixels from the frame's bottom edge.
        canvas.drawLine(tick.column, b - 1, tick.column, b - h);
        if (i % labelStep != 0)
            continue;
        const int w = metrics.horizontalAdvance(tick.text);
        // Labels are centred on their tick and set half a line under the frame's bottom edge.
        const QPoint at(tick.column - w / 2, b - 1 - h + (3 * h) / 2 + metrics.ascent());
        canvas.drawText(at, tick.text);
        m_drawnXLabels.push_back(QRect(at.x(), at.y() - metrics.ascent(), w, metrics.height()));
    }
    const double yInterval = TickInterval(m_layout.y_max - m_layout.y_min, m_plotHeight, pixelsPerInch);
    for (double v : TickValues(m_layout.y_min, m_layout.y_max, yInterval)) {
        const int row = m_layout.Row(v);
        // Rows fall as values rise: ticks under the bottom limit are skipped, and the first above
        // the top limit ends the run.
        if (row >= m_canvasHeight - m.bottom / 2 - T)
            continue;
        if (row <= m.top / 2 + T)
            break;
        canvas.drawLine(l, row, l + h - 1, row);
        const QString text = QString::fromStdString(TickText(v, yInterval));
        const int w = metrics.horizontalAdvance(text);
        // Right-aligned to end half a line left of the frame, outside it.
        canvas.drawText(QPoint(l + h - (3 * h) / 2 - w, row - h / 2 + metrics.ascent()), text);
    }
    canvas.setBrush(brush);
}

// ---- Mouse ----------------------------------------------------------------------------------------

bool TNetworkPlot::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 4; ++i) {
        // A press on a swatch is used up here and goes no further.
        if (watched == Ellipse[i] && event->type() == QEvent::MouseButtonPress) {
            EllipseMouseDown(i);
            return true;
        }
    }
    // Before any network is handed over, image events pass through untouched.
    if (watched == Image && m_nodes) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            ImageMouseDown(e->button(), e->position().toPoint(), e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            ImageMouseMove(e->position().toPoint(), e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            ImageMouseUp(e->button(), e->position().toPoint());
            return true;
        }
        // Leave only hides the hint and still goes to the base filter.
        case QEvent::Leave:
            ImageMouseLeave();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TNetworkPlot::DrawDragRectangle()
{
    QPainter canvas(&m_image);
    // XOR drawing: drawing the same shape twice gives back the pixels underneath, which is how the
    // mouse handlers erase the old overlay.
    canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    canvas.setPen(QPen(QColor(128, 128, 128), 0, Qt::DashLine));
    canvas.setBrush(m_background);
    canvas.drawRect(QRect(m_dragStart, m_dragEnd).normalized());
    canvas.end();
    ShowImage();
}

void TNetworkPlot::DrawDragLine()
{
    QPainter canvas(&m_image);
    canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    canvas.setPen(QPen(QColor(128, 128, 128), 0, Qt::SolidLine));
    canvas.drawLine(m_dragStart, m_dragEnd);
    canvas.end();
    ShowImage();
}

void TNetworkPlot::ShowHint(const QString &text, const QRect &rect)
{
    // The window is hidden first so the new geometry and text come up together.
    HideHint();
    HintLabel->setText(text);
    HintWindow->setGeometry(rect);
    HintWindow->show();
}

void TNetworkPlot::HideHint()
{
    HintWindow->hide();
}

void TNetworkPlot::ImageMouseDown(Qt::MouseButton button, QPoint position, QPoint screen)
{
    m_dragStart = m_dragEnd = position;
    // Right and middle buttons start a measuring line from the press point.
    if (button == Qt::RightButton || button == Qt::MiddleButton) {
        m_measuring = true;
        DrawDragLine();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // A left press away from every node starts a zoom rectangle.
    if (m_hoverList.empty()) {
        m_zoomRectangle = true;
        DrawDragRectangle();
        return;
    }
    // The counter is shared by every plot and may exceed this list, so it wraps to the first node.
    // With three nodes under the mouse, successive clicks show the first, second, third, then the
    // first again.
    if (g_clickCounter >= static_cast<int>(m_hoverList.size()))
        g_clickCounter = 0;
    const int node = m_hoverList[static_cast<std::size_t>(g_clickCounter)];
    const auto n = static_cast<std::size_t>(node);
    const QString text = QString::fromStdString(
        NodeHintText(node, (*m_nodes)[n], m_ellipses ? &(*m_ellipses)[n] : nullptr));
    const QFontMetrics metrics(HintLabel->font());
    // At least the width of the sample text; the first line of the hint is not measured, the
    // others are, plus 5.
    int w = metrics.horizontalAdvance("No:xxxx");
    const QStringList lines = text.split('\n');
    for (int i = 1; i < lines.size(); ++i)
        w = std::max(w, metrics.horizontalAdvance(lines[i]));
    w += 5;
    const int h = metrics.boundingRect("1").height();
    // Without a primary screen a width of 1024 is assumed.
    const int screenWidth = QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->geometry().width()
                                : 1024;
    // Centred on the pointer, but kept from passing the screen's left or right edge.
    int left = std::max(screen.x() - w / 2, 0);
    if (left + w + 5 > screenWidth)
        left = screenWidth - w - 5;
    // The hint is five lines high and sits above the pointer, never above the top of the screen.
    const int top = std::max(screen.y() - 5 * h - 7, 0);
    ShowHint(text, QRect(QPoint(left, top), QPoint(left + w + 5, top + 5 * h + 2)));
    // While set, mouse moves build no hover hint, so the node hint stays until the button is
    // released.
    m_nodeHintShown = true;
    ++g_clickCounter;
}

void TNetworkPlot::ImageMouseMove(QPoint position, QPoint screen)
{
    // Pointer readouts in ground units through the layout's inverse mapping; the vertical one
    // reads Z when heights are plotted.
    Panels[0]->setText(Format("X: %.1f", m_layout.XAt(position.x())));
    Panels[1]->setText(Format(m_heights ? "Z: %.1f" : "Y: %.1f", m_layout.YAt(position.y())));

    m_hoverList.clear();
    // Hover hints are skipped during a zoom drag or while a node hint is shown; the hover list
    // stays empty then, so a left press cannot pick a node.
    if (!m_zoomRectangle && !m_nodeHintShown) {
        m_hoverList = NodesUnderMouse(m_positions, position.x(), position.y());
        if (m_hoverList.empty()) {
            HideHint();
        } else {
            const QFontMetrics metrics(HintLabel->font());
            const int screenWidth = QGuiApplication::primaryScreen()
                                        ? QGuiApplication::primaryScreen()->geometry().width()
                                        : 1024;
            const std::string text = HoverText(
                *m_nodes, m_hoverList,
                [&metrics](const std::string &line) {
                    return metrics.horizontalAdvance(QString::fromStdString(line));
                },
                screenWidth - 200);
            const QStringList lines = QString::fromStdString(text).split('\n');
            int m = 0;
            for (const QString &line : lines)
                m = std::max(m, metrics.horizontalAdvance(line));
            int left = std::max(screen.x() - m / 2, 0);
            if (left + m + 5 > screenWidth)
                left = screenWidth - m - 5;
            const int breaks = static_cast<int>(lines.size()) - 1;
            // The hint is raised by one line height for each line break, and its bottom stays 5
            // pixels above the pointer.
            const int top = screen.y() - 20 - breaks * metrics.boundingRect("X").height();
            ShowHint(QString::fromStdString(text),
                     QRect(QPoint(left, top), QPoint(left + m + 5, screen.y() - 5)));
        }
    }

    if (m_zoomRectangle) {
        // The old rectangle is drawn again to erase it, the end moves, and the new one is drawn.
        DrawDragRectangle();
        m_dragEnd = position;
        DrawDragRectangle();
    }
    if (m_measuring) {
        // Pixel offsets to ground units; screen y grows down, so dy is flipped. Dragging 50 right
        // and 30 up at 0.5 pixels per unit gives dX 100, dY 60, Dist 116.6.
        const double dx = (position.x() - m_dragStart.x()) / m_layout.x_scale;
        const double dy = (m_dragStart.y() - position.y()) / m_layout.y_scale;
        Panels[3]->setText(Format(m_heights ? "dZ: %.1lf" : "dY: %.1lf", dy));
        Panels[2]->setText(Format("dX: %.1lf", dx));
        Panels[4]->setText(Format("Dist: %.1lf", std::sqrt(dx * dx + dy * dy)));
        // The bearing comes from the ground offsets, not from the pixel direction.
        Panels[5]->setText(Format("Bearing: %.1lf", DragBearingDegrees(dx, dy)));
        DrawDragLine();
        m_dragEnd = position;
        DrawDragLine();
    }
}

void TNetworkPlot::ImageMouseUp(Qt::MouseButton, QPoint)
{
    // Releasing any button hides a node hint and lets hover hints come back.
    if (m_nodeHintShown) {
        HideHint();
        m_nodeHintShown = false;
    }
    if (m_zoomRectangle) {
        m_zoomRectangle = false;
        // A rectangle zoom drops any axis widening.
        m_xWidening.widened = false;
        m_yWidening.widened = false;
        // Drawn once more to erase the rectangle before the zoom.
        DrawDragRectangle();
        const QRect box = QRect(m_dragStart, m_dragEnd).normalized();
        m_dragStart = box.topLeft();
        m_dragEnd = box.bottomRight();
        // QRect from two points counts both ends, so width()-1 is the pixels dragged: 100 to 108
        // spans 8, under 10, and nothing zooms.
        if (box.width() - 1 < 10 || box.height() - 1 < 10)
            return;
        // Nodes outside the box are hidden; the layout is then fitted to those left shown.
        for (std::size_t i = 0; i < m_shown.size(); ++i) {
            const int c = m_positions.column[i];
            const int r = m_positions.row[i];
            if (c < box.left() || c > box.right() || r < box.top() || r > box.bottom())
                m_shown[i] = false;
        }
        m_zoomed = true;
        // No relayout: the canvas keeps its size and the zoom fills it with the remaining nodes.
        DrawPlot(false);
    }
    if (m_measuring) {
        m_measuring = false;
        // The last line is drawn again to erase it; the readouts keep the final values.
        DrawDragLine();
    }
}

void TNetworkPlot::ImageMouseLeave()
{
    HideHint();
}

// ---- Buttons and menu -----------------------------------------------------------------------------

void TNetworkPlot::ZoomOriginalBtnClick()
{
    // Every node is shown again; a new canvas is needed only when a zoom or widening is undone.
    std::fill(m_shown.begin(), m_shown.end(), true);
    if (m_zoomed || m_xWidening.widened || m_yWidening.widened) {
        m_zoomed = false;
        m_xWidening.widened = false;
        m_yWidening.widened = false;
        DrawPlot(true);
    } else {
        DrawPlot(false);
    }
}

void TNetworkPlot::ZoomOutXBtnClick()
{
    if (m_x.empty())
        return;
    // The widening is worked out from the present axis range and the first node's coordinate.
    m_xWidening = WidenAxis(m_layout.x_min, m_layout.x_max, m_x[0]);
    DrawPlot(true);
}

void TNetworkPlot::ZoomOutYBtnClick()
{
    if (m_y.empty())
        return;
    m_yWidening = WidenAxis(m_layout.y_min, m_layout.y_max, m_y[0]);
    DrawPlot(true);
}

void TNetworkPlot::TrueScaleBtnClick()
{
    DrawPlot(false);
    const bool down = TrueScaleBtn->isChecked();
    // In true scale the separate X and Y zoom-outs are disabled.
    ZoomOutYBtn->setEnabled(!down);
    ZoomOutXBtn->setEnabled(!down);
}

void TNetworkPlot::PlotHeightsBtnClick()
{
    m_heights = PlotHeightsBtn->isChecked();
    DrawPlot(false);
}

void TNetworkPlot::PlotLabelsBtnClick()
{
    m_labels = PlotLabelsBtn->isChecked();
    // Each time labels are switched on, the first position goes to the end, so the placer tries a
    // different order.
    if (m_labels)
        std::rotate(std::begin(m_labelPositions), std::begin(m_labelPositions) + 1,
                    std::end(m_labelPositions));
    DrawPlot(false);
}

void TNetworkPlot::LabelSizeClick(int tag)
{
    // Changed even with labels off; it shows the next time labels are drawn.
    m_labelFontSize += tag;
    if (m_labels)
        DrawPlot(false);
}

bool TNetworkPlot::ChooseColour(QColor &colour)
{
    // A cancelled dialog gives false and leaves the colour as it was.
    ColourDialog->setCurrentColor(colour);
    if (ColourDialog->exec() != QDialog::Accepted)
        return false;
    colour = ColourDialog->selectedColor();
    return true;
}

void TNetworkPlot::NodeColourClick()
{
    if (ChooseColour(m_nodeColour))
        DrawPlot(false);
}

void TNetworkPlot::ObsColourClick()
{
    if (ChooseColour(m_observationColour))
        DrawPlot(false);
}

void TNetworkPlot::BackgroundColourClick()
{
    if (ChooseColour(m_background))
        DrawPlot(false);
}

void TNetworkPlot::FontColourClick()
{
    if (ChooseColour(m_fontColour))
        DrawPlot(false);
}

void TNetworkPlot::EllipseMouseDown(int tag)
{
    // Masked so the index stays 0 to 3, within the four swatches and colours.
    QColor &colour = m_ellipseColours[tag & 3];
    if (!ChooseColour(colour))
        return;
    Ellipse[tag & 3]->setStyleSheet(QString("background-color: %1").arg(colour.name()));
    DrawPlot(false);
}

void TNetworkPlot::MonochromeClick()
{
    m_monochrome = Monochrome->isChecked();
    // A relayout, so the image is made again from colour before any threshold.
    DrawPlot(true);
}

void TNetworkPlot::ShowToolbarClick()
{
    ToolBar->setVisible(ShowToolbar->isChecked());
    // The layout is activated first so the scroll area has its new size when DrawPlot reads it.
    layout()->activate();
    DrawPlot(true);
}

void TNetworkPlot::FileExitClick()
{
    close();
}

void TNetworkPlot::FormResize()
{
    // One resize can be skipped on request through m_skipNextResize.
    if (m_skipNextResize) {
        m_skipNextResize = false;
        return;
    }
    if (!m_nodes)
        return;
    // DrawPlot(true) scrolls to the top left, so the scroll positions are read before and set back
    // after.
    const int h = ImageBase->horizontalScrollBar()->value();
    const int v = ImageBase->verticalScrollBar()->value();
    DrawPlot(true);
    ImageBase->horizontalScrollBar()->setValue(h);
    ImageBase->verticalScrollBar()->setValue(v);
}

void TNetworkPlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TNetworkPlot::closeEvent(QCloseEvent *event)
{
    // The plot lives as long as its adjustment window; the user cannot close it.
    event->ignore();
}

// ---- Page commands --------------------------------------------------------------------------------

void TNetworkPlot::AskCaption(const char *dialogCaption, bool *confirmed)
{
    // The dialog starts with the present caption; only OK replaces it. `confirmed` may be null.
    const DialogResult result = ShowTextInputDialog(this, dialogCaption, "Caption:", m_caption);
    if (result.Ok)
        m_caption = result.Text1;
    if (confirmed)
        *confirmed = result.Ok;
}

void TNetworkPlot::PreviewClick(bool fromPrintMenu)
{
    if (!fromPrintMenu) {
        // The checkable Save Preview item switches the screen between plot and page views and
        // enables Save; a caption is asked for only when it is switched on.
        m_saveView = SavePreview->isChecked();
        Save->setEnabled(m_saveView);
        if (m_saveView)
            AskCaption("Network Caption", nullptr);
        if (m_nodes)
            DrawPlot(true);
        return;
    }
    // Told first when there is no printer: nothing is asked for a page that cannot be had.
    QPrinter *printer = ReadyPrinter("Unable to preview");
    if (!printer)
        return;
    // m_preview makes DrawPage show a picture rather than print; the caption dialog's answer is
    // not checked.
    m_preview = true;
    AskCaption("Network Caption", nullptr);
    DrawPage(*printer);
    m_preview = false;
    // Colours are adjusted again once the flag is cleared, so the screen has the colours of its
    // own style.
    AdjustColours();
}

void TNetworkPlot::SaveClick()
{
    // Saving works only in the save view; a cancelled dialog or no file chosen does nothing.
    if (!m_saveView || SaveDialog->exec() != QDialog::Accepted ||
        SaveDialog->selectedFiles().isEmpty())
        return;
    const QString path = SaveDialog->selectedFiles().first();
    // In monochrome the bitmap is saved at 1 bit per pixel; otherwise it is saved as drawn.
    const QImage picture = m_monochrome
                               ? m_image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither)
                               : m_image;
    // Written beside the target and renamed into place, so a failed write keeps the old file.
    QSaveFile file(path);
    // The file's error text is appended only when there is one.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "BMP") || !file.commit())
        ErrorBox("Unable to write file:\n\n" + path.toStdString() +
                 (file.errorString().isEmpty() ? "" : "\n\n" + file.errorString().toStdString()));
}

void TNetworkPlot::PrintClick()
{
    QPrinter *printer = ReadyPrinter();
    if (!printer)
        return;
    bool confirmed = false;
    AskCaption("Print Caption", &confirmed);
    // A cancelled caption stops the printing.
    if (!confirmed)
        return;
    // The wait cursor lasts until the function returns.
    TWaitCursor wait;
    m_printing = true;
    DrawPage(*printer);
    m_printing = false;
    AdjustColours();
}

void TNetworkPlot::PrinterSetupClick()
{
    PrinterSetupCommand(this);
}

namespace {

// The printer's printable page in its pixels; empty when there is no usable printer.
QRect PrinterPage(QPrinter &printer)
{
    // An invalid printer gives an empty rectangle, which DrawPage reports as no page.
    if (!printer.isValid())
        return {};
    return printer.pageLayout().paintRectPixels(printer.resolution());
}

// Where the printer's output goes, as the user knows it.
std::string PrinterTarget(const QPrinter &printer)
{
    // Output to a file is named by its path, otherwise by the printer's name.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName()
                                                               : printer.outputFileName();
    return target.isEmpty() ? std::string("the printer") : target.toStdString();
}

} // namespace

void TNetworkPlot::DrawPage(QPrinter &printer)
{
    // Nothing is drawn for an empty plot.
    if (m_plotWidth <= 0 || m_plotHeight <= 0)
        return;
    // The page is laid out at its own resolution; the printer gets its own back afterwards.
    const int resolution = printer.resolution();
    // Laid out at 300 dpi, so the page's pixels, fonts and tick density do not depend on the
    // printer's own resolution.
    printer.setResolution(PageDotsPerInch);
    const QRect page = PrinterPage(printer);
    if (page.width() <= 0 || page.height() <= 0) {
        printer.setResolution(resolution);
        ErrorBox("Unable to print on " + PrinterTarget(printer) + ":\n\nThe printer has no page.");
        return;
    }
    // Aspect ratios: a 2400 by 3300 page gives p = 1.375; a 502 by 240 plot gives a ≈ 0.478.
    const double p = static_cast<double>(page.height()) / page.width();
    const double a = static_cast<double>(m_plotHeight) / m_plotWidth;

    // The screen plot stays as it is: its sizes, positions and readouts come back afterwards.
    const int plotWidth = m_plotWidth, plotHeight = m_plotHeight;
    const int canvasWidth = m_canvasWidth, canvasHeight = m_canvasHeight;
    const PlotLayout layout = m_layout;
    const PlotPositions positions = m_positions;
    const int titleBand = m_titleBandHeight;
    const std::vector<int> drawnClasses = m_drawnClasses;
    const std::vector<QRect> drawnXLabels = m_drawnXLabels;
    const QRect drawnNotice = m_drawnNotice;

    // The preview is the printed page made smaller: the same page, laid out in the printer's
    // pixels with the printer's resolution (so every font and text measure is the page's), drawn
    // reduced to the preview's picture.
    m_canvasWidth = page.width();
    // The canvas is the page's width and the same height again from p: 2400 wide gives 3300 high.
    m_canvasHeight = static_cast<int>(m_canvasWidth * p);
    // PagePlotSize fits a plot of the screen's aspect ratio into the page.
    const PageSize plot = PagePlotSize(m_canvasWidth, m_canvasHeight, a);
    m_plotWidth = plot.width;
    m_plotHeight = plot.height;
    AdjustColours();

    QImage picture;
    DrawnPage drawn;
    QTransform toDevice;
    bool drawnOk = true;
    if (m_preview) {
        const QRect screen = QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->geometry()
                                 : QRect(0, 0, 1024, 768);
        const PageSize size = PreviewPageSize(screen.width(), screen.height(), p);
        picture = QImage(size.width, size.height, QImage::Format_RGB32);
        // 300 / 0.0254 ≈ 11811 dots per metre, so the picture records the page's resolution.
        const int dotsPerMetre = static_cast<int>(std::lround(PageDotsPerInch / 0.0254));
        picture.setDotsPerMeterX(dotsPerMetre);
        picture.setDotsPerMeterY(dotsPerMetre);
        {
            QPainter canvas(&picture);
            // The page's canvas is drawn scaled to the picture: a 600-wide picture of a 2400-wide
            // page draws at a quarter.
            canvas.scale(static_cast<double>(size.width) / m_canvasWidth,
                         static_cast<double>(size.height) / m_canvasHeight);
            // Kept to map node positions into the picture's pixels; when printing it stays the
            // identity, so they are in printer pixels.
            toDevice = canvas.transform();
            DrawOn(canvas, PageDotsPerInch);
        }
        drawn.size = picture.size();
        if (m_monochrome)
            picture = picture.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    } else {
        // The print job is named after the product and the caption.
        printer.setDocName(QString(ProductName) + "_" + QString::fromStdString(m_caption));
        QPainter canvas;
        // A painter that cannot start on the printer draws nothing, and the failure is reported
        // after the state is restored.
        if (canvas.begin(&printer)) {
            DrawOn(canvas, PageDotsPerInch);
            canvas.end();
        } else {
            drawnOk = false;
        }
        drawn.size = page.size();
    }
    // The printer gets its own resolution back before any error message names it.
    printer.setResolution(resolution);
    drawn.frame = m_drawnFrame;
    drawn.caption = m_drawnCaption;
    // The node positions the page drew, in device pixels, recorded with the frame and caption
    // rectangles.
    for (std::size_t i = 0; i < m_positions.column.size(); ++i)
        drawn.nodes.push_back(toDevice.map(QPointF(m_positions.column[i], m_positions.row[i])));
    (m_preview ? m_previewedPage : m_printedPage) = std::move(drawn);

    m_plotWidth = plotWidth;
    m_plotHeight = plotHeight;
    m_canvasWidth = canvasWidth;
    m_canvasHeight = canvasHeight;
    m_layout = layout;
    m_positions = positions;
    m_titleBandHeight = titleBand;
    m_drawnClasses = drawnClasses;
    m_drawnXLabels = drawnXLabels;
    m_drawnNotice = drawnNotice;

    // Reported only now, after the screen plot has all its values back.
    if (!drawnOk)
        ErrorBox("Unable to print on " + PrinterTarget(printer));
    if (m_preview) {
        // The picture shown is also kept in m_lastPreview.
        m_lastPreview = picture;
        auto *preview = new TPreview(this);
        preview->SetPicture(picture);
        preview->exec();
    }
}

// ---- Logo -----------------------------------------------------------------------------------------

QImage KelvarinLogo()
{
    // A 100 by 94 picture on white: four nodes joined in a ring with dashed diagonals, a tilted
    // ellipse at the second node, and a dark triangle on each; DrawPageFrame scales it into the
    // title band.
    QImage logo(100, 94, QImage::Format_RGB888);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF nodes[4] = {{16, 78}, {50, 12}, {86, 30}, {74, 82}};
    painter.setPen(QPen(QColor(0, 96, 160), 3));
    for (int i = 0; i < 4; ++i)
        painter.drawLine(nodes[i], nodes[(i + 1) % 4]);
    painter.setPen(QPen(QColor(0, 96, 160), 1.5, Qt::DashLine));
    painter.drawLine(nodes[0], nodes[2]);
    painter.drawLine(nodes[1], nodes[3]);
    painter.setPen(QPen(QColor(200, 40, 40), 2));
    painter.setBrush(Qt::NoBrush);
    painter.save();
    painter.translate(nodes[1]);
    painter.rotate(30);
    painter.drawEllipse(QPointF(0, 0), 12, 6);
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    for (const QPointF &node : nodes) {
        const QPointF triangle[3] = {node + QPointF(0, -6), node + QPointF(5, 4),
                                     node + QPointF(-5, 4)};
        painter.drawPolygon(triangle, 3);
    }
    return logo;
}

} // namespace Gui
