#include "Gui/Computations/TwoPointDialog.h"

#include <QCloseEvent>
#include <utility>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/SelectionDialogs.h"

using namespace Domain::EPSG;

namespace Gui {

TTwoPointDialog::TTwoPointDialog(QWidget *owner, StationFile *stationFile, EPSG_DB *db)
    : DBForm(owner, db), m_stationFile(stationFile)
{
}

TTwoPointDialog::~TTwoPointDialog()
{
    if (m_stationFile)
        m_stationFile->DetachObserver(this);
}

void TTwoPointDialog::BuildFrame(const char *caption, int width, int height)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    GroupBox1 = new QGroupBox("1", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox12 = new QGroupBox("1 to 2", this);
    GroupBox12->setObjectName("GroupBox12");
    GroupBox2 = new QGroupBox("2", this);
    GroupBox2->setObjectName("GroupBox2");
    for (QGroupBox *group : {GroupBox1, GroupBox12, GroupBox2}) {
        new QGridLayout(group);
        groups->addWidget(group);
    }
    layout->addLayout(groups, 1);

    auto makeButton = [this](QWidget *parent, const char *name, const char *text, const char *hint) {
        auto *button = new QPushButton(text, parent);
        button->setObjectName(name);
        button->setToolTip(hint);
        return button;
    };
    Compute1Btn = makeButton(GroupBox1, "Compute1Btn", "Compute\nCoords 1", "Compute 1 from 2");
    Save1Btn = makeButton(GroupBox1, "Save1Btn", "Save", "Save 1 as a New Station");
    Compute2Btn = makeButton(GroupBox2, "Compute2Btn", "Compute\nCoords 2", "Compute 2 from 1");
    Save2Btn = makeButton(GroupBox2, "Save2Btn", "Save", "Save 2 as a New Station");
    Compute12Btn = makeButton(GroupBox12, "Compute12Btn", "Compute\n1 to 2", "Compute Dist/Az from 1 to 2");
    Compute21Btn = makeButton(GroupBox12, "Compute21Btn", "Compute\n2 to 1", "Compute Dist/Az from 2 to 1");

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setObjectName("CloseBtn");
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);
    resize(width, height);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    connect(CloseBtn, &QPushButton::clicked, this, &TTwoPointDialog::CloseBtnClick);
}

QGridLayout *TTwoPointDialog::Grid(QGroupBox *group) const
{
    return static_cast<QGridLayout *>(group->layout());
}

QToolButton *TTwoPointDialog::DetailButton(QWidget *parent, const char *name, const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText("...");
    button->setToolTip(hint);
    return button;
}

QLineEdit *TTwoPointDialog::ResultEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    SetColour(edit, FreshColour);
    return edit;
}

void TTwoPointDialog::SetColour(QLineEdit *edit, const QColor &colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

void TTwoPointDialog::StationFileChanged(int)
{
    FillStationLists();
}

void TTwoPointDialog::FillStationLists()
{
    const bool updating = m_updating;
    m_updating = true;
    const int count = m_stationFile ? m_stationFile->GetCount() : 0;
    for (QComboBox *box : {Station1, Station2}) {
        const int selected = box->currentIndex();
        const QSignalBlocker block(box);
        box->clear();
        for (int i = 0; i < count; ++i)
            box->addItem(QString::fromStdString(m_stationFile->GetStation(i).GetName()));
        box->setCurrentIndex(selected >= 0 && selected < count ? selected : -1);
    }
    m_updating = updating;
}

const KelvarinStation *TTwoPointDialog::SelectedStation(const QComboBox *box) const
{
    const int index = box->currentIndex();
    if (!m_stationFile || index < 0 || index >= m_stationFile->GetCount())
        return nullptr;
    return &m_stationFile->GetStation(index);
}

UOM *TTwoPointDialog::UnitOfCode(int code) const
{
    EPSG_DB *db = GetDatabase();
    if (!db || !db->UOMDAO || code == 0)
        return nullptr;
    try {
        return db->UOMDAO->GetByCode(code);
    } catch (const std::exception &) {
        return nullptr;
    }
}

UOM *TTwoPointDialog::SelectedUnit(const QComboBox *box) const
{
    return UnitOfCode(GetSelectedComboCode(box));
}

UOM *TTwoPointDialog::RememberedUnit(const QComboBox *box) const
{
    return UnitOfCode(GetTag(box));
}

void TTwoPointDialog::SelectUnit(QComboBox *box, int code)
{
    const QSignalBlocker block(box);
    SelectComboCode(box, code);
    if (GetSelectedComboCode(box) == code)
        SetTag(box, code);
}

void TTwoPointDialog::ConvertUnitTexts(QComboBox *unitBox, QLineEdit *first, int firstAxis,
                                       QLineEdit *second, int secondAxis)
{
    const UOM *from = RememberedUnit(unitBox);
    const UOM *to = SelectedUnit(unitBox);
    m_updating = true;
    if (from && to) {
        if (first)
            first->setText(QString::fromStdString(
                from->ConvertValueText(to, first->text().toStdString(), firstAxis)));
        if (second)
            second->setText(QString::fromStdString(
                from->ConvertValueText(to, second->text().toStdString(), secondAxis)));
    }
    m_updating = false;
    SetTag(unitBox, GetSelectedComboCode(unitBox));
}

void TTwoPointDialog::TakeFromUnit(int from, int to, QLineEdit *first, int firstAxis,
                                   QLineEdit *second, int secondAxis)
{
    QComboBox *fromBox = UnitBox(from);
    QComboBox *toBox = UnitBox(to);
    const UOM *fromUnit = SelectedUnit(fromBox);
    const UOM *toUnit = RememberedUnit(toBox);
    const bool updating = m_updating;
    m_updating = true;
    if (fromUnit && toUnit && fromUnit != toUnit) {
        for (auto [edit, axis] : {std::pair{first, firstAxis}, std::pair{second, secondAxis}}) {
            if (edit)
                edit->setText(QString::fromStdString(
                    toUnit->ConvertValueText(fromUnit, edit->text().toStdString(), axis)));
        }
    }
    m_updating = updating;
    {
        const QSignalBlocker block(toBox);
        toBox->setCurrentIndex(fromBox->currentIndex());
    }
    SetTag(toBox, GetSelectedComboCode(toBox));
}

void TTwoPointDialog::closeEvent(QCloseEvent *event)
{
    // The title bar's close hides the dialog; only Close frees it.
    event->accept();
}

bool TTwoPointDialog::ComputeDirection(QObject *sender, int &from, int &to, bool &direct) const
{
    if (sender == Compute2Btn || sender == Compute12Btn) {
        from = 0;
        to = 1;
    } else if (sender == Compute1Btn || sender == Compute21Btn) {
        from = 1;
        to = 0;
    } else {
        return false;
    }
    direct = sender == Compute1Btn || sender == Compute2Btn;
    return true;
}

void TTwoPointDialog::StationFormBtnClick()
{
    // The station details window belongs to the station windows, which this program does not
    // have yet; the button has nothing to open.
}

void TTwoPointDialog::CloseBtnClick()
{
    Release();
}

} // namespace Gui
