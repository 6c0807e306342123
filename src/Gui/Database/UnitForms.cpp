// Ellipsoid, prime meridian and unit-of-measure forms.
#include "Gui/Database/DetailForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/UiHooks.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {

// Stored doubles in the general number format, "." as the separator.
QString Number(double value) { return QString::number(value, 'g', 15); }

} // namespace

// ---- TEllipsoidDetails --------------------------------------------------------------------------

TEllipsoidDetails::TEllipsoidDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("EllipsoidDetails");
    setWindowTitle("Ellipsoid Details");
    BuildDetailLayout(484, 561, true);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    auto computedRow = [this](const char *name, const QString &label, QLineEdit **edit,
                              QLabel **mark, const char *markName) {
        auto *field = new QWidget(EditPanel);
        auto *row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        *edit = new QLineEdit(field);
        (*edit)->setObjectName(name);
        *mark = new QLabel("*", field);
        (*mark)->setObjectName(markName);
        row->addWidget(*edit, 1);
        row->addWidget(*mark);
        AddLabelRow((std::string(name) + "Label").c_str(), label, field);
    };
    computedRow("SMA", "Semi-major Axis:", &SMA, &Comp_a, "Comp_a");
    computedRow("InvFlattening", "Inv. Flattening:", &InvFlattening, &Comp_f, "Comp_f");
    computedRow("SMinA", "Semi-minor Axis:", &SMinA, &Comp_b, "Comp_b");
    EditLayout->addRow(new QLabel("* computed", EditPanel));
    UOM = AddCombo("UOM", "Unit of Measure:", &UOMBtn, "UOMBtn", "Unit of Measure Details");
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    AddStandaloneControl(UOMBtn);
    m_uom = std::make_unique<ColumnComboMediator>(UOM, 0);
    connect(UOMBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etUOM, this, m_uom->GetSelectedCode(), m_db); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewEllipsoidRecord(nullptr); });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { NewEllipsoidRecord(m_ellipsoid); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ValidateAndSave(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { ConfirmAndDelete(etEllipsoid); });
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->EllipsoidDAO.get(), PreviousBtn, true, CreateForm<TEllipsoidDetails>);
    });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->EllipsoidDAO.get(), NextBtn, true, CreateForm<TEllipsoidDetails>); });
    LoadEntity(code);
    if (!HasEntity())
        return;
    m_ellipsoid->ComputeConstants();
    CreateFrames(true);
    EnableNavigation(m_db->EllipsoidDAO.get(), code, PreviousBtn, NextBtn);
    RefreshReferenceList(etUOM);
    ShowEntity();
}

TEllipsoidDetails::~TEllipsoidDetails() = default;

void TEllipsoidDetails::LoadEntity(int code)
{
    m_ellipsoid = m_db ? LoadByCode<Ellipsoid>(m_db->EllipsoidDAO.get(), code) : nullptr;
    SetEntity(m_ellipsoid);
}

void TEllipsoidDetails::RefreshReferenceList(int entityType)
{
    if (entityType == etUOM)
        m_uom->LoadAll(m_db->UOMDAO.get());
}

void TEllipsoidDetails::RefreshAllReferenceLists() { RefreshReferenceList(etUOM); }

void TEllipsoidDetails::ShowEntity()
{
    if (!m_ellipsoid)
        return;
    const Ellipsoid &e = *m_ellipsoid;
    setWindowTitle("Ellipsoid: " + QString::fromStdString(e.name));
    SMA->setText(Number(e.semiMajorAxis));
    SMinA->setText(Number(e.semiMinorAxis));
    InvFlattening->setText(e.semiMajorAxis != e.semiMinorAxis ? Number(e.inverseFlattening)
                                                              : QString());
    Comp_a->setVisible(e.IsSemiMajorAxisDerived());
    Comp_b->setVisible(e.IsSemiMinorAxisDerived());
    Comp_f->setVisible(e.IsInverseFlatteningDerived());
    m_uom->SelectCode(e.uomCode);
    ShowFrames();
    const bool editable = IsEditable();
    for (QLineEdit *edit : {SMA, InvFlattening, SMinA})
        edit->setReadOnly(!editable);
    LockCombo(UOM);
    SetRecordButtonsEnabled(editable);
}

bool TEllipsoidDetails::IsUnchanged()
{
    if (!m_ellipsoid)
        return true;
    const Ellipsoid &e = *m_ellipsoid;
    if (FramesChanged() || m_uom->DiffersFrom(e.uom))
        return false;
    auto same = [](QLineEdit *edit, double stored, bool derived, double tolerance) {
        return derived || stored == 0 ||
               std::fabs(ControlTextToFloat(edit, 0) - stored) <= tolerance;
    };
    return same(SMA, e.semiMajorAxis, e.IsSemiMajorAxisDerived(), 1e-6) &&
           same(InvFlattening, e.inverseFlattening, e.IsInverseFlatteningDerived(), 1e-9) &&
           same(SMinA, e.semiMinorAxis, e.IsSemiMinorAxisDerived(), 1e-6);
}

