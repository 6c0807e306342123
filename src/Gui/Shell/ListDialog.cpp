/*
 * Builds a tool window that stays on top, with a single-selection list above right-aligned OK and
 * Cancel buttons. OK, or a double-click, stores the selected row in SelectedIndex and accepts.
 * When no row is selected, OK acts as Cancel. Every rejection passes through reject, which sets
 * SelectedIndex to -1.
 */
#include "Gui/Shell/ListDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TListDialog::TListDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName("ListDialog");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    resize(219, 302);

    auto *main = new QVBoxLayout(this);
    ListBox = new QListWidget(this);
    ListBox->setObjectName("ListBox");
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto *buttons = new QHBoxLayout(Panel1);
    OKBtn = new QPushButton(tr("OK"), Panel1);
    OKBtn->setObjectName("OKBtn");
    // As the default button, OK is pressed by Enter.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), Panel1);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    main->addWidget(ListBox, 1);
    main->addWidget(Panel1);

    connect(OKBtn, &QPushButton::clicked, this, &TListDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TListDialog::CancelBtnClick);
    // A double-click takes the same path as OK, so an empty selection still cancels.
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &TListDialog::OKBtnClick);
    ListBox->installEventFilter(this);
}

void TListDialog::OKBtnClick()
{
    const QList<QListWidgetItem *> selected = ListBox->selectedItems();
    // In single selection at most one item is selected, so its row is the choice.
    SelectedIndex = selected.isEmpty() ? -1 : ListBox->row(selected.first());
    // The dialog is never accepted with -1: no choice means Cancel.
    if (SelectedIndex < 0) {
        CancelBtnClick();
        return;
    }
    accept();
}

void TListDialog::CancelBtnClick()
{
    reject();
}

void TListDialog::reject()
{
    // Cancel, Escape and the close button all end here, so the index is -1 before the dialog's
    // result is returned.
    SelectedIndex = -1;
    QDialog::reject();
}

bool TListDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+A selects everything only when a caller has switched the list to a multi-selection
        // mode; in the constructor's single selection it does nothing.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier) &&
            ListBox->selectionMode() != QAbstractItemView::SingleSelection)
            ListBox->selectAll();
    }
    // The base filter's answer is returned, so the key event still reaches the list.
    return QDialog::eventFilter(watched, event);
}
