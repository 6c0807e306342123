// Ellipsoid, prime meridian and unit-of-measure forms.
#include "Gui/Database/DetailForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <optional>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/UnitValueText.h"
#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/StoredNumbers.h"
#include "Gui/UiHooks.h"

using namespace Domain::EPSG;

namespace Gui {

// ---- TEllipsoidDetails --------------------------------------------------------------------------

TEllipsoidDetails::TEllipsoidDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("EllipsoidDetails");
    setWindowTitle("Ellipsoid Details");
    BuildDetailLayout(484, 561, true);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    // Builds one number row with its "*" mark beside the edit. Both sit in one field widget, so
    // AddLabelRow gets a single control. The label is named after the edit plus "Label", so "SMA"
    // gives "SMALabel".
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
    // New passes no ellipsoid and Copy passes the one shown.
    connect(CopyBtn, &QPushButton::clicked, this, [this] { NewEllipsoidRecord(m_ellipsoid); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ValidateAndSave(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { ConfirmAndDelete(etEllipsoid); });
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->EllipsoidDAO.get(), PreviousBtn, true, CreateForm<TEllipsoidDetails>);
    });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->EllipsoidDAO.get(), NextBtn, true, CreateForm<TEllipsoidDetails>); });
    LoadEntity(code);
    // If no record is found, the form gets no frames, navigation or unit list. ComputeConstants
    // runs before ShowEntity so that the derived value and its mark are ready when shown.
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
    // Without a database the form holds no ellipsoid, and the methods below return early on the
    // null pointer.
    m_ellipsoid = m_db ? LoadByCode<Ellipsoid>(m_db->EllipsoidDAO.get(), code) : nullptr;
    SetEntity(m_ellipsoid);
}

void TEllipsoidDetails::RefreshReferenceList(int entityType)
{
    // Only unit lists concern this form, and other entity types are ignored. The list is limited
    // to ellipsoid unit kinds and gets the record's unit code, or 0 without a record.
    if (entityType == etUOM)
        LoadUnitList(*m_uom, EllipsoidUnitKinds(), m_ellipsoid ? m_ellipsoid->uomCode : 0);
}

void TEllipsoidDetails::RefreshAllReferenceLists() { RefreshReferenceList(etUOM); }

void TEllipsoidDetails::ShowEntity()
{
    if (!m_ellipsoid)
        return;
    const Ellipsoid &e = *m_ellipsoid;
    setWindowTitle("Ellipsoid: " + QString::fromStdString(e.name));
    // An axis the record does not give, and that could not be worked out (a unit of another
    // kind), is shown empty rather than as an axis of 0.
    for (const auto &[edit, value] : {std::pair{SMA, e.semiMajorAxis}, std::pair{SMinA, e.semiMinorAxis}}) {
        if (value != 0)
            ShowStoredNumber(edit, value, WholeValueText(value, e.uom));
        else
            ShowUnstoredText(edit, QString());
    }
    // 1/f is shown only when the two axes differ. When a equals b, as for a sphere, the field is
    // left empty whatever 1/f holds.
    if (e.semiMajorAxis != e.semiMinorAxis)
        ShowStoredNumber(InvFlattening, e.inverseFlattening);
    else
        ShowUnstoredText(InvFlattening, QString());
    // Each "*" mark shows only beside the value that was worked out from the other two.
    Comp_a->setVisible(e.IsSemiMajorAxisDerived());
    Comp_b->setVisible(e.IsSemiMinorAxisDerived());
    Comp_f->setVisible(e.IsInverseFlatteningDerived());
    m_uom->SelectCode(e.uomCode);
    ShowFrames();
    const bool editable = IsEditable();
    // The value worked out from the other two is shown, not typed: a text typed there would
    // not be stored.
    SMA->setReadOnly(!editable || e.IsSemiMajorAxisDerived());
    InvFlattening->setReadOnly(!editable || e.IsInverseFlatteningDerived());
    SMinA->setReadOnly(!editable || e.IsSemiMinorAxisDerived());
    LockCombo(UOM);
    SetRecordButtonsEnabled(editable);
}

