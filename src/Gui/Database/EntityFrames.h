// The parts every EPSG record has, shown once for all detail forms: the identity frame (code,
// name, deprecated flag, integrity status with its report button) and the metadata frame
// (remarks, information source, data source, revision date, change id, folded into a section
// that opens on demand); and the window listing an entity's integrity messages.
#pragma once

#include <memory>

#include <QWidget>

#include "Domain/EPSG/Entities/EntityRecords.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace Domain::EPSG {
class Entity;
}

namespace Gui {

class DBForm;
class TColumnComboBox;
class YesNoSingleColumnComboMediator;

class TEntityIDFrame : public QWidget {
    Q_OBJECT
public:
    // Owned by the form; placed into the host panel.
    TEntityIDFrame(DBForm *owner, bool editable, Domain::EPSG::Entity *entity, QWidget *host);
    ~TEntityIDFrame() override;

    // Nothing for a null entity.
    void ShowEntity(Domain::EPSG::Entity *entity, bool editable);
    // Takes the record again (a reload gave another object) and leaves the fields as they are.
    void SetEntity(Domain::EPSG::Entity *entity) { m_entity = entity; }
    bool IsChanged() const;
    void SaveToEntity();
    void HideDeprecated();
    void HideNames();
    void ShowLongNameOnly();
    void ShiftControls(int dx);

    QLabel *CodeLabel, *EPSGCode, *IntegrityStatus, *DeprecatedLabel, *NameLabel;
    QPushButton *ReportIntegrityErrors;
    TColumnComboBox *Deprecated;
    QLineEdit *Name;
    QPlainTextEdit *LongName;

private:
    void DeprecatedChange();
    void ReportIntegrityErrorsClick();

    Domain::EPSG::Entity *m_entity = nullptr;
    bool m_editable = false;
    bool m_longNameOnly = false;
    std::unique_ptr<YesNoSingleColumnComboMediator> m_deprecated;
};

class TEntityMetaFrame : public QWidget {
    Q_OBJECT
public:
    TEntityMetaFrame(QWidget *owner, bool editable, Domain::EPSG::Entity *entity, QWidget *host);

    void ShowEntity(Domain::EPSG::Entity *entity, bool editable);
    // Takes the record again (a reload gave another object) and leaves the fields as they are.
    void SetEntity(Domain::EPSG::Entity *entity) { m_entity = entity; }
    bool IsChanged() const;
    void WriteTo(Domain::EPSG::EntityMetaData &metadata) const;
    void SaveToEntity();
    void ShowDefaults();
    void HideChangeId();
    void AlignDropDown(int dx);

    QToolButton *MetaDataDropDown;
    QWidget *EntityMetaPanel;
    QPlainTextEdit *Remarks, *InformationSource;
    QLineEdit *DataSource, *ChangeId;
    QDateEdit *RevisionDate;
    QLabel *ChangeIdLabel;

private:
    Domain::EPSG::Entity *m_entity = nullptr;
    bool m_editable = false;
    Domain::EPSG::EntityMetaData m_shown;
};

class TIntegrityCheckDetailsForm : public QWidget {
    Q_OBJECT
public:
    TIntegrityCheckDetailsForm(QWidget *owner, Domain::EPSG::Entity *entity);

    QPlainTextEdit *DetailsMemo;
    QPushButton *ReloadButton, *CloseButton;

private:
    Domain::EPSG::Entity *m_entity;
};

// The date of a date-time value and back.
QDate DateOf(double dateTime);
double DateTimeOf(const QDate &date);

} // namespace Gui
