// The general input dialog: one or two texts, a check box or a drop-down choice, asked in one
// small modal form. Callers fill DialogParms, choose a layout and call ShowDialog (or one of
// its two shortcuts); the form lives only inside that call.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

struct DialogParms {
    std::string Caption;
    std::string Prompt1;
    std::string Text1;
    std::string Prompt2;
    std::string Text2;
    std::string CheckBoxCaption;
    bool Checked = false;
    bool HideCancel = false;
    bool YesNoButtons = false;
    std::string ComboPrompt;
    std::vector<std::string> ComboItems;
    int ComboIndex = 0;
    bool ComboEditable = false;
    bool CheckBoxDisablesEdits = false;
    bool BrowseForFolder = false;
    // Edit2 becomes Text2 + "/" + Edit1 while Edit1 changes, until a key is pressed in Edit2.
    bool Text2FollowsText1 = false;
    std::string OkCaption;
    std::string CancelCaption;
};

struct DialogResult {
    bool Ok = false;
    std::string Text1; // trimmed of blanks and control characters
    std::string Text2; // trimmed likewise
    bool Checked = false;
    int ComboIndex = -1;
    std::string ComboText; // as typed
};

enum DialogLayout : int {
    OneEdit = 0,
    OneEditBrowse = 1,
    CheckBoxOnly = 2,
    OneEditCheckBox = 3,
    TwoEditsBrowse = 4,
    TwoEdits = 5,
    TwoEditsCheckBox = 6,
    ComboOnly = 7,
};

class TDialog : public QDialog {
    Q_OBJECT
public:
    // Built only by ShowDialog.
    TDialog(QWidget *owner, const DialogParms &parms, int layout);

    DialogResult Result() const;

    QWidget *Edit1Panel = nullptr;
    QWidget *Edit2Panel = nullptr;
    QWidget *ComboPanel = nullptr;
    QWidget *BottomPanel = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *ComboLabel = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *OpenFileButton1 = nullptr;
    QPushButton *OpenFileButton2 = nullptr;
    QComboBox *ComboBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QCheckBox *CheckBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void OpenFileButton1Click();
    void OpenFileButton2Click();
    void CheckBoxClick();
    void Edit1Change();

private:
    bool BrowseForPath(QLineEdit *edit);
    int ClientHeight() const;

    DialogParms parms_;
    int EditRows = 1;
    bool Text2Typed = false;
};

DialogResult ShowDialog(QWidget *owner, int layout, const DialogParms &parms);
DialogResult ShowTextInputDialog(QWidget *owner, const std::string &caption,
                                 const std::string &prompt, const std::string &text);
DialogResult ShowTextInputWithCheckBoxDialog(QWidget *owner, const std::string &caption,
                                             const std::string &prompt, const std::string &text,
                                             const std::string &checkBoxCaption, bool checked);
