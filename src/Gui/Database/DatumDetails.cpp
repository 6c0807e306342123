/*
 * Edits one datum record in a detail window. The constructor builds the rows, wires the buttons
 * and the type combo, and loads the datum by code; only when one is found does it fill the
 * reference combos and show it. ShowEntity copies the cached Datum into the controls, switching
 * labels and the extent source between the two data models. IsUnchanged, ValidateFields and
 * ReadNumberFields compare, check and parse the fields. SaveEntity writes them back into the same
 * cached record and stores it in one transaction, together with its first usage under the v10
 * model. The ellipsoid and prime meridian rows exist only for the types HasEllipsoid accepts.
 */
#include "Gui/Database/DetailForms.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/Usage.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/FieldReaders.h"
#include "Gui/StoredNumbers.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/UiHooks.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {
// A dynamic geodetic datum has its ellipsoid and prime meridian as a static one does: shown,
// and kept when the datum is saved.
bool HasEllipsoid(int type)
{
    return type == dtGeodetic || type == dtEnsemble || type == dtDynamicGeodetic;
}
} // namespace

TDatumDetails::TDatumDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("DatumDetails");
    setWindowTitle("Geodetic Datum Details");
    BuildDetailLayout(480, 560, true);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    Type = AddCombo("Type", "Type:");
    Origin = new QPlainTextEdit(EditPanel);
    Origin->setObjectName("Origin");
    Origin->setFixedHeight(60);
    AddLabelRow("OriginLabel", "Origin:", Origin);
    PublicationDate = AddEdit("PublicationDate", "Publication Date:");
    Ellipsoid = AddCombo("Ellipsoid", "Ellipsoid:", &EllipsoidBtn, "EllipsoidBtn",
                         "Ellipsoid Details");
    PrimeMeridian = AddCombo("PrimeMeridian", "Prime Meridian:", &PrimeMeridianBtn,
                             "PrimeMeridianBtn", "Prime Meridian Details");
    Extent = AddCombo("Extent", "Extent:", &ExtentBtn, "ExtentBtn", "Extent Details");
    AnchorEpoch = AddEdit("AnchorEpoch", "Anchor Epoch:");
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    // ShowEllipsoidRows later shows the ellipsoid and meridian buttons only while IsStandalone()
    // holds, and otherwise hides them with their rows.
    for (QPushButton *button : {ExtentBtn, EllipsoidBtn, PrimeMeridianBtn})
        AddStandaloneControl(button);
    // The mediators translate between combo rows and record codes (SelectCode, GetSelectedCode),
    // which ShowEntity, SaveEntity and the detail buttons rely on.
    m_ellipsoid = std::make_unique<ColumnComboMediator>(Ellipsoid, 0);
    m_primeMeridian = std::make_unique<ColumnComboMediator>(PrimeMeridian, 0);
    m_extent = std::make_unique<ColumnComboMediator>(Extent, 0);
    m_type = std::make_unique<SingleColumnComboMediator>(Type);
    m_type->DisableMouseWheel();
    connect(EllipsoidBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etEllipsoid, this, m_ellipsoid->GetSelectedCode(), m_db); });
    connect(PrimeMeridianBtn, &QPushButton::clicked, this, [this] {
        ShowDBForm(etPrimeMeridian, this, m_primeMeridian->GetSelectedCode(), m_db);
    });
    connect(ExtentBtn, &QPushButton::clicked, this, [this] {
        // The extent button opens an extent form under the v10 model and an area form otherwise,
        // matching the list RefreshAllReferenceLists loaded into the combo.
        ShowDBForm(m_db->IsV10DataModel() ? etExtent : etArea, this, m_extent->GetSelectedCode(),
                   m_db);
    });
    // An engineering or vertical datum has no ellipsoid: its rows go as the type is chosen.
    // The caption names the type shown, before the datum is saved too.
    connect(Type, &QComboBox::activated, this, [this] {
        ShowEllipsoidRows(m_type->GetItemIndex());
        ShowCaption(m_type->GetItemIndex());
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewDatumRecord(nullptr); });
    // Copy starts the new record from the datum shown; New starts it from nothing.
    connect(CopyBtn, &QPushButton::clicked, this, [this] { NewDatumRecord(m_datum); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ValidateAndSave(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { ConfirmAndDelete(etDatum); });
    connect(PreviousBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->DatumDAO.get(), PreviousBtn, true, CreateForm<TDatumDetails>); });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->DatumDAO.get(), NextBtn, true, CreateForm<TDatumDetails>); });
    LoadEntity(code);
    // With no datum for the code, or no database, the form stays empty: no frames, no navigation,
    // no reference lists.
    if (!HasEntity())
        return;
    CreateFrames(true);
    EnableNavigation(m_db->DatumDAO.get(), code, PreviousBtn, NextBtn);
    // The type names must be in the combo before ShowEntity selects the stored type, because the
    // combo index is the datum's type value itself.
    m_type->SetItems(GetDatumTypeNames());
    RefreshAllReferenceLists();
    ShowEntity();
}

