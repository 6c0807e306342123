// The window behind Station > Import (coordinate files into the project's station file) and
// Station > File Conversion (coordinate files into converted files): the input files, their
// format and CRS, the output CRS and options, the checks, and the run of the import engine with
// the dialog as its prompter and progress observer. Its options go back to the project through
// its observer.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "App/KelvarinProject.h"
#include "Domain/Stations/StationImport.h"
#include "Gui/Database/DBForm.h"
#include "Gui/Stations/OutputFieldsBox.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class StationFile;
#include "Gui/Shell/LogViewForm.h"

namespace Gui {

class TRadioGroup;
class WinParmsMediator;

class ImportCoordinatesDialogObserver {
public:
    virtual ~ImportCoordinatesDialogObserver() = default;
    virtual void ImportParmsChanged(const StationImportParms &parms) = 0;
};

// Opens the station table at its last row after an import (the main window installs it).
using StationTableOpener =
    std::function<void(QWidget *mainForm, StationFile *file, Domain::EPSG::EPSG_DB *db)>;
void SetStationTableOpener(StationTableOpener opener);

class TImportCoordinatesDialog : public DBForm,
                                 public Domain::StationImportObserver,
                                 public Domain::StationImportPrompter {
    Q_OBJECT
public:
    TImportCoordinatesDialog(QWidget *owner, ImportCoordinatesDialogObserver *observer,
                             StationFile *stationFile, Domain::EPSG::EPSG_DB *db,
                             const std::string &workFolder, const StationImportParms *options,
                             bool conversionMode);
    ~TImportCoordinatesDialog() override;

    void LoadEntity(int) override {}
    void ShowEntity() override {}
    // The input and output CRSs are those of the active database, chosen by code.
    bool FollowsActiveDatabase() const override { return true; }

    // The Import / Convert button.
    void RunImport();
    // ---- Domain::StationImportObserver
    void ImportProgress(int percent) override;
    void ImportStoring(const std::string &stationFile) override;
    // ---- Domain::StationImportPrompter: the program's message boxes.
    int ErrorBox(const std::string &text, int buttons) override;
    int WarningBox(const std::string &text, int buttons) override;
    int InformationBox(const std::string &text, int buttons) override;

    StationImportParms GetParmsFromControls() const;
    void SetControlsFromParms(const StationImportParms &parms);
    void UpdateVisibility();
    // Rows for these files (zip files are left out); the preview shows the first.
    void AddFiles(const std::vector<std::string> &paths);
    std::vector<std::string> GetFiles() const;
    void SetInputCRS(int code);
    void SetOutputCRS(int code);
    int GetInputCRSCode() const { return inputCode_; }
    int GetOutputCRSCode() const { return outputCode_; }
    bool IsConversion() const { return conversion_; }
    // The log viewer of the last run's messages (null when the run had none).
    TLogView *GetLogView() const { return logView_; }
    // The viewer of a converted file the user chose to see after a conversion (else null).
    TLogView *GetFileView() const { return fileView_; }

    // Handlers.
    void InputFileTypeClick(int index);
    void OutputFormatChoiceClick(int index);
    void OutputOptionChoiceClick(int index);
    void NewFolderBtnClick();
    void AddFilesBtnClick();
    void FileListColumnClick(int column);
    void RemoveClick();
    void SelectAllClick();
    void FromCRSBtnClick();
    void ToCRSBtnClick();
    void SelectFromCRSBtnClick();
    void SelectToCRSBtnClick();
    void ClearToCRSButtonClick();
    void FormatBtnClick();
    void CancelBtnClick();

    QTreeWidget *FileList;
    QPushButton *AddFilesBtn;
    TRadioGroup *OutputOptionChoice;
    QLineEdit *OutputFolder;
    QLabel *OutputFolderLabel;
    QPushButton *NewFolderBtn;
    TRadioGroup *InputFileType;
    TRadioGroup *OutputFormatChoice;
    QWidget *OutputFields;
    QCheckBox *OutputName, *OutputGeog, *OutputHeight, *OutputGrid, *OutputElev, *OutputXYZ, *OutputEpoch;
    QRadioButton *Decimal, *Dmsh;
    QLineEdit *DegNDP;
    QCheckBox *OutputMask;
    QLabel *FileCoordRefSys, *NewCoordRefSys;
    // Import only: the CRS the stations will be stored in (the new CRS, else the file's).
    QLabel *StoredCRS;
    QLineEdit *FromCRS, *ToCRS;
    QPushButton *FromCRSBtn, *SelectFromCRSBtn, *ToCRSBtn, *SelectToCRSBtn, *ClearToCRSButton;
    QPlainTextEdit *RichEdit;
    QLineEdit *Format, *Delimiter, *StartRecord;
    QLabel *FormatLabel, *DelimiterLabel;
    QPushButton *OkBtn, *CancelBtn, *FormatBtn;
    QProgressBar *ProgressBar;

    static constexpr int PreviewLimit = 1024000;

protected:
    void closeEvent(QCloseEvent *event) override;
    void DatabaseSwitched() override;

private:
    // The bar at `percent` with what runs written on it.
    void ShowStage(const QString &what, int percent);
    struct FileRow {
        std::string path;
        std::time_t modified = 0;
        long long size = 0;
    };
    void ShowFileRows();
    void Preview(const std::string &path);
    void HandOver();
    void ShowStoredCRS();
    void ShowCRSName(QLineEdit *edit, Domain::EPSG::CoordRefSys *crs);
    // The output fields' labels name the units the output CRS is written in.
    void ShowOutputUnits(Domain::EPSG::CoordRefSys *crs);
    // After a conversion: how many records went to which file, and the offer to view it.
    void ReportConversion(const std::vector<Domain::StationImportFileResult> &results);

    bool conversion_;
    std::string workFolder_;
    StationFile *stationFile_;
    ImportCoordinatesDialogObserver *observer_;
    std::unique_ptr<WinParmsMediator> placement_;
    OutputFieldControls outputFields_;
    int previousOutputFormat_ = -1;
    std::string outputFolderText_, modifierText_;
    std::string lastFile_;
    int inputCode_ = 0, outputCode_ = 0;
    std::vector<FileRow> files_;
    int sortTags_[3] = {1, 1, 1};
    bool closing_ = false;
    // The run has shown an error box (which gave its reason).
    bool runErrorShown_ = false;
    QPointer<TLogView> logView_;
    QPointer<TLogView> fileView_;
};

} // namespace Gui