// A derived field, or one whose stored value is 0 and so is shown empty, counts as unchanged
// whatever text it now holds. Every other field must still hold its stored number.
bool TEllipsoidDetails::IsUnchanged()
{
    if (!m_ellipsoid)
        return true;
    const Ellipsoid &e = *m_ellipsoid;
    if (FramesChanged() || m_uom->DiffersFrom(e.uom))
        return false;
    auto same = [](QLineEdit *edit, double stored, bool derived) {
        return derived || stored == 0 || FieldHoldsNumber(edit, stored);
    };
    return same(SMA, e.semiMajorAxis, e.IsSemiMajorAxisDerived()) &&
           same(InvFlattening, e.inverseFlattening, e.IsInverseFlatteningDerived()) &&
           same(SMinA, e.semiMinorAxis, e.IsSemiMinorAxisDerived());
}

bool TEllipsoidDetails::ValidateFields()
{
    // Each Check gets valid, so all the blank fields are flagged, not just the first.
    bool valid = true;
    Check(m_uom->GetItemIndex() >= 0, UOM, valid);
    // The semi-major axis and one of the other two define the ellipsoid.
    Check(!SMA->text().isEmpty(), SMA, valid);
    // When both are empty, the fault is shown on the 1/f field with a label that names both
    // fields.
    if (InvFlattening->text().isEmpty() && SMinA->text().isEmpty())
        Check(false, InvFlattening, valid, "Inv. Flattening or Semi-minor Axis");
    return valid;
}

bool TEllipsoidDetails::ReadNumberFields()
{
    if (!m_ellipsoid)
        return true;
    std::optional<double> a, invf, b;
    if (!ReadOptionalFloatField(SMA, "Semi-major axis", a) ||
        !ReadOptionalFloatField(InvFlattening, "Inverse flattening", invf) ||
        !ReadOptionalFloatField(SMinA, "Semi-minor axis", b))
        return false;
    // The two values that define the ellipsoid are those shown as typed, never the one worked
    // out from them; a new record is defined by a and 1/f when 1/f is given, else by a and b.
    const Ellipsoid &e = *m_ellipsoid;
    const bool majorDerived = e.IsSemiMajorAxisDerived();
    // If the record has a derived value, that decides which two values define it. If nothing is
    // derived, a non-zero 1/f wins. Example: a new record with a = 6378137 and 1/f = 298.257223563
    // gets byInverseFlattening true and byMinorAxis false, so b is stored as 0. When a itself is
    // derived, both 1/f and b are read.
    bool byInverseFlattening = invf.has_value() && *invf != 0;
    if (e.IsInverseFlatteningDerived())
        byInverseFlattening = false;
    else if (e.IsSemiMinorAxisDerived() || majorDerived)
        byInverseFlattening = true;
    const bool byMinorAxis = !byInverseFlattening || majorDerived;
    if (!majorDerived && !a)
        return RefuseField(SMA, "Semi-major axis", "a number");
    // Written as !(x > 0), so a NaN, which fails every comparison, is refused too. The same form
    // is used for 1/f and b below.
    if (!majorDerived && !(*a > 0))
        return RefuseFieldWithMessage(SMA, "Semi-major axis: must be greater than 0");
    if (byInverseFlattening && !invf)
        return RefuseField(InvFlattening, "Inverse flattening", "a number");
    if (byInverseFlattening && !(*invf > 1))
        return RefuseFieldWithMessage(InvFlattening, "Inverse flattening: must be greater than 1");
    // A 1/f typed as 0 beside an empty semi-minor axis is the field the user meant: it is named
    // with its range, not the empty one.
    if (byMinorAxis && !b && invf && !majorDerived && !e.IsInverseFlatteningDerived())
        return RefuseFieldWithMessage(InvFlattening, "Inverse flattening: must be greater than 1, or "
                                                     "leave it empty and give the semi-minor axis");
    if (byMinorAxis && !b)
        return RefuseField(SMinA, "Semi-minor axis", "a number");
    if (byMinorAxis && !(*b > 0))
        return RefuseFieldWithMessage(SMinA, "Semi-minor axis: must be greater than 0");
    // A sphere has b = a; a longer semi-minor axis makes no ellipsoid.
    if (byMinorAxis && !majorDerived && *b > *a)
        return RefuseFieldWithMessage(
            SMinA, "Semi-minor axis: must not be greater than the semi-major axis");
    // The unit is checked only after every number is in range, so number faults are reported
    // first.
    if (!CheckChosenUnit(*m_uom, UOM, EllipsoidUnitKinds()))
        return false;
    // m_typed carries the read values to SaveEntity, which must therefore follow this method. A
    // value that is derived or not used is stored as 0.
    m_typed.semiMajorAxis = majorDerived ? 0 : *a;
    m_typed.inverseFlattening = byInverseFlattening ? *invf : 0;
    m_typed.semiMinorAxis = byMinorAxis ? *b : 0;
    return true;
}

