// SPDX-License-Identifier: MIT
#include "tradiogroup.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QRadioButton>

namespace {

// Item placement of the classic radio group: the caption takes one text line at the top,
// the items share the rest of the height evenly, inset 4 pixels at the left and 6 at the
// right.
constexpr int TextHeight = 13;
constexpr int ItemLeft = 4;
constexpr int HorizontalInset = 10;
constexpr int VerticalInset = 5;

} // namespace

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this)) {
    m_group->setExclusive(true);
    for (int index = 0; index < items.size(); ++index) {
        auto *button = new QRadioButton(items.at(index), this);
        m_group->addButton(button, index);
        m_buttons.append(button);
        button->installEventFilter(this);
    }
    arrangeItems();
}

int TRadioGroup::itemIndex() const {
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons.at(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its checked button go; lift that for a moment.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

bool TRadioGroup::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *chosen = m_group->checkedButton();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen &&
            chosen != watched)
            chosen->setFocus(reason);
    }
    return QGroupBox::eventFilter(watched, event);
}

void TRadioGroup::resizeEvent(QResizeEvent *event) {
    QGroupBox::resizeEvent(event);
    arrangeItems();
}

void TRadioGroup::arrangeItems() {
    const int count = int(m_buttons.size());
    if (count == 0)
        return;
    const int available = height() - TextHeight - VerticalInset;
    const int itemHeight = available / count;
    const int top = TextHeight + 1 + (available % count) / 2;
    const int itemWidth = width() - HorizontalInset;
    for (int index = 0; index < count; ++index)
        m_buttons.at(index)->setGeometry(ItemLeft, top + index * itemHeight, itemWidth, itemHeight);
}
