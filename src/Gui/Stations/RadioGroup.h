// A titled group of radio buttons read and set by item number, in place of a radio group
// control: ItemIndex -1 when none is checked; `ItemClicked` on a click by the user.
#pragma once

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

namespace Gui {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
        : QGroupBox(title, parent), group_(new QButtonGroup(this))
    {
        auto *layout = new QGridLayout(this);
        for (int i = 0; i < items.size(); ++i) {
            auto *button = new QRadioButton(items[i], this);
            group_->addButton(button, i);
            layout->addWidget(button, i / columns, i % columns);
        }
        connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::ItemClicked);
    }
    int ItemIndex() const { return group_->checkedId(); }
    void SetItemIndex(int index)
    {
        if (QAbstractButton *button = group_->button(index)) {
            button->setChecked(true);
        } else if (QAbstractButton *checked = group_->checkedButton()) {
            group_->setExclusive(false);
            checked->setChecked(false);
            group_->setExclusive(true);
        }
    }
    QAbstractButton *Item(int index) const { return group_->button(index); }

signals:
    void ItemClicked(int index);

private:
    QButtonGroup *group_;
};

} // namespace Gui