bool TEllipsoidDetails::SaveEntity()
{
    if (!m_ellipsoid)
        return false;
    Ellipsoid &e = *m_ellipsoid;
    const Ellipsoid before = e;
    // The frames are written to the record before its numbers and unit. If the store fails, only
    // the fields saved in before are restored.
    SaveFrames();
    e.semiMajorAxis = m_typed.semiMajorAxis;
    e.inverseFlattening = m_typed.inverseFlattening;
    e.semiMinorAxis = m_typed.semiMinorAxis;
    e.uomCode = m_uom->GetSelectedCode();
    if (!StoreEntity(m_db->EllipsoidDAO.get(), m_ellipsoid)) {
        e = before; // a failed save leaves the record as stored
        return false;
    }
    // The save notified every form, this one included, which may have reloaded the ellipsoid.
    if (!m_ellipsoid)
        return true;
    // The constants are reset and worked out again from the new values, so the derived value and
    // its marks follow the edit before ShowEntity redraws them.
    m_ellipsoid->ResetConstants();
    const bool computed = m_ellipsoid->ComputeConstants();
    ShowEntity();
    if (!computed)
        // The row is stored; only its constants cannot be worked out (its unit).
        ReportAfterSave("The ellipsoid was saved, but its constants cannot be computed from "
                        "these values.\n\nCheck the semi-major axis, the inverse flattening, the "
                        "semi-minor axis and the unit.");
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
    // If no record is found, the form gets no frames, navigation or unit list.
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
        LoadUnitList(*m_uom, PrimeMeridianUnitKinds(), m_meridian ? m_meridian->uomCode : 0);
}

void TPrimeMeridianDetails::RefreshAllReferenceLists() { RefreshReferenceList(etUOM); }

void TPrimeMeridianDetails::ShowEntity()
{
    if (!m_meridian)
        return;
    setWindowTitle("Prime Meridian: " + QString::fromStdString(m_meridian->name));
    // The longitude is shown through WholeValueText for its unit, while the stored number itself
    // stays what FieldHoldsNumber compares against.
    ShowStoredNumber(GLon, m_meridian->greenwichLongitude,
                     WholeValueText(m_meridian->greenwichLongitude, m_meridian->uom));
    m_uom->SelectCode(m_meridian->uomCode);
    ShowFrames();
    GLon->setReadOnly(!IsEditable());
    LockCombo(UOM);
}

bool TPrimeMeridianDetails::IsUnchanged()
{
    return !m_meridian ||
           (!FramesChanged() &&
            FieldHoldsNumber(GLon, m_meridian->greenwichLongitude) &&
            !m_uom->DiffersFrom(m_meridian->uom));
}

bool TPrimeMeridianDetails::ValidateFields()
{
    // Only the unit is checked for a blank here; a blank longitude is refused when ReadFloatField
    // reads it.
    return m_uom->GetItemIndex() >= 0 || RefuseBlankField(UOM);
}

bool TPrimeMeridianDetails::ReadNumberFields()
{
    if (!m_meridian)
        return true;
    if (!ReadFloatField(GLon, "Greenwich longitude", m_longitude) ||
        !CheckChosenUnit(*m_uom, UOM, PrimeMeridianUnitKinds()))
        return false;
    // The longitude within -180..180 degrees, in the unit chosen.
    const Domain::EPSG::UOM *unit = LoadByCode<Domain::EPSG::UOM>(m_db->UOMDAO.get(), m_uom->GetSelectedCode());
    // If the chosen unit cannot be loaded, an empty FieldFault is used, so no range check is made.
    // An empty fault tests false.
    const FieldFault fault = unit ? PrimeMeridianLongitudeFault(m_longitude, *unit) : FieldFault();
    return !fault || RefuseFieldWithMessage(GLon, fault.Message());
}

