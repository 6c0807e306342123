/*
 * Builds two dialogs from plain Qt widgets: the text fields and options in a left column, the
 * buttons in a right one. The buttons only emit the dialog's own signals, except Cancel, which
 * hides it. The window that listens reads the settings back through the getters, so the dialogs
 * hold no search state beyond their widgets. Each child gets an object name, so it can be looked
 * up with findChild.
 */
#include "Gui/Shell/FindReplaceDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Creates a named button owned by parent, appends it to the given column and returns it for the
// caller to keep.
QPushButton *Button(QWidget *parent, const QString &text, const char *name, QVBoxLayout *into)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    into->addWidget(b);
    return b;
}

// The checkbox counterpart of Button; the caller places it in a layout itself.
QCheckBox *Check(QWidget *parent, const QString &text, const char *name)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

TFindDialog::TFindDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName("FindDialog");
    setWindowTitle(tr("Find"));
    // Modeless, so the user can go on working in the text window while the dialog stays open.
    setModal(false);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName("FindEdit");
    MatchCaseBox = Check(this, tr("Match case"), "MatchCaseBox");
    WholeWordBox = Check(this, tr("Match whole word only"), "WholeWordBox");
    // Sharing the group box as parent makes the two radio buttons exclusive; Down starts checked,
    // so Down() is true until the user picks Up.
    auto *direction = new QGroupBox(tr("Direction"), this);
    UpButton = new QRadioButton(tr("Up"), direction);
    UpButton->setObjectName("UpButton");
    DownButton = new QRadioButton(tr("Down"), direction);
    DownButton->setObjectName("DownButton");
    DownButton->setChecked(true);
    auto *dl = new QHBoxLayout(direction);
    dl->addWidget(UpButton);
    dl->addWidget(DownButton);

    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->addRow(tr("Find what:"), FindEdit);
    left->addLayout(form);
    left->addWidget(MatchCaseBox);
    left->addWidget(WholeWordBox);
    left->addWidget(direction);
    auto *right = new QVBoxLayout;
    FindNextBtn = Button(this, tr("Find Next"), "FindNextBtn", right);
    // The default button, so pressing Enter in the dialog triggers Find Next.
    FindNextBtn->setDefault(true);
    CancelBtn = Button(this, tr("Cancel"), "CancelBtn", right);
    right->addStretch(1);
    // Passing this installs the layout on the dialog; the left column takes the stretch, so a
    // wider dialog widens the field, not the buttons.
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right);

    // A signal-to-signal link: each click re-emits FindNext for the window to handle.
    connect(FindNextBtn, &QPushButton::clicked, this, &TFindDialog::FindNext);
    // Hides rather than destroys, so the text and options are still there at the next search.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::hide);
}

QString TFindDialog::FindText() const { return FindEdit->text(); }
bool TFindDialog::MatchCase() const { return MatchCaseBox->isChecked(); }
bool TFindDialog::WholeWord() const { return WholeWordBox->isChecked(); }
// Up is the only other choice, so false means search upward.
bool TFindDialog::Down() const { return DownButton->isChecked(); }

TReplaceDialog::TReplaceDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName("ReplaceDialog");
    setWindowTitle(tr("Replace"));
    setModal(false);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName("FindEdit");
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName("ReplaceEdit");
    MatchCaseBox = Check(this, tr("Match case"), "MatchCaseBox");
    WholeWordBox = Check(this, tr("Match whole word only"), "WholeWordBox");
    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->addRow(tr("Find what:"), FindEdit);
    form->addRow(tr("Replace with:"), ReplaceEdit);
    left->addLayout(form);
    left->addWidget(MatchCaseBox);
    left->addWidget(WholeWordBox);
    // The stretch below the options takes the spare height, since this dialog has no direction
    // group.
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    FindNextBtn = Button(this, tr("Find Next"), "FindNextBtn", right);
    FindNextBtn->setDefault(true);
    ReplaceBtn = Button(this, tr("Replace"), "ReplaceBtn", right);
    ReplaceAllBtn = Button(this, tr("Replace All"), "ReplaceAllBtn", right);
    CancelBtn = Button(this, tr("Cancel"), "CancelBtn", right);
    right->addStretch(1);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right);

    // Each button re-emits its matching signal; the window does the finding and replacing.
    connect(FindNextBtn, &QPushButton::clicked, this, &TReplaceDialog::FindNext);
    connect(ReplaceBtn, &QPushButton::clicked, this, &TReplaceDialog::Replace);
    connect(ReplaceAllBtn, &QPushButton::clicked, this, &TReplaceDialog::ReplaceAll);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::hide);
}

// The getters read the widgets on each call; nothing is cached.
QString TReplaceDialog::FindText() const { return FindEdit->text(); }
QString TReplaceDialog::ReplaceText() const { return ReplaceEdit->text(); }
bool TReplaceDialog::MatchCase() const { return MatchCaseBox->isChecked(); }
bool TReplaceDialog::WholeWord() const { return WholeWordBox->isChecked(); }