TDatumDetails::~TDatumDetails() = default;

void TDatumDetails::LoadEntity(int code)
{
    // A null database gives no datum. ShowEntity, IsUnchanged and SaveEntity all treat that as
    // nothing to show, compare or save.
    m_datum = m_db ? LoadByCode<Datum>(m_db->DatumDAO.get(), code) : nullptr;
    SetEntity(m_datum);
}

void TDatumDetails::RefreshReferenceList(int entityType)
{
    // Other entity types leave the lists alone. etArea and etExtent both fill the single extent
    // combo, so the caller must pick the one that fits the data model.
    switch (entityType) {
    case etArea: m_extent->LoadAll(m_db->AreaDAO.get()); break;
    case etExtent: m_extent->LoadAll(m_db->ExtentDAO.get()); break;
    case etEllipsoid: m_ellipsoid->LoadAll(m_db->EllipsoidDAO.get()); break;
    case etPrimeMeridian: m_primeMeridian->LoadAll(m_db->PrimeMeridianDAO.get()); break;
    default: break;
    }
}

void TDatumDetails::RefreshAllReferenceLists()
{
    RefreshReferenceList(m_db->IsV10DataModel() ? etExtent : etArea);
    RefreshReferenceList(etEllipsoid);
    RefreshReferenceList(etPrimeMeridian);
}

bool TDatumDetails::EpochFieldsUnchanged() const
{
    // m_datum is dereferenced unchecked, so callers need a datum; IsUnchanged checks for one
    // before calling.
    const Datum &d = *m_datum;
    const bool epochSame = ShowsFrameEpoch()
                               ? FieldHoldsNumber(PublicationDate, d.frameReferenceEpoch)
                               : PublicationDate->text().toStdString() == d.GetEpochText(false);
    if (!epochSame)
        return false;
    // Older data models have no anchor epoch field, so there the date field alone decides.
    // Example: stored anchor 0 with a field of "  " counts as unchanged.
    if (m_db->GetDataModel() != EPSG_DB::DataModelCurrent)
        return true;
    // No anchor epoch is stored as 0 and shown as an empty field.
    return d.anchorEpoch == 0 ? AnchorEpoch->text().trimmed().isEmpty()
                              : FieldHoldsNumber(AnchorEpoch, d.anchorEpoch);
}

void TDatumDetails::ShowEntity()
{
    if (!m_datum)
        return;
    const Datum &d = *m_datum;
    m_type->SetItemIndex(d.type);
    ShowCaption(d.type);
    Origin->setPlainText(QString::fromStdString(d.originDescription));
    // ShowsFrameEpoch picks which value fills the date field, and SaveEntity writes the field back
    // to that same place.
    if (ShowsFrameEpoch())
        ShowStoredNumber(PublicationDate, d.frameReferenceEpoch);
    else
        ShowUnstoredText(PublicationDate, QString::fromStdString(d.GetEpochText(false)));
    const bool withEllipsoid = HasEllipsoid(d.type);
    ShowEllipsoidRows(d.type);
    // For a type without an ellipsoid, the hidden combos keep whatever selection they had;
    // SaveEntity stores 0 for both codes in that case anyway.
    if (withEllipsoid) {
        m_ellipsoid->SelectCode(d.ellipsoidCode);
        m_primeMeridian->SelectCode(d.primeMeridianCode);
    }
    // The extent label is looked up through the combo's parent widget, which is the widget placed
    // in the layout row.
    auto *dateLabel = static_cast<QLabel *>(EditLayout->labelForField(PublicationDate));
    auto *extentLabel = static_cast<QLabel *>(EditLayout->labelForField(Extent->parentWidget()));
    if (m_db->IsV10DataModel()) {
        dateLabel->setText("Publication Date:");
        extentLabel->setText("Extent:");
        // A record without a usage shows no extent, also after one that had one.
        m_extent->SelectCode(d.extent ? d.extent->code : 0);
    } else {
        dateLabel->setText("Realization Epoch:");
        extentLabel->setText("Area of Use:");
        m_extent->SelectCode(d.areaOfUseCode);
    }
    // The anchor row appears only in the current data model. Elsewhere the field is emptied so
    // that no value from an earlier record lingers.
    const bool anchor = m_db->GetDataModel() == EPSG_DB::DataModelCurrent;
    AnchorEpoch->setVisible(anchor);
    EditLayout->labelForField(AnchorEpoch)->setVisible(anchor);
    if (anchor && d.anchorEpoch != 0)
        ShowStoredNumber(AnchorEpoch, d.anchorEpoch);
    else
        ShowUnstoredText(AnchorEpoch, QString());
    ShowFrames();
    const bool editable = IsEditable();
    for (TColumnComboBox *combo : {Type, Ellipsoid, PrimeMeridian, Extent})
        LockCombo(combo);
    Origin->setReadOnly(!editable);
    PublicationDate->setReadOnly(!editable);
    AnchorEpoch->setReadOnly(!editable);
    SetRecordButtonsEnabled(editable);
}

