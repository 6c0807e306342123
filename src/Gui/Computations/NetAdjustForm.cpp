#include "Gui/Computations/NetAdjustForm.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "Domain/Computations/NetworkReader.h"
#include "Gui/Computations/ImportDataDialog.h"
#include "Gui/Computations/NetworkPlot.h"
#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/LogViewForm.h"
#include "Utils/Fileutils.h"

using namespace Domain;

namespace Gui {

namespace {

// The day and month names of the desktop's language. The program leaves Qt's default locale at
// the system's, so this is the desktop's language (numbers are never written through it).
Domain::DateNames DesktopDateNames()
{
    const QLocale locale;
    Domain::DateNames names;
    for (int day = 0; day < 7; ++day) // Sunday first; Qt counts Monday 1 .. Sunday 7
        names.days[static_cast<std::size_t>(day)] = locale.dayName(day == 0 ? 7 : day).toStdString();
    for (int month = 1; month <= 12; ++month)
        names.months[static_cast<std::size_t>(month - 1)] = locale.monthName(month).toStdString();
    return names;
}

// The data file's name without folder and extension.
std::string BaseFileName(const std::string &path)
{
    return std::filesystem::path(path).stem().string();
}

// The folder of a path with its closing separator.
std::string FolderOf(const std::string &path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The window's status line: a message longer than the window is wider goes on over more lines,
// read whole, where the bar's own single line would cut it.
class WrappingStatusBar : public QStatusBar {
public:
    explicit WrappingStatusBar(QWidget *parent) : QStatusBar(parent)
    {
        auto *text = new QLabel(this);
        text->setObjectName("StatusText");
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        addPermanentWidget(text, 1);
        connect(this, &QStatusBar::messageChanged, text, &QLabel::setText);
    }

protected:
    void paintEvent(QPaintEvent *) override {} // the label shows the message
};

} // namespace

TNetAdjust::TNetAdjust(QWidget *owner, const std::string &workFolder, EPSG::EPSG_DB *db)
    : DBForm(owner, db), m_workFolder(workFolder)
{
    BuildForm();
    connect(this, &TNetAdjust::PassBegun, this, &TNetAdjust::ShowPassesBegun, Qt::QueuedConnection);
    m_plot = new TNetworkPlot(this);
    ConfidenceListChange();
}

TNetAdjust::~TNetAdjust()
{
    // The plot draws from the tables: it goes first.
    delete m_plot;
    m_plot = nullptr;
}

void TNetAdjust::BuildForm()
{
    setObjectName("NetAdjust");
    setWindowTitle("Network Adjustment");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    // Every menu and command opens from the keyboard by its underlined letter.
    QMenu *file = MainMenu->addMenu("&File");
    file->setObjectName("FileMenu");
    Exit1 = file->addAction("E&xit");
    Exit1->setObjectName("Exit1");
    QMenu *data = MainMenu->addMenu("&Data");
    data->setObjectName("DataMenu");
    ImportfromFile1 = data->addAction("&Import from File");
    ImportfromFile1->setObjectName("ImportfromFile1");
    QMenu *report = MainMenu->addMenu("&Report");
    report->setObjectName("ReportMenu");
    ViewLog = report->addAction("&View Adjustment Log");
    ViewLog->setObjectName("ViewLog");
    ViewLog->setEnabled(false);

    auto *toolBar = new QHBoxLayout;
    toolBar->setContentsMargins(4, 4, 4, 0);
    ComputeBtn = new QPushButton("Compute", this);
    ComputeBtn->setObjectName("ComputeBtn");
    ComputeBtn->setEnabled(false);
    toolBar->addWidget(ComputeBtn);
    toolBar->addStretch();
    layout->addLayout(toolBar);

    auto *form = new QFormLayout;
    form->setContentsMargins(8, 8, 8, 8);
    ConCriterion = new QLineEdit("0.1", this);
    ConCriterion->setObjectName("ConCriterion");
    form->addRow("Convergence:", ConCriterion);
    MaxIterations = new QLineEdit("10", this);
    MaxIterations->setObjectName("MaxIterations");
    form->addRow("Max Iterations:", MaxIterations);
    AutoScaleWeights = new QCheckBox("Auto-Scale Weights", this);
    AutoScaleWeights->setObjectName("AutoScaleWeights");
    form->addRow(AutoScaleWeights);
    ConfidenceList = new QComboBox(this);
    ConfidenceList->setObjectName("ConfidenceList");
    for (const char *text : ConfidenceLevelTexts)
        ConfidenceList->addItem(text);
    ConfidenceList->setCurrentIndex(DefaultConfidenceIndex);
    form->addRow("Confidence:", ConfidenceList);
    PowerList = new QComboBox(this);
    PowerList->setObjectName("PowerList");
    for (const char *text : PowerLevelTexts)
        PowerList->addItem(text);
    PowerList->setCurrentIndex(DefaultPowerIndex);
    form->addRow("Power:", PowerList);
    CriticalVal = new QLabel(this);
    CriticalVal->setObjectName("CriticalVal");
    QFont bold = CriticalVal->font();
    bold.setBold(true);
    CriticalVal->setFont(bold);
    form->addRow("Critical Value:", CriticalVal);
    AutoReject = new QCheckBox("Auto-Reject", this);
    AutoReject->setObjectName("AutoReject");
    AutoReject->setChecked(true);
    form->addRow(AutoReject);
    AutoWeight = new QCheckBox("Auto-Weight", this);
    AutoWeight->setObjectName("AutoWeight");
    form->addRow(AutoWeight);
    layout->addLayout(form);
    layout->addStretch();

    StatusBar = new WrappingStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    layout->addWidget(StatusBar);

    resize(397, 278 + MainMenu->sizeHint().height());
    // Centred in the free area of its own screen, at the size its layout gives it.
    CentreWhenShown(this);

    connect(Exit1, &QAction::triggered, this, &TNetAdjust::Exit1Click);
    connect(ImportfromFile1, &QAction::triggered, this, &TNetAdjust::ImportfromFile1Click);
    connect(ViewLog, &QAction::triggered, this, &TNetAdjust::ViewLogClick);
    connect(ComputeBtn, &QPushButton::clicked, this, &TNetAdjust::ComputeBtnClick);
    connect(ConfidenceList, &QComboBox::currentIndexChanged, this, &TNetAdjust::ConfidenceListChange);
    connect(PowerList, &QComboBox::currentIndexChanged, this, &TNetAdjust::ConfidenceListChange);
    connect(AutoReject, &QCheckBox::clicked, this, [this] { AutoRejectClick(AutoReject); });
    connect(AutoWeight, &QCheckBox::clicked, this, [this] { AutoRejectClick(AutoWeight); });
}

void TNetAdjust::ConfidenceListChange()
{
    CriticalVal->setText(QString::fromStdString(CriticalValueText(ConfidenceList->currentIndex())));
}

void TNetAdjust::AutoRejectClick(QCheckBox *sender)
{
    if (sender == AutoReject && AutoReject->isChecked())
        AutoWeight->setChecked(false);
    else if (sender == AutoWeight && AutoWeight->isChecked())
        AutoReject->setChecked(false);
}

void TNetAdjust::FreeAdjustmentArrays()
{
    if (!m_workArraysAllocated)
        return;
    if (m_plot && m_plot->NodeCount() > 0) {
        m_plot->PlotNetwork(m_network.nodes, m_network.observations, nullptr);
        m_plot->setWindowTitle(windowTitle());
    }
    m_result = AdjustmentResult{};
    m_workArraysAllocated = false;
}

void TNetAdjust::ImportfromFile1Click()
{
    std::string path;
    {
        TImportDataDialog dialog(this, m_workFolder, m_dataFilePath);
        if (dialog.exec() != QDialog::Accepted)
            return;
        path = dialog.GetFileName();
    }
    m_dataFilePath = path;
    StatusBar->showMessage(QString::fromStdString(path));
    ReadDataFile(path);
}

void TNetAdjust::ReadDataFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowFileAccessError(path);
        return;
    }
    FreeAdjustmentArrays();
    ComputeBtn->setEnabled(false);

