// The data-file dialog of the network adjustment: the user chooses a data file, sees its text
// and can read the description of the format.
#pragma once

#include <string>

#include <QDialog>

class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace Gui {

class TImportDataDialog : public QDialog {
    Q_OBJECT
public:
    // `lastPath` is the data file chosen last; the open dialog starts on it.
    TImportDataDialog(QWidget *owner, const std::string &workFolder, const std::string &lastPath);
    ~TImportDataDialog() override;

    // The path typed or chosen.
    std::string GetFileName() const;
    // Shows the file's text in the preview; false (with the error shown) when it cannot be read.
    bool LoadPreview(const std::string &path);

    QLineEdit *FileName = nullptr;
    QPushButton *Browse = nullptr;
    QComboBox *FileType = nullptr;
    QTextEdit *RichEdit = nullptr;
    QToolButton *FormatBtn = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QFileDialog *OpenDialog = nullptr;

public slots:
    void BrowseClick();
    void FormatBtnClick();
    void FileTypeClick();

private:
    std::string m_workFolder;
};

} // namespace Gui