bool TEllipsoidDetails::ValidateFields()
{
    if (m_uom->GetItemIndex() < 0) {
        UOM->setFocus();
        return false;
    }
    const int given = !SMA->text().isEmpty() + !InvFlattening->text().isEmpty() +
                      !SMinA->text().isEmpty();
    return !SMA->text().isEmpty() && given >= 2;
}

bool TEllipsoidDetails::SaveEntity()
{
    if (!m_ellipsoid)
        return false;
    Ellipsoid &e = *m_ellipsoid;
    SaveFrames();
    e.semiMajorAxis = ControlTextToFloat(SMA, 0);
    e.inverseFlattening = ControlTextToFloat(InvFlattening, 0);
    e.semiMinorAxis = e.inverseFlattening != 0 ? 0 : ControlTextToFloat(SMinA, 0);
    e.uomCode = m_uom->GetSelectedCode();
    if (!StoreEntity(m_db->EllipsoidDAO.get(), m_ellipsoid))
        return false;
    // The save notified every form, this one included, which may have reloaded the ellipsoid.
    if (!m_ellipsoid)
        return true;
    m_ellipsoid->ResetConstants();
    const bool computed = m_ellipsoid->ComputeConstants();
    ShowEntity();
    if (!computed)
        // The row is stored; only its constants cannot be worked out from what was typed.
        WarningBox("The ellipsoid was saved, but its constants cannot be computed from these "
                   "values.\n\nCheck the semi-major axis, the inverse flattening, the semi-minor "
                   "axis and the unit.",
                   MsgButtons::Ok);
    return true;
}

// ---- TPrimeMeridianDetails ----------------------------------------------------------------------

TPrimeMeridianDetails::TPrimeMeridianDetails(QWidget *owner, EPSG_DB *db, int left, int top,
                                             int code)
    : DBForm(owner, db)
{
    setObjectName("PrimeMeridianDetails");
    setWindowTitle("Prime Meridian Details");
    BuildDetailLayout(480, 560, false);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    GLon = AddEdit("GLon", "Greenwich\nLongitude:", 80);
    UOM = AddCombo("UOM", "Unit of Measure:", &UOMBtn, "UOMBtn", "Unit of Measure Details");
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    AddStandaloneControl(UOMBtn);
    m_uom = std::make_unique<ColumnComboMediator>(UOM, 0);
    connect(UOMBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etUOM, this, m_uom->GetSelectedCode(), m_db); });
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->PrimeMeridianDAO.get(), PreviousBtn, false, CreateForm<TPrimeMeridianDetails>);
    });
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->PrimeMeridianDAO.get(), NextBtn, false, CreateForm<TPrimeMeridianDetails>);
    });
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(true);
    EnableNavigation(m_db->PrimeMeridianDAO.get(), code, PreviousBtn, NextBtn);
    RefreshAllReferenceLists();
    ShowEntity();
}

TPrimeMeridianDetails::~TPrimeMeridianDetails() = default;

void TPrimeMeridianDetails::LoadEntity(int code)
{
    m_meridian = m_db ? LoadByCode<PrimeMeridian>(m_db->PrimeMeridianDAO.get(), code) : nullptr;
    SetEntity(m_meridian);
}

void TPrimeMeridianDetails::RefreshReferenceList(int entityType)
{
    if (entityType == etUOM)
        m_uom->LoadAll(m_db->UOMDAO.get());
}

void TPrimeMeridianDetails::RefreshAllReferenceLists() { RefreshReferenceList(etUOM); }

void TPrimeMeridianDetails::ShowEntity()
{
    if (!m_meridian)
        return;
    setWindowTitle("Prime Meridian: " + QString::fromStdString(m_meridian->name));
    GLon->setText(Number(m_meridian->greenwichLongitude));
    m_uom->SelectCode(m_meridian->uomCode);
    ShowFrames();
    GLon->setReadOnly(!IsEditable());
    LockCombo(UOM);
}

bool TPrimeMeridianDetails::IsUnchanged()
{
    return !m_meridian ||
           (!FramesChanged() &&
            std::fabs(ControlTextToFloat(GLon, 0) - m_meridian->greenwichLongitude) <= 1e-9 &&
            !m_uom->DiffersFrom(m_meridian->uom));
}

bool TPrimeMeridianDetails::ValidateFields()
{
    if (m_uom->GetItemIndex() >= 0)
        return true;
    UOM->setFocus();
    return false;
}

bool TPrimeMeridianDetails::SaveEntity()
{
    if (!m_meridian)
        return false;
    SaveFrames();
    m_meridian->greenwichLongitude = ControlTextToFloat(GLon, 0);
    m_meridian->uomCode = m_uom->GetSelectedCode();
    return StoreEntity(m_db->PrimeMeridianDAO.get(), m_meridian);
}