    TWaitCursor wait;
    Network network;
    NetworkReadResult read;
    if (!ReadNetwork(in, MakeDatabaseUnitLookup(GetDatabase()), network, read)) {
        // The window keeps the network it had; Compute stays off until a read succeeds.
        ErrorBox(read.error);
        return;
    }
    for (const std::string &warning : read.warnings)
        WarningBox(warning);
    m_network = std::move(network);
    ComputeBtn->setEnabled(true);
    setWindowTitle(QString::fromStdString("Network Adjustment: " + BaseFileName(path)));
    m_plot->PlotNetwork(m_network.nodes, m_network.observations, nullptr);
    m_plot->setWindowTitle(windowTitle());
    raise();
}

void TNetAdjust::ComputeBtnClick()
{
    // The options are read whole before anything runs: a text that is no number, or a value that
    // no network needs (the adjustment's own ranges), stops here.
    AdjustmentOptions options;
    if (!ReadTextField(ConCriterion, [&](const std::string &text) {
            return ReadConvergence(text, m_network, options.convergence);
        }))
        return;
    if (!ReadTextField(MaxIterations,
                       [&](const std::string &text) { return ReadMaxIterations(text, options.max_iterations); }))
        return;
    TWaitCursor wait;
    options.auto_scale = AutoScaleWeights->isChecked();
    options.confidence_index = ConfidenceList->currentIndex();
    options.power_index = PowerList->currentIndex();
    options.auto_reject = AutoReject->isChecked();
    options.auto_weight = AutoWeight->isChecked();

    FreeAdjustmentArrays();
    AdjustmentReportSettings report;
    report.data_file_path = m_dataFilePath;
    report.clock = m_clock;
    report.date_names = DesktopDateNames();
    // The adjustment works on its own copy: the plot keeps drawing the network as it was until
    // the result is there.
    Network network = m_network;
    AdjustmentResult result = AdjustOffThread(network, options, report);
    m_network = std::move(network);
    m_result = std::move(result);
    m_workArraysAllocated = true;

    if (!m_result.started) {
        StatusBar->showMessage(QString::fromStdString(m_dataFilePath));
        ErrorBox(m_result.error.empty() ? std::string("The network was not adjusted")
                                        : m_result.error);
        m_plot->PlotNetwork(m_network.nodes, m_network.observations, nullptr);
        m_plot->setWindowTitle(windowTitle());
        return;
    }
    const std::string notConverged = ConvergenceText(m_result);
    std::string summary;
    if (!m_result.solved) {
        summary = "No solution";
    } else if (!notConverged.empty()) {
        summary = notConverged;
    } else {
        int rejected = 0;
        int weighted = 0;
        for (const NetObservation &obs : m_network.observations) {
            rejected += obs.state == osAutoRejected ? 1 : 0;
            weighted += obs.state == osAutoWeighted ? 1 : 0;
        }
        summary = "Converged after " + std::to_string(m_result.passes) +
                  (m_result.passes == 1 ? " pass" : " passes");
        if (rejected > 0)
            summary += ", " + std::to_string(rejected) + " observation" + (rejected == 1 ? "" : "s") + " auto-rejected";
        if (weighted > 0)
            summary += ", " + std::to_string(weighted) + " observation" + (weighted == 1 ? "" : "s") + " auto-weighted";
        // The observations that share the largest |w| are listed in the report.
        if (m_result.blunder_not_localised)
            summary += "; a blunder is indicated but cannot be localised: no observation is rejected or reweighted for it";
    }
    // What the plot, on the screen and on every page printed or saved, says of the results.
    std::string notice;
    if (m_result.solved && !notConverged.empty()) {
        notice = "Not final: not converged after " + std::to_string(m_result.passes) +
                 (m_result.passes == 1 ? " pass" : " passes");
    } else if (m_result.solved && m_result.degrees_of_freedom <= 0) {
        notice = "No redundancy: the observations are not tested";
        summary += "; no redundancy: the observations are not tested";
    }
    StatusBar->showMessage(QString::fromStdString(summary));
    // The window may be narrower than the message: its tip shows it whole.
    StatusBar->setToolTip(QString::fromStdString(summary));
    if (!m_result.solved && !m_result.error.empty())
        ErrorBox(m_result.error);
    if (!notConverged.empty())
        WarningBox(notConverged);
    if (m_result.report_failed)
        ErrorBox("The adjustment report could not be written:\n\n" + m_result.report_error);

    if (!m_result.report_file_name.empty()) {
        m_reportFileName = m_result.report_file_name;
        OpenReportViewer();
        ViewLog->setEnabled(true);
    }
    const bool ellipses = m_result.solved && m_result.node_ellipses.size() == m_network.nodes.size();
    m_plot->PlotNetwork(m_network.nodes, m_network.observations,
                        ellipses ? &m_result.node_ellipses : nullptr, notice);
    m_plot->setWindowTitle(windowTitle() + (notConverged.empty() ? QString() : QString(" (not final)")));
    raise();
    if (m_closeWhenComputed)
        close();
}

