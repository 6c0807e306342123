/*
 * Builds one modal input form from a DialogParms record and a layout number. The constructor makes
 * every row and fills the texts. It then shows only the rows the layout needs and fixes the height
 * from the number of edit rows, and resizeEvent holds that height afterwards. Slots keep Edit2
 * following Edit1, toggle the edits with the check box, and fill an edit from a file or folder
 * dialog. ShowDialog runs the form and returns Result, read while the form still exists.
 */
#include "Gui/Shell/DialogForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Gui/Shell/Dialogutils.h"
#include "Utils/Stringutils.h"

namespace {

// Heights in pixels of one prompt row and of the button row; ClientHeight builds the window height
// from them.
constexpr int RowHeight = 60;
constexpr int BottomHeight = 50;
// Width for layouts without browse buttons; those with them double it to 760.
constexpr int DesignWidth = 380;

QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

QWidget *Row(QWidget *parent, int height)
{
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

} // namespace

TDialog::TDialog(QWidget *owner, const DialogParms &parms, int layout)
    : QDialog(owner), parms_(parms)
{
    setObjectName("Dialog");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Text2Typed = false;

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // Each edit row is a label above a line holding the edit and its "..." button; object names
    // end in the row number, such as "Edit1" and "OpenFileButton1".
    auto makeEditRow = [this](QWidget *&panel, QLabel *&label, QLineEdit *&edit, QPushButton *&browse,
                              const char *name) {
        panel = Row(this, RowHeight);
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(10, 4, 10, 4);
        label = new QLabel(tr("Prompt:"), panel);
        auto *line = new QHBoxLayout;
        edit = new QLineEdit(panel);
        edit->setObjectName(QString("Edit") + name);
        browse = new QPushButton("...", panel);
        browse->setObjectName(QString("OpenFileButton") + name);
        browse->setFixedWidth(30);
        line->addWidget(edit);
        line->addWidget(browse);
        l->addWidget(label);
        l->addLayout(line);
        label->setObjectName(QString("Label") + name);
    };
    makeEditRow(Edit1Panel, Label1, Edit1, OpenFileButton1, "1");
    makeEditRow(Edit2Panel, Label2, Edit2, OpenFileButton2, "2");

    ComboPanel = Row(this, RowHeight);
    {
        auto *l = new QVBoxLayout(ComboPanel);
        l->setContentsMargins(10, 4, 10, 4);
        ComboLabel = new QLabel(tr("Prompt:"), ComboPanel);
        ComboLabel->setObjectName("ComboLabel");
        ComboBox = new QComboBox(ComboPanel);
        ComboBox->setObjectName("ComboBox");
        l->addWidget(ComboLabel);
        l->addWidget(ComboBox);
    }

    BottomPanel = Row(this, BottomHeight);
    {
        auto *l = new QHBoxLayout(BottomPanel);
        l->setContentsMargins(10, 8, 10, 8);
        OkButton = new QPushButton(tr("OK"), BottomPanel);
        OkButton->setObjectName("OkButton");
        OkButton->setDefault(true);
        CancelButton = new QPushButton(tr("Cancel"), BottomPanel);
        CancelButton->setObjectName("CancelButton");
        CheckBox = new QCheckBox(BottomPanel);
        CheckBox->setObjectName("CheckBox");
        l->addWidget(OkButton);
        l->addWidget(CancelButton);
        // The check box takes the stretch, and so all the width after the buttons.
        l->addWidget(CheckBox, 1);
    }
    main->addWidget(Edit1Panel);
    main->addWidget(Edit2Panel);
    main->addWidget(ComboPanel);
    // The stretch keeps the button row at the bottom.
    main->addStretch(1);
    main->addWidget(BottomPanel);

    // Step 2: texts from the record.
    setWindowTitle(Q(parms_.Caption));
    Label1->setText(Q(parms_.Prompt1));
    Edit1->setText(Q(parms_.Text1));
    Label2->setText(Q(parms_.Prompt2));
    Edit2->setText(Q(parms_.Text2));
    CheckBox->setText(Q(parms_.CheckBoxCaption));
    CheckBox->setChecked(parms_.Checked);
    // Empty captions keep "OK" and "Cancel".
    if (!parms_.OkCaption.empty())
        OkButton->setText(Q(parms_.OkCaption));
    if (!parms_.CancelCaption.empty())
        CancelButton->setText(Q(parms_.CancelCaption));
    ComboLabel->setText(Q(parms_.ComboPrompt));

    // Step 3: the combo box.
    ComboBox->setEditable(parms_.ComboEditable);
    if (parms_.ComboEditable)
        ComboBox->setToolTip(tr("Enter text to edit"));
    for (const std::string &item : parms_.ComboItems)
        ComboBox->addItem(Q(item));
    // An index outside the items falls back to the first item, or to no selection when the list is
    // empty: with three items, ComboIndex 5 selects index 0.
    if (parms_.ComboIndex >= 0 && parms_.ComboIndex < ComboBox->count())
        ComboBox->setCurrentIndex(parms_.ComboIndex);
    else if (ComboBox->count() > 0)
        ComboBox->setCurrentIndex(0);
    else
        ComboBox->setCurrentIndex(-1);

    // Step 4: the rows of the layout.
    Edit1Panel->show();
    // Every layout starts from one edit row, with no browse buttons and no check box, and the
    // switch only adds to that. CheckBoxOnly hides the edit but leaves its prompt. ComboOnly swaps
    // the edit row for the combo row, and EditRows stays 1, so the window is sized for one row.
    // OneEdit and any unknown number keep the starting state.
    Edit2Panel->hide();
    ComboPanel->hide();
    OpenFileButton1->hide();
    OpenFileButton2->hide();
    CheckBox->hide();
    EditRows = 1;
    switch (layout) {
    case OneEditBrowse:
        OpenFileButton1->show();
        break;
    case CheckBoxOnly:
        CheckBox->show();
        Edit1->hide();
        break;
    case OneEditCheckBox:
        CheckBox->show();
        break;
    case TwoEditsBrowse:
        Edit2Panel->show();
        OpenFileButton2->show();
        EditRows = 2;
        break;
    case TwoEdits:
        Edit2Panel->show();
        EditRows = 2;
        break;
    case TwoEditsCheckBox:
        Edit2Panel->show();
        CheckBox->show();
        EditRows = 2;
        break;
    case ComboOnly:
        Edit1Panel->hide();
        ComboPanel->show();
        break;
    default:
        break;
    }

    // Steps 5 and 6: size.
    int width = DesignWidth;
    if (layout == OneEditBrowse || layout == TwoEditsBrowse)
        width *= 2;

    // Step 7: no Cancel; the check box takes its place (the layout moves it left and widens it).
    if (parms_.HideCancel)
        CancelButton->hide();
    // Step 8: Yes and No win over the captions.
    if (parms_.YesNoButtons) {
        OkButton->setText(tr("Yes"));
        CancelButton->setText(tr("No"));
    }
    // Step 9: widen for long prompts.
    const int left = 10;
    for (QLabel *label : {Label1, Label2}) {
        // The longest prompt can widen the form: a label 400 pixels wide needs 10 + 440 = 450,
        // which beats 380.
        const int needed = static_cast<int>(left + 1.1 * label->sizeHint().width());
        if (width < needed)
            width = needed;
    }
    // The height always comes from ClientHeight, not from the contents.
    resize(width, ClientHeight());

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OpenFileButton1, &QPushButton::clicked, this, &TDialog::OpenFileButton1Click);
    connect(OpenFileButton2, &QPushButton::clicked, this, &TDialog::OpenFileButton2Click);
    connect(CheckBox, &QCheckBox::clicked, this, &TDialog::CheckBoxClick);
    // Connected after Edit1 got its first text, so that text does not overwrite Edit2.
    connect(Edit1, &QLineEdit::textChanged, this, &TDialog::Edit1Change);
    // Key presses in Edit2 are watched to learn when the user has typed there.
    Edit2->installEventFilter(this);

