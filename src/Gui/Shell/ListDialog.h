// A modal list from which the user picks one entry; -1 when nothing was picked.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QWidget;

class TListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TListDialog(QWidget *owner);

    QListWidget *ListBox = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    // The chosen entry, -1 when none was chosen (Cancel, Escape, closed, or OK without a choice).
    int SelectedIndex = -1;

public slots:
    void OKBtnClick();
    void CancelBtnClick();

    // Escape and the close button: nothing chosen.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
