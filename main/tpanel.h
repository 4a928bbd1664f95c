// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A panel with a raised edge and its caption centred, as used for short read-outs.
class TPanel final : public QLabel {
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};
