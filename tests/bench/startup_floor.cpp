// SPDX-License-Identifier: MIT
// The floor for the panel's start-up: the window's 33 controls as Qt's stock widgets (push
// buttons, labels, line edits, an editable combo box, a framed label for the panel, group boxes
// with radio buttons for the radio groups), with the panel's geometry, texts, font and style,
// and nothing else: no driver, no icon, no handlers, no tab order. What the panel needs above
// this program is the panel's own. Reports its first paint like the panel does.

#include "startupprobe.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

// Builds a window from a table of controls, shows it and runs the event loop until the startup
// probe quits it. Each row of Controls goes through makeControl, which picks the stock widget for
// the row's Kind, and main then gives the widget its rectangle. The radio kinds also hand their
// rectangle to radioGroup, which works out the item positions from its size. The window's font is
// set before the controls are made, because makeBold starts from the font a widget has at that
// moment.
enum class Kind { Button, Label, BoldLabel, Edit, Combo, Panel, Direction, Output };
// Label settings beyond bold.
enum Setting { Plain = 0, WordWrap = 1, Disabled = 2 };

// One row of the table. The geometry is x, y, width and height within the window. The settings are
// Setting flags joined by bitwise or, hence an int, and only the two label kinds read them.
struct Control {
    Kind kind;
    const char *text;
    QRect geometry;
    int settings = Plain;
};

// The window's controls in their declared order.
const Control Controls[] = {
    {Kind::Button, "suchen", {16, 20, 75, 22}},
    {Kind::BoldLabel, "Anzahl der Tavril-Module: ", {104, 25, 152, 13}},
    {Kind::Button, "öffnen", {16, 48, 75, 22}},
    {Kind::BoldLabel, "Zustand des Moduls:", {137, 53, 119, 13}},
    {Kind::Edit, "Anzahl", {272, 21, 81, 21}},
    {Kind::Edit, "Zustand", {272, 49, 81, 21}},
    {Kind::BoldLabel, "Auswahl der Baudrate:", {15, 88, 129, 13}, Disabled},
    {Kind::Combo, "CB_Baud", {160, 84, 81, 21}},
    {Kind::Panel, "", {272, 84, 81, 20}},
    {Kind::Label, "Ausgang", {123, 133, 42, 13}},
    {Kind::Label, "Eingang", {126, 148, 39, 13}},
    {Kind::BoldLabel, "Status der Datenleitungen", {16, 132, 87, 26}, WordWrap},
    {Kind::Direction, "D7", {172, 120, 25, 49}},
    {Kind::Direction, "D6", {195, 120, 25, 49}},
    {Kind::Direction, "D5", {218, 120, 25, 49}},
    {Kind::Direction, "D0", {330, 120, 25, 49}},
    {Kind::Direction, "D1", {308, 120, 25, 49}},
    {Kind::Direction, "D2", {287, 120, 25, 49}},
    {Kind::Direction, "D3", {264, 120, 25, 49}},
    {Kind::Direction, "D4", {241, 120, 25, 49}},
    {Kind::Button, "Konfiguration programmieren", {176, 176, 177, 22}},
    {Kind::Button, "Trennen", {16, 280, 337, 22}},
    {Kind::Button, "Setzen der Ausgänge", {176, 248, 177, 22}},
    {Kind::Output, "D5", {218, 208, 25, 33}},
    {Kind::Output, "D7", {172, 208, 25, 33}},
    {Kind::Output, "D6", {195, 208, 25, 33}},
    {Kind::Output, "D0", {330, 208, 25, 33}},
    {Kind::Output, "D1", {308, 208, 25, 33}},
    {Kind::Output, "D2", {287, 208, 25, 33}},
    {Kind::Output, "D3", {264, 208, 25, 33}},
    {Kind::Output, "D4", {241, 208, 25, 33}},
    {Kind::Button, "Alle Ausgänge auf 1", {16, 216, 113, 22}},
    {Kind::Button, "Alle Ausgänge auf 0", {16, 248, 113, 22}},
};

// Works on a copy of the widget's current font, so family and size stay and only the weight
// changes.
void makeBold(QWidget *widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// A group box with its items in one column, placed as the panel's radio groups place them.
QWidget *radioGroup(const QString &caption, const QStringList &items, QWidget *parent,
                    const QRect &geometry) {
    auto *group = new QGroupBox(caption, parent);
    group->setGeometry(geometry);
    const int count = int(items.size());
    // The items share this height in whole pixels, and half of the remainder goes above the first.
    // A Direction box 49 high leaves 31 for two items: each is 15 high, 31 % 2 / 2 adds 0, and
    // they sit at 14 and 29. An Output box 33 high leaves 15 for its single item. An empty item
    // list would divide by zero.
    const int available = geometry.height() - 13 - 5;
    const int top = 14 + (available % count) / 2;
    for (int index = 0; index < count; ++index)
        (new QRadioButton(items.at(index), group))
            ->setGeometry(4, top + index * (available / count), geometry.width() - 10,
                          available / count);
    return group;
}

// The window becomes the parent and so the owner of the widget returned. The caller uses the
// result without a null check, so a new Kind needs its own case here.
QWidget *makeControl(const Control &control, QWidget *window) {
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case Kind::Button:
        return new QPushButton(text, window);
    case Kind::Label:
    case Kind::BoldLabel: {
        auto *label = new QLabel(text, window);
        if (control.kind == Kind::BoldLabel)
            makeBold(label);
        // A label centres its text vertically by default; wrapped text is made to start at the top
        // left of its rectangle instead.
        if (control.settings & WordWrap) {
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        label->setEnabled(!(control.settings & Disabled));
        return label;
    }
    case Kind::Edit:
        return new QLineEdit(text, window);
    case Kind::Combo: {
        auto *box = new QComboBox(window);
        box->setEditable(true);
        box->addItems({QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                       QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                       QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                       QStringLiteral("57600"), QStringLiteral("115200")});
        // Adding items to an empty box selects the first one. Clearing the index also clears the
        // edit field, so this has to come before the text is set.
        box->setCurrentIndex(-1);
        box->setEditText(text);
        box->setEnabled(false);
        return box;
    }
    case Kind::Panel: {
        auto *panel = new QLabel(text, window);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        // A plain label leaves its background to the parent; without this the white set in the
        // palette would not show.
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
        panel->setPalette(palette);
        makeBold(panel);
        return panel;
    }
    case Kind::Direction:
        return radioGroup(text, {QStringLiteral("E"), QStringLiteral("A")}, window,
                          control.geometry);
    case Kind::Output:
        return radioGroup(text, {QStringLiteral("E")}, window, control.geometry);
    }
    // Each Kind returns from its own case above; this only gives the function an end.
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // create returns null when there is no style of that name, and the default style and palette
    // then stay. The application takes ownership of the style, so it is not deleted here.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("ORVANT-Testprogramm - Morlanik"));
    QFont font;
    // The families are tried in this order, and the style hint guides the choice when none of them
    // is installed.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels does not depend on the screen's resolution, as one in points would, so the
    // text keeps its proportion to the fixed rectangles.
    font.setPixelSize(11);
    window.setFont(font);
    window.resize(410, 323);
    window.move(192, 114);
    // All controls exist before the window is shown, so the first paint includes the cost of each
    // of them.
    for (const Control &control : Controls) {
        QWidget *widget = makeControl(control, &window);
        widget->setGeometry(control.geometry);
    }
    installStartupProbe(window);
    window.show();
    return QApplication::exec();
}