void TDatumDetails::ShowCaption(int type)
{
    // Without a datum, the title stays as the constructor set it.
    if (!m_datum)
        return;
    // Only the first letter is raised. Example: a type name "vertical" gives a title of "Vertical
    // Datum: " followed by the datum's name.
    QString typeName = QString::fromStdString(GetDatumTypeName(type));
    if (!typeName.isEmpty())
        typeName[0] = typeName[0].toUpper();
    setWindowTitle(typeName + " Datum: " + QString::fromStdString(m_datum->name));
}

void TDatumDetails::ShowEllipsoidRows(int type)
{
    const bool withEllipsoid = HasEllipsoid(type);
    // The combos show whenever the type has an ellipsoid, and the detail buttons show only in a
    // standalone form. A type outside the three HasEllipsoid accepts hides all four controls and
    // both labels.
    for (QWidget *w : {static_cast<QWidget *>(Ellipsoid), static_cast<QWidget *>(EllipsoidBtn),
                       static_cast<QWidget *>(PrimeMeridian),
                       static_cast<QWidget *>(PrimeMeridianBtn)})
        w->setVisible(withEllipsoid && (IsStandalone() || (w != EllipsoidBtn && w != PrimeMeridianBtn)));
    EditLayout->labelForField(Ellipsoid->parentWidget())->setVisible(withEllipsoid);
    EditLayout->labelForField(PrimeMeridian->parentWidget())->setVisible(withEllipsoid);
}

bool TDatumDetails::IsUnchanged()
{
    if (!m_datum)
        return true;
    const Datum &d = *m_datum;
    if (FramesChanged() || m_type->GetItemIndex() != d.type ||
        Origin->toPlainText().toStdString() != d.originDescription || !EpochFieldsUnchanged() ||
        m_ellipsoid->DiffersFrom(d.ellipsoid) || m_primeMeridian->DiffersFrom(d.primeMeridian))
        return false;
    // Under v10 the extent combo is compared with the usage extent, otherwise with the area of
    // use, matching what ShowEntity selected.
    if (m_db->IsV10DataModel() ? m_extent->DiffersFrom(d.extent)
                               : m_extent->DiffersFrom(d.areaOfUse))
        return false;
    return true;
}

bool TDatumDetails::ValidateFields()
{
    // The type chosen, not the one stored: a new datum is stored as geodetic until it is saved
    // as the engineering or vertical datum it is made to be.
    const int type = m_type->GetItemIndex();
    // Only a geodetic or dynamic geodetic datum must name an ellipsoid and a prime meridian; an
    // ensemble shows both rows but may leave them empty. Type and extent are required for every
    // datum, and an index of -1 means nothing is selected.
    const bool geodetic = m_datum && (type == dtGeodetic || type == dtDynamicGeodetic);
    bool valid = true;
    Check(!geodetic || m_ellipsoid->GetItemIndex() >= 0, Ellipsoid, valid);
    Check(!geodetic || m_primeMeridian->GetItemIndex() >= 0, PrimeMeridian, valid);
    Check(type >= 0, Type, valid);
    Check(m_extent->GetItemIndex() >= 0, Extent, valid);
    return valid;
}

