// SPDX-License-Identifier: MIT
// One empty window of the panel's size, reporting its first paint like the panel does. With
// --label it shows one line of text, which brings in the font system that any text needs.

#include "startupprobe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(410, 323);
    if (QApplication::arguments().contains(QStringLiteral("--label")))
        (new QLabel(QStringLiteral("Anzahl der Tavril-Module: "), &window))->move(16, 20);
    installStartupProbe(window);
    window.show();
    return QApplication::exec();
}