// ---- TUOMDetails --------------------------------------------------------------------------------

TUOMDetails::TUOMDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("UOMDetails");
    setWindowTitle("UOM Details");
    BuildDetailLayout(476, 559, false);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    Type = AddCombo("Type", "Type:");
    Target = AddCombo("Target", "Target:", &TargetUOMBtn, "TargetUOMBtn", "Unit of Measure Details");
    FactorB = AddEdit("FactorB", "Factor B:");
    FactorC = AddEdit("FactorC", "Factor C:");
    Conversion = new QLabel(EditPanel);
    Conversion->setObjectName("Conversion");
    Conversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddLabelRow("ConversionLabel", "Conversion to Target:", Conversion);
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    AddStandaloneControl(TargetUOMBtn);
    m_type = std::make_unique<SingleColumnComboMediator>(Type);
    m_type->DisableMouseWheel();
    m_target = std::make_unique<ColumnComboMediator>(Target, 0);
    connect(FactorB, &QLineEdit::textChanged, this, [this] { FactorChange(); });
    connect(FactorC, &QLineEdit::textChanged, this, [this] { FactorChange(); });
    connect(TargetUOMBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etUOM, this, m_target->GetSelectedCode(), m_db); });
    connect(PreviousBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->UOMDAO.get(), PreviousBtn, false, CreateForm<TUOMDetails>); });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->UOMDAO.get(), NextBtn, false, CreateForm<TUOMDetails>); });
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(true);
    EnableNavigation(m_db->UOMDAO.get(), code, PreviousBtn, NextBtn);
    m_type->SetItems(GetUOMTypeNames());
    RefreshAllReferenceLists();
    ShowEntity();
}

TUOMDetails::~TUOMDetails() = default;

void TUOMDetails::LoadEntity(int code)
{
    m_uom = m_db ? LoadByCode<UOM>(m_db->UOMDAO.get(), code) : nullptr;
    SetEntity(m_uom);
}

void TUOMDetails::RefreshReferenceList(int entityType)
{
    if (entityType == etUOM)
        m_target->LoadAll(m_db->UOMDAO.get());
}

void TUOMDetails::RefreshAllReferenceLists() { RefreshReferenceList(etUOM); }

void TUOMDetails::FactorChange()
{
    const double b = ControlTextToFloat(FactorB, 0);
    const double c = ControlTextToFloat(FactorC, 0);
    // No factor C (empty, or not a number, or 0) and no factor B give no conversion.
    if (FactorC->text().trimmed().isEmpty() || b == 0 || c == 0) {
        Conversion->setText(QString());
        return;
    }
    Conversion->setText(Number(b / c));
}

void TUOMDetails::ShowEntity()
{
    if (!m_uom)
        return;
    setWindowTitle("Unit of Measure: " + QString::fromStdString(m_uom->GetName()));
    m_type->SetItemIndex(m_uom->GetType());
    m_target->SelectCode(m_uom->GetTargetUOMCode());
    FactorB->setText(Number(m_uom->GetFactorB()));
    FactorC->setText(Number(m_uom->GetFactorC()));
    FactorChange();
    TargetUOMBtn->setVisible(IsStandalone() && !m_uom->IsBaseUnit());
    ShowFrames();
    LockCombo(Type);
    LockCombo(Target);
    FactorB->setReadOnly(!IsEditable());
    FactorC->setReadOnly(!IsEditable());
}

bool TUOMDetails::IsUnchanged()
{
    if (!m_uom)
        return true;
    return !FramesChanged() && m_type->GetItemIndex() == m_uom->GetType() &&
           !m_target->DiffersFrom(m_uom->GetTargetUOM()) &&
           std::fabs(ControlTextToFloat(FactorB, 0) - m_uom->GetFactorB()) <= 1e-9 &&
           std::fabs(ControlTextToFloat(FactorC, 0) - m_uom->GetFactorC()) <= 1e-9;
}

bool TUOMDetails::ValidateFields()
{
    bool valid = true;
    auto check = [&valid](bool ok, QWidget *control) { Check(ok, control, valid); };
    check(m_type->GetItemIndex() >= 0, Type);
    check(m_target->GetItemIndex() >= 0, Target);
    check(!FactorB->text().trimmed().isEmpty(), FactorB);
    check(!FactorC->text().trimmed().isEmpty(), FactorC);
    return valid;
}

bool TUOMDetails::SaveEntity()
{
    if (!m_uom)
        return false;
    SaveFrames();
    m_uom->SetType(m_type->GetItemIndex());
    m_uom->SetTargetUOMCode(m_target->GetSelectedCode());
    m_uom->SetFactorB(ControlTextToFloat(FactorB, 0));
    m_uom->SetFactorC(ControlTextToFloat(FactorC, 0));
    return StoreEntity(m_db->UOMDAO.get(), m_uom);
}

} // namespace Gui