bool TDatumDetails::ReadNumberFields()
{
    // The fields are reset first, so a skipped or failed read never leaves values from an earlier
    // save. With no datum there is nothing to read, and the read counts as a success.
    m_frameEpoch = 0;
    m_anchorEpoch.reset();
    if (!m_datum)
        return true;
    // Only the frame epoch is parsed as a number; a publication date or realization epoch stays
    // text and is taken verbatim by SaveEntity.
    if (ShowsFrameEpoch() &&
        !ReadFloatField(PublicationDate, "Frame reference epoch", m_frameEpoch))
        return false;
    // When m_anchorEpoch stays unset, SaveEntity stores 0, which ShowEntity shows as an empty
    // field.
    return m_db->GetDataModel() != EPSG_DB::DataModelCurrent ||
           ReadOptionalFloatField(AnchorEpoch, "Anchor Epoch", m_anchorEpoch);
}

bool TDatumDetails::ShowsFrameEpoch() const
{
    // This tests the stored type, not the one chosen in the combo. A datum switched to dynamic in
    // the form therefore still saves its date field as a publication date until it has been saved
    // once.
    return m_datum && m_db && m_db->IsV10DataModel() && m_datum->type == dtDynamicGeodetic;
}

bool TDatumDetails::SaveEntity()
{
    if (!m_datum)
        return false;
    // The edits go into the cached record; a failed save puts it back as stored.
    Datum *datum = m_datum;
    // Taken before SaveFrames, so restoring it also undoes the name and metadata the frames write
    // into the record.
    const Datum before = *datum;
    // Evaluated before the type is overwritten below, so the field goes back where ShowEntity read
    // it from.
    const bool frameEpoch = ShowsFrameEpoch();
    // Read once: under v10 it becomes the usage's extent, otherwise the area of use.
    const int extentCode = m_extent->GetSelectedCode();
    SaveFrames();
    datum->type = m_type->GetItemIndex();
    datum->originDescription = Origin->toPlainText().toStdString();
    // A type without an ellipsoid stores 0 for both codes, whatever the hidden combos hold.
    if (HasEllipsoid(datum->type)) {
        datum->ellipsoidCode = m_ellipsoid->GetSelectedCode();
        datum->primeMeridianCode = m_primeMeridian->GetSelectedCode();
    } else {
        datum->ellipsoidCode = 0;
        datum->primeMeridianCode = 0;
    }
    const bool v10 = m_db->IsV10DataModel();
    if (v10) {
        // The field goes back where it was read from: a dynamic datum shows its frame epoch.
        if (frameEpoch)
            datum->frameReferenceEpoch = m_frameEpoch;
        else
            datum->publicationDate = PublicationDate->text().toStdString();
        // The anchor epoch is written only in the current data model, the only one where the field
        // is shown and read.
        if (m_db->GetDataModel() == EPSG_DB::DataModelCurrent)
            datum->anchorEpoch = m_anchorEpoch.value_or(0.0);
    } else {
        datum->areaOfUseCode = extentCode;
        datum->realizationEpoch = PublicationDate->text().toStdString();
    }
    // The datum and its usage are one record to the user: both are stored or neither.
    try {
        // Only reaching Commit keeps the rows. Leaving the block any other way, by return or by
        // exception, ends the transaction without it.
        TransactionGuard transaction(*m_db);
        bool saved = m_db->DatumDAO->Save(datum);
        // Without an extent the datum has no usage; with one, a usage whose scope (the window
        // has no scope field) is kept, or is not known when it has none.
        if (saved && v10)
            saved = SaveFirstUsage(*m_db, Usage_EPSG_DAO::DatumTable, datum->code,
                                   UsageFields{extentCode, std::nullopt}, &datum->extent,
                                   &datum->scope);
        if (!saved) {
            *datum = before;
            return false; // the guard rolls the rows back
        }
        transaction.Commit();
    } catch (const DB::SQLiteException &) {
        *datum = before;
        return false;
    }
    return true;
}

void TDatumDetails::resizeEvent(QResizeEvent *event)
{
    DBForm::resizeEvent(event);
    // A mediator that is still null, because the resize came before the constructor created it, is
    // skipped.
    for (auto *mediator : {m_ellipsoid.get(), m_primeMeridian.get(), m_extent.get()})
        if (mediator)
            mediator->AdjustColumnWidths();
}

} // namespace Gui
