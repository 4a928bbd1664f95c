// SPDX-License-Identifier: MIT
#include "tcombobox.h"

#include <QLineEdit>

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent) {
    // Typed text never becomes an entry, and no completer picks one on Enter.
    setInsertPolicy(QComboBox::NoInsert);

    // The box reacts to its edit's editingFinished in a slot of its own, which may activate a
    // matching entry. Slots run in the order they were connected, so these two bracket it.
    // Setting the edit makes the box editable; setEditable(true) first would make an edit and
    // a completer of Qt's own only to replace them.
    auto *edit = new QLineEdit(this);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingFinishing = true; });
    setLineEdit(edit);
    setCompleter(nullptr);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingFinishing = false; });

    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_editingFinishing)
            Q_EMIT listChoice(index);
    });
}
