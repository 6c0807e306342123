/*
 * Builds the parts shared by the detail forms: an identity frame (code, integrity status, name,
 * deprecated flag), a collapsible metadata frame, and a window listing an entity's integrity
 * messages. Both frames go into a host widget's vertical layout when given one, otherwise onto the
 * owner. ShowEntity fills a frame from an Entity, IsChanged compares the controls with it, and
 * SaveToEntity writes them back into that same Entity, which a frame only points to. DateOf and
 * DateTimeOf convert the stored double dates to QDate and back.
 */
#include "Gui/Database/EntityFrames.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Domain/EPSG/Entities/Entity.h"
#include "Gui/Colours.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Shell/ListMediators.h"
#include "Utils/DateTime.h"

using Domain::EPSG::Entity;
using Domain::EPSG::EntityMetaData;

namespace Gui {

// The time of day is dropped. Parts that make no valid date give an invalid QDate.
QDate DateOf(double dateTime)
{
    const DateTimeParts parts = DecodeDateTime(dateTime);
    return QDate(parts.year, parts.month, parts.day);
}

double DateTimeOf(const QDate &date)
{
    // value starts at 0 and is returned whatever TryEncodeDate reports.
    DateTime value = 0;
    TryEncodeDate(date.year(), date.month(), date.day(), value);
    return value;
}

namespace {
// Without a host, the frame stays where its parent put it. A host gets a margin-free vertical
// layout on first use, so several frames stack in it in the order they are placed.
QWidget *PlaceIn(QWidget *frame, QWidget *host)
{
    if (!host)
        return frame;
    if (!host->layout()) {
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    host->layout()->addWidget(frame);
    return frame;
}
} // namespace

// ---- TEntityIDFrame -----------------------------------------------------------------------------

TEntityIDFrame::TEntityIDFrame(DBForm *owner, bool editable, Entity *entity, QWidget *host)
    : QWidget(host ? host : owner)
{
    setObjectName("EntityIDFrame");
    auto *grid = new QGridLayout(this);
    CodeLabel = new QLabel("Code:", this);
    EPSGCode = new QLabel(this);
    EPSGCode->setObjectName("EPSGCode");
    IntegrityStatus = new QLabel(this);
    IntegrityStatus->setObjectName("IntegrityStatus");
    IntegrityStatus->setFixedSize(24, 24);
    ReportIntegrityErrors = new QPushButton("Report", this);
    ReportIntegrityErrors->setObjectName("ReportIntegrityErrors");
    ReportIntegrityErrors->setToolTip("Integrity error details");
    DeprecatedLabel = new QLabel("Deprecated:", this);
    DeprecatedLabel->setObjectName("DeprecatedLabel");
    // A yes/no combo driven by m_deprecated. On a read-only frame, DeprecatedChange restores its
    // selection after every pick.
    Deprecated = new TColumnComboBox(this);
    Deprecated->setObjectName("Deprecated");
    Deprecated->setFixedWidth(60);
    NameLabel = new QLabel("Name:", this);
    Name = new QLineEdit(this);
    Name->setObjectName("Name");
    Name->setMaxLength(80);
    LongName = new QPlainTextEdit(this);
    LongName->setObjectName("LongName");
    LongName->setFixedHeight(80);
    // LongName starts hidden; ShowLongNameOnly swaps it in for Name. ShowEntity fills both, so
    // whichever box is visible shows the name.
    LongName->hide();
    grid->addWidget(CodeLabel, 0, 0);
    grid->addWidget(EPSGCode, 0, 1);
    grid->addWidget(IntegrityStatus, 0, 2);
    grid->addWidget(ReportIntegrityErrors, 0, 3);
    // Column 4 stretches, pushing the deprecated label and combo to the right edge, while the name
    // boxes span columns 1 to 6.
    grid->setColumnStretch(4, 1);
    grid->addWidget(DeprecatedLabel, 0, 5);
    grid->addWidget(Deprecated, 0, 6);
    grid->addWidget(NameLabel, 1, 0);
    grid->addWidget(Name, 1, 1, 1, 6);
    grid->addWidget(LongName, 2, 1, 1, 6);
    if (host) {
        host->setProperty("caption", QString());
        PlaceIn(this, host);
    }
    m_deprecated = std::make_unique<YesNoSingleColumnComboMediator>(Deprecated);
    connect(Deprecated, &QComboBox::activated, this, [this] { DeprecatedChange(); });
    connect(ReportIntegrityErrors, &QPushButton::clicked, this,
            [this] { ReportIntegrityErrorsClick(); });
    ShowEntity(entity, editable);
}

TEntityIDFrame::~TEntityIDFrame() = default;

void TEntityIDFrame::ShowEntity(Entity *entity, bool editable)
{
    // A null entity leaves the frame showing its previous entity. TEntityMetaFrame instead shows
    // defaults for null.
    if (!entity)
        return;
    m_entity = entity;
    m_editable = editable;
    EPSGCode->setText(QString::number(entity->GetCode()));
    const auto &images = TEPSG_ImagesForm::Instance().StatusImageList;
    const int status = entity->GetIntegrityStatus();
    // Entities with messages get picture 0 and the Report button; those agreeing with EPSG get
    // picture 1 alone; any other status shows neither. value() yields an empty icon when the list
    // is short.
    if (status == Domain::EPSG::isHasMessages) {
        IntegrityStatus->setPixmap(images.value(0).pixmap(24, 24));
        IntegrityStatus->show();
        ReportIntegrityErrors->show();
    } else if (status == Domain::EPSG::isEPSGAgrees) {
        IntegrityStatus->setPixmap(images.value(1).pixmap(24, 24));
        IntegrityStatus->show();
        ReportIntegrityErrors->hide();
    } else {
        IntegrityStatus->hide();
        ReportIntegrityErrors->hide();
    }
    const QString name = QString::fromStdString(entity->GetName());
    Name->setText(name);
    LongName->setPlainText(name);
    m_deprecated->SetValue(entity->metadata.deprecated);
    // The warning colour is derived from the label's own background. ResetTextColour clears it
    // again when the next entity shown is not deprecated.
    if (entity->metadata.deprecated)
        SetTextColour(DeprecatedLabel, WarningColour(DeprecatedLabel->palette().color(QPalette::Window)));
    else
        ResetTextColour(DeprecatedLabel);
    Name->setReadOnly(!editable);
    LongName->setReadOnly(!editable);
    // The tag stores the index shown so that DeprecatedChange can undo a pick on a read-only
    // frame. An editable frame stores -2, which DeprecatedChange never reads.
    SetTag(Deprecated, editable ? -2 : m_deprecated->GetItemIndex());
}

bool TEntityIDFrame::IsChanged() const
{
    if (!m_entity)
        return false;
    // The box ShowLongNameOnly made current is the one compared and saved; the other still holds
    // what ShowEntity put in.
    const std::string name =
        m_longNameOnly ? LongName->toPlainText().toStdString() : Name->text().toStdString();
    return name != m_entity->GetName() || m_deprecated->GetValue() != m_entity->metadata.deprecated;
}

void TEntityIDFrame::SaveToEntity()
{
    if (!m_entity)
        return;
    m_entity->SetName(m_longNameOnly ? LongName->toPlainText().toStdString()
                                     : Name->text().toStdString());
    m_entity->metadata.deprecated = m_deprecated->GetValue();
}

void TEntityIDFrame::DeprecatedChange()
{
    // Reselects the index ShowEntity stored in the tag, so a read-only frame keeps its shown
    // value.
    if (!m_editable)
        m_deprecated->SetItemIndex(GetTag(Deprecated));
}

void TEntityIDFrame::ReportIntegrityErrorsClick()
{
    // Each click opens a new window parented to the frame, so it is destroyed with the frame. With
    // no entity yet, it opens untitled and empty.
    auto *details = new TIntegrityCheckDetailsForm(this, m_entity);
    details->move(mapToGlobal(QPoint(0, 0)) + QPoint(20, 20)); // 20 pixels right of and below the frame
    details->show();
}

void TEntityIDFrame::HideDeprecated()
{
    DeprecatedLabel->hide();
    Deprecated->hide();
}

void TEntityIDFrame::HideNames()
{
    NameLabel->hide();
    Name->hide();
    LongName->hide();
}

void TEntityIDFrame::ShowLongNameOnly()
{
    // The name is edited in the long box (coordinate-system names run long).
    m_longNameOnly = true;
    Name->hide();
    LongName->show();
}

void TEntityIDFrame::ShiftControls(int dx)
{
    // Each control keeps its cell and starts dx further right inside it, so that the edits
    // line up with a form whose labels are wider; the edits lose that width.
    for (QWidget *control : {static_cast<QWidget *>(EPSGCode),
                             static_cast<QWidget *>(ReportIntegrityErrors),
                             static_cast<QWidget *>(Name), static_cast<QWidget *>(LongName)})
        control->setContentsMargins(dx, 0, 0, 0);
    // The status cell widens by dx and right-aligns its picture, keeping it beside the shifted
    // code. Example: dx 10 gives a 34-by-24 label.
    IntegrityStatus->setFixedSize(24 + dx, 24);
    IntegrityStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// ---- TEntityMetaFrame ---------------------------------------------------------------------------

TEntityMetaFrame::TEntityMetaFrame(QWidget *owner, bool editable, Entity *entity, QWidget *host)
    : QWidget(host ? host : owner)
{
    setObjectName("EntityMetaFrame");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MetaDataDropDown = new QToolButton(this);
    MetaDataDropDown->setObjectName("MetaDataDropDown");
    MetaDataDropDown->setText("Record Metadata");
    // The checkable button opens and closes the metadata panel, and its arrow shows the state; the
    // panel starts closed.
    MetaDataDropDown->setCheckable(true);
    MetaDataDropDown->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MetaDataDropDown->setArrowType(Qt::RightArrow);
    MetaDataDropDown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(MetaDataDropDown);
    EntityMetaPanel = new QWidget(this);
    EntityMetaPanel->setObjectName("EntityMetaPanel");
    auto *form = new QGridLayout(EntityMetaPanel);
    Remarks = new QPlainTextEdit(EntityMetaPanel);
    Remarks->setObjectName("Remarks");
    Remarks->setFixedHeight(80);
    InformationSource = new QPlainTextEdit(EntityMetaPanel);
    InformationSource->setObjectName("InformationSource");
    InformationSource->setFixedHeight(80);
    DataSource = new QLineEdit(EntityMetaPanel);
    DataSource->setObjectName("DataSource");
    DataSource->setMaxLength(40);
    RevisionDate = new QDateEdit(EntityMetaPanel);
    RevisionDate->setObjectName("RevisionDate");
    RevisionDate->setDisplayFormat("yyyy-MM-dd");
    RevisionDate->setCalendarPopup(true);
    ChangeId = new QLineEdit(EntityMetaPanel);
    ChangeId->setObjectName("ChangeId");
    ChangeId->setMaxLength(50);
    ChangeIdLabel = new QLabel("Change ID:", EntityMetaPanel);
    form->addWidget(new QLabel("Remarks:", EntityMetaPanel), 0, 0);
    form->addWidget(Remarks, 0, 1);
    form->addWidget(new QLabel("Information\nSource:", EntityMetaPanel), 1, 0);
    form->addWidget(InformationSource, 1, 1);
    form->addWidget(new QLabel("Data Source:", EntityMetaPanel), 2, 0);
    form->addWidget(DataSource, 2, 1);
    form->addWidget(new QLabel("Revision Date:", EntityMetaPanel), 3, 0);
    form->addWidget(RevisionDate, 3, 1);
    form->addWidget(ChangeIdLabel, 4, 0);
    form->addWidget(ChangeId, 4, 1);
    layout->addWidget(EntityMetaPanel);
    EntityMetaPanel->hide();
    connect(MetaDataDropDown, &QToolButton::toggled, this, [this](bool open) {
        EntityMetaPanel->setVisible(open);
        MetaDataDropDown->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    if (host)
        PlaceIn(this, host);
    ShowEntity(entity, editable);
}

void TEntityMetaFrame::ShowEntity(Entity *entity, bool editable)
{
    m_entity = entity;
    m_editable = editable;
    // For null, m_shown holds default metadata, which IsChanged then compares against.
    m_shown = entity ? entity->metadata : EntityMetaData();
    Remarks->setPlainText(QString::fromStdString(m_shown.remarks));
    InformationSource->setPlainText(QString::fromStdString(m_shown.informationSource));
    DataSource->setText(QString::fromStdString(m_shown.dataSource));
    RevisionDate->setDate(DateOf(m_shown.revisionDate));
    ChangeId->setText(QString::fromStdString(m_shown.changeId));
    // A null entity leaves the fields writable whatever the flag, so defaults for a new record can
    // be typed in.
    const bool writable = !entity || editable;
    Remarks->setReadOnly(!writable);
    InformationSource->setReadOnly(!writable);
    DataSource->setReadOnly(!writable);
    ChangeId->setReadOnly(!writable);
    RevisionDate->setEnabled(writable);
}

bool TEntityMetaFrame::IsChanged() const
{
    // With no entity, the comparison is with the defaults shown, so typing into an empty frame
    // counts as a change.
    const EntityMetaData &stored = m_entity ? m_entity->metadata : m_shown;
    return Remarks->toPlainText().toStdString() != stored.remarks ||
           InformationSource->toPlainText().toStdString() != stored.informationSource ||
           DataSource->text().toStdString() != stored.dataSource ||
           ChangeId->text().toStdString() != stored.changeId ||
           RevisionDate->date() != DateOf(stored.revisionDate);
}

void TEntityMetaFrame::WriteTo(EntityMetaData &metadata) const
{
    metadata.remarks = Remarks->toPlainText().toStdString();
    metadata.informationSource = InformationSource->toPlainText().toStdString();
    metadata.dataSource = DataSource->text().toStdString();
    // The date goes through DateTimeOf, so any time of day in the stored value is lost on save.
    // IsChanged compares dates only, so that loss does not register as a change.
    metadata.revisionDate = DateTimeOf(RevisionDate->date());
    metadata.changeId = ChangeId->text().toStdString();
}

void TEntityMetaFrame::SaveToEntity()
{
    // Writes nothing while the frame shows defaults (no entity).
    if (m_entity)
        WriteTo(m_entity->metadata);
}

// Keeps the editable flag but clears the entity; the empty fields therefore become writable even
// on a read-only form.
void TEntityMetaFrame::ShowDefaults() { ShowEntity(nullptr, m_editable); }

void TEntityMetaFrame::HideChangeId()
{
    ChangeIdLabel->hide();
    ChangeId->hide();
}

void TEntityMetaFrame::AlignDropDown(int dx) { MetaDataDropDown->setContentsMargins(dx, 0, 0, 0); }

// ---- TIntegrityCheckDetailsForm -----------------------------------------------------------------

TIntegrityCheckDetailsForm::TIntegrityCheckDetailsForm(QWidget *owner, Entity *entity)
    : QWidget(owner, Qt::Window), m_entity(entity)
{
    setObjectName("IntegrityCheckDetailsForm");
    resize(780, 294);
    auto *layout = new QVBoxLayout(this);
    DetailsMemo = new QPlainTextEdit(this);
    DetailsMemo->setObjectName("DetailsMemo");
    DetailsMemo->setReadOnly(true);
    layout->addWidget(DetailsMemo, 1);
    auto *controls = new QHBoxLayout();
    ReloadButton = new QPushButton("Reload From EPSG Reference Database", this);
    ReloadButton->setObjectName("ReloadButton");
    ReloadButton->setFixedWidth(249);
    CloseButton = new QPushButton("&Close", this);
    CloseButton->setObjectName("CloseButton");
    controls->addWidget(ReloadButton);
    controls->addStretch(1);
    controls->addWidget(CloseButton);
    layout->addLayout(controls);
    // A null entity leaves the window untitled and empty.
    if (entity) {
        setWindowTitle(QString::fromStdString("Integrity errors for " +
                                              entity->GetEntityTypeName() + " " +
                                              entity->GetCodeText()));
        QStringList lines;
        // One line per integrity message. Moving the cursor to the start keeps the first message
        // in view.
        for (const std::string &message : entity->metadata.messages)
            lines << QString::fromStdString(message);
        DetailsMemo->setPlainText(lines.join('\n'));
        DetailsMemo->moveCursor(QTextCursor::Start);
    }
    connect(ReloadButton, &QPushButton::clicked, this, [this] {
        // The reload request goes through the entity; the list shown here is not rebuilt by this
        // handler.
        if (m_entity)
            m_entity->RequestReload();
    });
    // close hides the window. The constructor sets no delete-on-close, so the object lives until
    // its owner goes.
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace Gui
