// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned frame with radio items in one column. itemIndex() is -1 while nothing is
// chosen, otherwise the position of the chosen item. The user can choose an item but not
// take the choice back; only setItemIndex(-1) clears it.
class TRadioGroup final : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent);

    int itemIndex() const;
    void setItemIndex(int index);

    QRadioButton *itemButton(int index) const { return m_buttons.value(index); }
    int itemCount() const { return int(m_buttons.size()); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The tab key brings the focus into the group on its chosen item, as on classic radio
    // groups; Qt would put it on the first item whatever is chosen.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrangeItems();

    QButtonGroup *m_group = nullptr;
    QList<QRadioButton *> m_buttons;
};