    // Step 10.
    Text2Typed = false;
}

int TDialog::ClientHeight() const
{
    // One edit row gives 1.1 × (60 + 50) = 121 pixels; two give 1.1 × 170 = 187.
    return static_cast<int>(1.1 * (RowHeight * EditRows + BottomHeight));
}

void TDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the first edit only when it is visible, which CheckBoxOnly and ComboOnly
    // prevent.
    if (Edit1Panel->isVisibleTo(this) && Edit1->isVisibleTo(this))
        Edit1->setFocus();
}

void TDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The width can change freely; any other height is set back at once.
    if (height() != ClientHeight())
        resize(width(), ClientHeight());
}

bool TDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses count. Text set from code, as by Edit1Change or a browse, leaves Text2Typed
    // false, while one key pressed in Edit2 stops the following for the life of the form.
    if (watched == Edit2 && event->type() == QEvent::KeyPress)
        Text2Typed = true;
    return QDialog::eventFilter(watched, event);
}

void TDialog::Edit1Change()
{
    // With Text2 "C:/Data" and Edit1 "proj", Edit2 becomes "C:/Data/proj". It is rebuilt from the
    // record's Text2 each time, not from Edit2.
    if (parms_.Text2FollowsText1 && !Text2Typed)
        Edit2->setText(Q(parms_.Text2) + "/" + Edit1->text());
}