AdjustmentResult TNetAdjust::AdjustOffThread(Network &network, const AdjustmentOptions &options,
                                             AdjustmentReportSettings report)
{
    // The units are looked up here, on the window's thread; the adjustment gets copies.
    const UnitLookup units = SnapshotUnits(network, MakeDatabaseUnitLookup(GetDatabase()));
    report.progress = [this](int pass, int repeats) {
        {
            const std::lock_guard<std::mutex> lock(m_passesMutex);
            m_passes.emplace_back(pass, repeats);
        }
        emit PassBegun(QPrivateSignal());
    };
    m_computing = true;
    ComputeBtn->setEnabled(false);
    ImportfromFile1->setEnabled(false);
    ShowProgress(0, 0);

    AdjustmentResult result;
    QEventLoop loop;
    const QMetaObject::Connection ended =
        connect(this, &TNetAdjust::AdjustmentEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    auto adjust = [&] {
        try {
            result = AdjustNetwork(network, options, units, report);
        } catch (const std::exception &error) {
            result = AdjustmentResult{};
            result.error = std::string("The network could not be adjusted: ") + error.what();
        }
    };
    std::thread worker;
    try {
        worker = std::thread([&] {
            adjust();
            emit AdjustmentEnded(QPrivateSignal());
        });
    } catch (const std::system_error &) {
        adjust(); // no thread to be had: computed here, as a window without threads would
    }
    if (worker.joinable()) {
        // Paint, timer and posted events go on; clicks and keys wait until the result is
        // shown, so that nothing acts on a network half computed.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
    }
    disconnect(ended);

    m_computing = false;
    ComputeBtn->setEnabled(true);
    ImportfromFile1->setEnabled(true);
    return result;
}

void TNetAdjust::ShowProgress(int pass, int repeats)
{
    if (!m_computing)
        return;
    std::string text = pass < 1 ? std::string("Computing") : "Computing: iteration " + std::to_string(pass);
    if (repeats > 0)
        text += ", " + std::to_string(repeats) + " automatic action" + (repeats == 1 ? "" : "s");
    StatusBar->showMessage(QString::fromStdString(text));
}

void TNetAdjust::ShowPassesBegun()
{
    for (;;) {
        std::pair<int, int> pass;
        {
            const std::lock_guard<std::mutex> lock(m_passesMutex);
            if (m_passes.empty())
                return;
            pass = m_passes.front();
            m_passes.pop_front();
        }
        ShowProgress(pass.first, pass.second);
    }
}

void TNetAdjust::closeEvent(QCloseEvent *event)
{
    // The adjustment writes into this window's network: the window goes once it has ended.
    if (m_computing) {
        m_closeWhenComputed = true;
        event->ignore();
        return;
    }
    DBForm::closeEvent(event);
}

void TNetAdjust::OpenReportViewer()
{
    auto *viewer = new TLogView(this, true, FolderOf(m_dataFilePath));
    viewer->OpenFile(m_reportFileName);
    viewer->setWindowTitle(QString::fromStdString(m_reportFileName));
    viewer->show();
}

void TNetAdjust::ViewLogClick()
{
    if (m_reportFileName.empty())
        return;
    OpenReportViewer();
}

void TNetAdjust::Exit1Click()
{
    close();
}

} // namespace Gui