bool TPrimeMeridianDetails::SaveEntity()
{
    if (!m_meridian)
        return false;
    SaveFrames();
    // m_longitude holds what ReadNumberFields read, so that method must run first.
    m_meridian->greenwichLongitude = m_longitude;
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
    // Turning the mouse wheel over the form cannot change the unit's type.
    m_type->DisableMouseWheel();
    m_target = std::make_unique<ColumnComboMediator>(Target, 0);
    // The conversion label follows every keystroke in either factor.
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
    // The type names must be set before ShowEntity, which selects the type by its index in that
    // list.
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
    // Every unit is offered as a target, whatever its type; ReadNumberFields checks the type.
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
    // Shown to 15 significant digits. For example, B = 1 and C = 3 give "0.333333333333333".
    Conversion->setText(QString::number(b / c, 'g', 15)); // a ratio to read, never stored
}

void TUOMDetails::ShowEntity()
{
    if (!m_uom)
        return;
    setWindowTitle("Unit of Measure: " + QString::fromStdString(m_uom->GetName()));
    m_type->SetItemIndex(m_uom->GetType());
    m_target->SelectCode(m_uom->GetTargetUOMCode());
    ShowStoredNumber(FactorB, m_uom->GetFactorB());
    ShowStoredNumber(FactorC, m_uom->GetFactorC());
    FactorChange();
    // A base unit has no other unit to open, and a form that is not standalone shows no such
    // button.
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
           FieldHoldsNumber(FactorB, m_uom->GetFactorB()) &&
           FieldHoldsNumber(FactorC, m_uom->GetFactorC());
}

bool TUOMDetails::ValidateFields()
{
    bool valid = true;
    auto check = [this, &valid](bool ok, QWidget *control) { Check(ok, control, valid); };
    check(m_type->GetItemIndex() >= 0, Type);
    check(m_target->GetItemIndex() >= 0, Target);
    // Trimmed, so a field holding only spaces counts as blank.
    check(!FactorB->text().trimmed().isEmpty(), FactorB);
    check(!FactorC->text().trimmed().isEmpty(), FactorC);
    return valid;
}

bool TUOMDetails::ReadNumberFields()
{
    if (!m_uom)
        return true;
    if (!ReadFloatField(FactorB, "Factor B", m_factorB) ||
        !ReadFloatField(FactorC, "Factor C", m_factorC))
        return false;
    // Both 0 only for a unit without factors (the sexagesimal and angle-text units, which convert
    // by their code); else both non-zero, of one sign, and the target of the unit's own type.
    const int targetCode = m_target->GetSelectedCode();
    if (m_type->GetItemIndex() < 0 || targetCode == 0)
        return true; // the question about blank fields asks
    const FieldFault fault = UnitConversionFault(
        m_uom->GetCode(), m_type->GetItemIndex(), targetCode,
        targetCode == m_uom->GetCode() ? m_uom : LoadByCode<Domain::EPSG::UOM>(m_db->UOMDAO.get(), targetCode),
        m_factorB, m_factorC);
    if (!fault)
        return true;
    // The fault's field name picks the control to flag. Any name other than "Target" or "Factor B"
    // falls to FactorC.
    QWidget *field = fault.field == "Target" ? static_cast<QWidget *>(Target)
                     : fault.field == "Factor B" ? static_cast<QWidget *>(FactorB)
                                                 : FactorC;
    return RefuseFieldWithMessage(field, fault.Message());
}

bool TUOMDetails::SaveEntity()
{
    if (!m_uom)
        return false;
    SaveFrames();
    m_uom->SetType(m_type->GetItemIndex());
    m_uom->SetTargetUOMCode(m_target->GetSelectedCode());
    // The factors are the ones ReadNumberFields read and checked, not the text now in the fields.
    m_uom->SetFactorB(m_factorB);
    m_uom->SetFactorC(m_factorC);
    return StoreEntity(m_db->UOMDAO.get(), m_uom);
}

} // namespace Gui