void TDialog::CheckBoxClick()
{
    // Checking the box disables both edits and unchecking enables them, on each click.
    if (parms_.CheckBoxDisablesEdits) {
        const bool enabled = !CheckBox->isChecked();
        Edit1->setEnabled(enabled);
        Edit2->setEnabled(enabled);
    }
}

bool TDialog::BrowseForPath(QLineEdit *edit)
{
    const std::string current = edit->text().toStdString();
    QFileDialog dialog(this);
    // Folder mode starts at the current text; file mode asks for an existing file and opens it
    // read-only.
    if (parms_.BrowseForFolder) {
        SetupFolderDialog(&dialog, "Select Directory", current);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly);
        SetupOpenDialog(&dialog, current, std::string());
    }
    // Returns false and leaves the edit alone when the dialog is cancelled or nothing was picked.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const std::string picked = SelectedPath(&dialog);
    if (picked.empty())
        return false;
    edit->setText(QString::fromStdString(picked));
    return true;
}

void TDialog::OpenFileButton1Click()
{
    BrowseForPath(Edit1);
}

void TDialog::OpenFileButton2Click()
{
    BrowseForPath(Edit2);
}

DialogResult TDialog::Result() const
{
    DialogResult r;
    // Ok is true only when accept ran, as pressing OK or Yes does.
    r.Ok = result() == QDialog::Accepted;
    r.Text1 = TrimText(Edit1->text().toStdString());
    r.Text2 = TrimText(Edit2->text().toStdString());
    r.Checked = CheckBox->isChecked();
    r.ComboIndex = ComboBox->currentIndex();
    // For an editable combo this is the text in its edit field as typed, not trimmed.
    r.ComboText = ComboBox->currentText().toStdString();
    return r;
}

DialogResult ShowDialog(QWidget *owner, int layout, const DialogParms &parms)
{
    // The form lives on the stack: Result must be read after exec returns and before the form goes
    // out of scope.
    TDialog dialog(owner, parms, layout);
    dialog.exec();
    return dialog.Result();
}

DialogResult ShowTextInputDialog(QWidget *owner, const std::string &caption,
                                 const std::string &prompt, const std::string &text)
{
    DialogParms parms;
    parms.Caption = caption;
    parms.Prompt1 = prompt;
    parms.Text1 = text;
    // All other parms keep their defaults: OK and Cancel captions, no check box and no browse
    // button.
    return ShowDialog(owner, OneEdit, parms);
}

DialogResult ShowTextInputWithCheckBoxDialog(QWidget *owner, const std::string &caption,
                                             const std::string &prompt, const std::string &text,
                                             const std::string &checkBoxCaption, bool checked)
{
    DialogParms parms;
    parms.Caption = caption;
    parms.Prompt1 = prompt;
    parms.Text1 = text;
    parms.CheckBoxCaption = checkBoxCaption;
    parms.Checked = checked;
    return ShowDialog(owner, OneEditCheckBox, parms);
}
