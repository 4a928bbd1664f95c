// SPDX-License-Identifier: MIT
// The window right after start: every control where it belongs, with its first text, and the
// order in which the tab key visits them.

#include "testsupport.h"
#include "toolrun.h"

#include "main/baudrates.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

// Checks the main window as it stands right after start: captions, geometry, colours, order of the
// controls, accessible names and keyboard focus. Each test builds a PanelFixture of its own, so a
// choice made or a focus moved in one test does not reach the next, and reads the form and the
// recorded driver calls through it. The table tests get their rows from the function with the
// suffix _data and build a new window for each row. The two tests of the whole tab order share
// TabChain as the expected order and controlOf() to turn an inner widget into the control around
// it.
class tst_Window : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void window();
    void controls_data();
    void controls();
    void controlsInDeclarationOrder();
    void layoutAsTheWindowsTestReadsIt();
    void radioGroupItems();
    void itemsReadAsWhatTheyDo_data();
    void itemsReadAsWhatTheyDo();
    void captionsFit();
    void tabOrder();
    void tabKeyVisitsControlsInOrder();
    void tabKeyLandsOnChosenItem();
    void closingEndsEventLoopWithoutDriverCall();
};

// Qt Test runs this once before the other tests, so each PanelFixture is made after
// setUpTestApplication() has run.
void tst_Window::initTestCase() {
    setUpTestApplication();
}

// Properties of the window itself, with exact values. The fixture must have shown the form
// already: windowHandle() is null for a widget without a native window, and it is dereferenced
// here.
void tst_Window::window() {
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    QCOMPARE(form.objectName(), QStringLiteral("FRM_Main"));
    QCOMPARE(form.windowTitle(), QStringLiteral("ORVANT-Testprogramm - Morlanik"));
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("ORVANT-Testprogramm - Morlanik"));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Tavril-ORVANT-Testprogramm"));
    // A display name would be appended to the caption of every window.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QApplication::applicationName());
    // size() leaves out the window's frame, while pos() is the corner with the frame included, so
    // the two lines measure different rectangles.
    QCOMPARE(form.size(), QSize(410, 323));
    QCOMPARE(form.pos(), QPoint(192, 114));
    QCOMPARE(form.font().pixelSize(), 11);
    // families() returns what was asked for, not the font found for it, so this holds on a machine
    // without MS Sans Serif too.
    QCOMPARE(form.font().families().constFirst(), QStringLiteral("MS Sans Serif"));
    QVERIFY(!form.font().bold());
    // The frame stays sizeable.
    QVERIFY(form.minimumSize() != form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
    const QIcon icon = form.windowIcon();
    QVERIFY(!icon.isNull());
    // QIcon may return a pixmap smaller than the one asked for but does not enlarge an image, so
    // an exact 32 by 32 shows that the icon can really supply that size.
    QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    // Making and showing the window must not touch the driver; the first call is left to the user.
    QVERIFY(panel.driver.calls().empty());
}

// One row for each of the form's 33 direct children, named after the control so that a failure
// names it. A control added to the form needs a row here and an entry in both lists of
// controlsInDeclarationOrder().
void tst_Window::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("bold");

    // kind is the exact class name as the meta-object gives it, and geometry is x, y, width,
    // height within the form.
    struct Row {
        const char *name;
        const char *kind;
        QRect geometry;
        QString text;
        bool enabled;
        bool bold;
    };
    const QString none;
    // The columns of the radio groups overlap on purpose of their numbers: D7 starts at 172 and is
    // 25 wide, so it ends at 197, past the start of D6 at 195. The lower row repeats the same x
    // values, which radioGroupItems() relies on. Only CB_Baud and its label LAB_Baud start
    // disabled.
    const Row rows[] = {
        {"but_search", "TButton", {16, 20, 75, 22}, QStringLiteral("suchen"), true, false},
        {"but_open", "TButton", {16, 48, 75, 22}, QStringLiteral("öffnen"), true, false},
        {"ED_count", "QLineEdit", {272, 21, 81, 21}, QStringLiteral("Anzahl"), true, false},
        {"ED_state", "QLineEdit", {272, 49, 81, 21}, QStringLiteral("Zustand"), true, false},
        {"CB_Baud", "TComboBox", {160, 84, 81, 21}, QStringLiteral("CB_Baud"), false, false},
        {"PAN_Baud", "TPanel", {272, 84, 81, 20}, QString(), true, true},
        {"RG_D7", "TRadioGroup", {172, 120, 25, 49}, QStringLiteral("D7"), true, false},
        {"RG_D6", "TRadioGroup", {195, 120, 25, 49}, QStringLiteral("D6"), true, false},
        {"RG_D5", "TRadioGroup", {218, 120, 25, 49}, QStringLiteral("D5"), true, false},
        {"RG_D0", "TRadioGroup", {330, 120, 25, 49}, QStringLiteral("D0"), true, false},
        {"RG_D1", "TRadioGroup", {308, 120, 25, 49}, QStringLiteral("D1"), true, false},
        {"RG_D2", "TRadioGroup", {287, 120, 25, 49}, QStringLiteral("D2"), true, false},
        {"RG_D3", "TRadioGroup", {264, 120, 25, 49}, QStringLiteral("D3"), true, false},
        {"RG_D4", "TRadioGroup", {241, 120, 25, 49}, QStringLiteral("D4"), true, false},
        {"BUT_BitMode",
         "TButton",
         {176, 176, 177, 22},
         QStringLiteral("Konfiguration programmieren"),
         true,
         false},
        {"BUT_discon", "TButton", {16, 280, 337, 22}, QStringLiteral("Trennen"), true, false},
        {"BUT_Setbit",
         "TButton",
         {176, 248, 177, 22},
         QStringLiteral("Setzen der Ausgänge"),
         true,
         false},
        {"RG2_D5", "TRadioGroup", {218, 208, 25, 33}, QStringLiteral("D5"), true, false},
        {"RG2_D7", "TRadioGroup", {172, 208, 25, 33}, QStringLiteral("D7"), true, false},
        {"RG2_D6", "TRadioGroup", {195, 208, 25, 33}, QStringLiteral("D6"), true, false},
        {"RG2_D0", "TRadioGroup", {330, 208, 25, 33}, QStringLiteral("D0"), true, false},
        {"RG2_D1", "TRadioGroup", {308, 208, 25, 33}, QStringLiteral("D1"), true, false},
        {"RG2_D2", "TRadioGroup", {287, 208, 25, 33}, QStringLiteral("D2"), true, false},
        {"RG2_D3", "TRadioGroup", {264, 208, 25, 33}, QStringLiteral("D3"), true, false},
        {"RG2_D4", "TRadioGroup", {241, 208, 25, 33}, QStringLiteral("D4"), true, false},
        {"BUTT_ALL1",
         "TButton",
         {16, 216, 113, 22},
         QStringLiteral("Alle Ausgänge auf 1"),
         true,
         false},
        {"BUT_ALL0",
         "TButton",
         {16, 248, 113, 22},
         QStringLiteral("Alle Ausgänge auf 0"),
         true,
         false},
        {"Label1",
         "QLabel",
         {104, 25, 152, 13},
         QStringLiteral("Anzahl der Tavril-Module: "),
         true,
         true},
        {"Label2", "QLabel", {137, 53, 119, 13}, QStringLiteral("Zustand des Moduls:"), true, true},
        {"LAB_Baud",
         "QLabel",
         {15, 88, 129, 13},
         QStringLiteral("Auswahl der Baudrate:"),
         false,
         true},
        {"Label3", "QLabel", {123, 133, 42, 13}, QStringLiteral("Ausgang"), true, false},
        {"Label4", "QLabel", {126, 148, 39, 13}, QStringLiteral("Eingang"), true, false},
        {"Label5",
         "QLabel",
         {16, 132, 87, 26},
         QStringLiteral("Status der Datenleitungen"),
         true,
         true},
    };
    for (const Row &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.kind)
                                << row.geometry << row.text << row.enabled << row.bold;
}

namespace {

// The text a user sees on a control, whichever property holds it. TPanel has no branch of its own:
// it is a QLabel and falls through to the last one. A widget of another kind gives a null string.
QString shownText(QWidget *widget) {
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->currentText();
    if (auto *group = qobject_cast<TRadioGroup *>(widget))
        return group->title();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    return {};
}

} // namespace

// Finds one control by its object name and compares it with its row. A failed QCOMPARE returns
// from the function at once, so later lines may rely on earlier checks.
void tst_Window::controls() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, bold);

    PanelFixture panel;
    // Only direct children are searched, so a widget nested in a radio group or in the combo box
    // cannot be taken for the control.
    auto *control = panel.form->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control);
    // className() is that of the object's own class, so a TPanel does not pass as a QLabel
    // although it derives from it.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    // The cast is sound because the line above has just proved the class. Label5 wraps its words
    // and therefore takes the exact comparison in the other branch.
    if (kind == u"QLabel"_s && !static_cast<QLabel *>(control)->wordWrap()) {
        // A label may grow to the right to fit its text in a substitute font.
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(control->height(), geometry.height());
        QVERIFY(control->width() >= geometry.width());
        // At most a tenth more, rounded down: Label1 is 152 wide and may grow to 167, which from x
        // 104 ends at 271, still short of ED_count at 272.
        QVERIFY(control->width() <= geometry.width() + geometry.width() / 10);
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    QCOMPARE(shownText(control), text);
    QCOMPARE(control->isEnabled(), enabled);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->font().pixelSize(), 11);
    // isVisible() is true only when the parents are shown as well, so this also needs the form on
    // screen.
    QVERIFY(control->isVisible());
}

void tst_Window::controlsInDeclarationOrder() {
    // The fields are declared in the layout's order, each named as its control: the window's
    // children, made by the fields' initialisers, come in that order, field by field.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    // This list and names run in parallel: entry n of one belongs to entry n of the other. Both
    // follow the declaration order, which is neither the order on screen nor that of the tab key,
    // since it includes the labels.
    const QList<QWidget *> fields = {
        f.but_search, f.Label1,     f.but_open, f.Label2,    f.ED_count, f.ED_state, f.LAB_Baud,
        f.CB_Baud,    f.PAN_Baud,   f.Label3,   f.Label4,    f.Label5,   f.RG_D7,    f.RG_D6,
        f.RG_D5,      f.RG_D0,      f.RG_D1,    f.RG_D2,     f.RG_D3,    f.RG_D4,    f.BUT_BitMode,
        f.BUT_discon, f.BUT_Setbit, f.RG2_D5,   f.RG2_D7,    f.RG2_D6,   f.RG2_D0,   f.RG2_D1,
        f.RG2_D2,     f.RG2_D3,     f.RG2_D4,   f.BUTT_ALL1, f.BUT_ALL0,
    };
    const QStringList names = {
        u"but_search"_s,  u"Label1"_s,     u"but_open"_s,   u"Label2"_s,   u"ED_count"_s,
        u"ED_state"_s,    u"LAB_Baud"_s,   u"CB_Baud"_s,    u"PAN_Baud"_s, u"Label3"_s,
        u"Label4"_s,      u"Label5"_s,     u"RG_D7"_s,      u"RG_D6"_s,    u"RG_D5"_s,
        u"RG_D0"_s,       u"RG_D1"_s,      u"RG_D2"_s,      u"RG_D3"_s,    u"RG_D4"_s,
        u"BUT_BitMode"_s, u"BUT_discon"_s, u"BUT_Setbit"_s, u"RG2_D5"_s,   u"RG2_D7"_s,
        u"RG2_D6"_s,      u"RG2_D0"_s,     u"RG2_D1"_s,     u"RG2_D2"_s,   u"RG2_D3"_s,
        u"RG2_D4"_s,      u"BUTT_ALL1"_s,  u"BUT_ALL0"_s,
    };
    // Compared first because the loop indexes both lists with the size of one, and at() must not
    // go past the end.
    QCOMPARE(fields.size(), names.size());
    for (qsizetype index = 0; index < fields.size(); ++index)
        QCOMPARE(fields.at(index)->objectName(), names.at(index));
    // Children come in the order in which they got their parent. Calling raise() or lower() on one
    // of them would move it in this list and fail the test, even with the fields unchanged.
    const QList<QWidget *> children = f.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), 33);
    QCOMPARE(children, fields);
}

void tst_Window::layoutAsTheWindowsTestReadsIt() {
    // The test of the Windows program's real window clicks where tests/windowlayout.sh reads
    // the controls to be, from the layout table in main/tfrm_main.cpp: the script's reading of
    // that file is the window as it is, for every control.
#ifdef Q_OS_WIN
    QSKIP("the layout's reader is a bash script, run on Linux");
#else
    const QString bash = findTool(u"bash"_s);
    if (bash.isEmpty())
        QSKIP("bash is not installed");
    const QString source = qEnvironmentVariable("ORVANT_SOURCE_DIR");
    QVERIFY2(!source.isEmpty(), "ORVANT_SOURCE_DIR is not set: run through ctest");
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    const QList<QWidget *> controls = f.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QStringList arguments = {source + u"/tests/windowlayout.sh"_s,
                             source + u"/main/tfrm_main.cpp"_s};
    // The names are passed in the order of the children, and the rows are expected back in that
    // same order, which lets the loop below pair them by index.
    for (QWidget *control : controls)
        arguments.append(control->objectName());
    const ToolRun run = runTool(bash, arguments, 30000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));

    // Skipping empty parts drops the piece after the last newline, which would otherwise count as
    // a line. What is left is one ClientSize line and one line for each control, 34 for 33
    // controls.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), controls.size() + 1);
    QCOMPARE(lines.constFirst(), u"ClientSize %1x%2"_s.arg(f.width()).arg(f.height()));
    for (qsizetype index = 0; index < controls.size(); ++index) {
        QWidget *control = controls.at(index);
        // A row is the name and four numbers, such as "but_search 16 20 75 22". The size is
        // checked before the numbers are read, as at(4) needs five parts.
        const QStringList read = lines.at(index + 1).split(u' ');
        QVERIFY2(read.size() == 5 && read.constFirst() == control->objectName(),
                 qPrintable(u"no row of %1 as the script reads it: '%2'"_s.arg(
                     control->objectName(), lines.at(index + 1))));
        const QRect rect(read.at(1).toInt(), read.at(2).toInt(), read.at(3).toInt(),
                         read.at(4).toInt());
        // The cast to QLabel succeeds for a TPanel too, so the panel is excluded by name of its
        // class and must match exactly. controls() gets the same result by comparing class names.
        auto *label = qobject_cast<QLabel *>(control);
        if (label && !label->wordWrap() && !qobject_cast<TPanel *>(control)) {
            // A label may grow to the right to fit its text in a substitute font.
            QCOMPARE(control->pos(), rect.topLeft());
            QCOMPARE(control->height(), rect.height());
            // Only a lower bound here; how far a label may grow is checked in controls().
            QVERIFY2(control->width() >= rect.width(), qPrintable(control->objectName()));
        } else {
            QCOMPARE(control->geometry(), rect);
        }
    }
#endif
}

void tst_Window::radioGroupItems() {
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    // Both lists are ordered by line number, so the index is the data line and the entry before it
    // is its neighbour to the right on screen.
    const QList<TRadioGroup *> upper = {f.RG_D0, f.RG_D1, f.RG_D2, f.RG_D3,
                                        f.RG_D4, f.RG_D5, f.RG_D6, f.RG_D7};
    const QList<TRadioGroup *> lower = {f.RG2_D0, f.RG2_D1, f.RG2_D2, f.RG2_D3,
                                        f.RG2_D4, f.RG2_D5, f.RG2_D6, f.RG2_D7};
    for (int line = 0; line < 8; ++line) {
        TRadioGroup *direction = upper.at(line);
        TRadioGroup *output = lower.at(line);
        // -1 means that nothing is chosen: the window starts without suggesting a direction or a
        // level.
        QCOMPARE(direction->itemIndex(), -1);
        QCOMPARE(output->itemIndex(), -1);
        QCOMPARE(direction->itemCount(), 2);
        QCOMPARE(output->itemCount(), 1);
        QCOMPARE(direction->itemButton(0)->text(), QStringLiteral("E"));
        QCOMPARE(direction->itemButton(1)->text(), QStringLiteral("A"));
        QCOMPARE(output->itemButton(0)->text(), QStringLiteral("E"));
        // Both rows put D7 at the left and D0 at the right, in the same columns.
        QCOMPARE(direction->x(), output->x());
        if (line > 0)
            QVERIFY(direction->x() < upper.at(line - 1)->x());
        // Items are 15 pixels wide, one column; "E" on the row of "Ausgang", "A" on the row
        // of "Eingang".
        const QRect first = direction->itemButton(0)->geometry().translated(direction->pos());
        // An item's geometry is relative to its group; adding the group's position gives form
        // coordinates, which can be compared with the labels.
        const QRect second = direction->itemButton(1)->geometry().translated(direction->pos());
        QCOMPARE(first.width(), 15);
        QCOMPARE(first.left(), second.left());
        QVERIFY(first.top() < second.top());
        // The band starts at 0 and is 1000 wide, more than the form's 410, so only the vertical
        // position decides whether it meets the item.
        QVERIFY(first.intersects(QRect(0, f.Label3->y(), 1000, f.Label3->height())));
        QVERIFY(second.intersects(QRect(0, f.Label4->y(), 1000, f.Label4->height())));
        // The item must lie wholly inside its group, since a child widget is clipped at its
        // parent's edge. The lower groups are only 33 high, against 49 in the upper row.
        QVERIFY(QRect(QPoint(), output->size()).contains(output->itemButton(0)->geometry()));
    }
    // The count ties the box to BaudRates, and the written-out list below fixes the values and
    // their order, so a change to the table has to be made here too.
    QCOMPARE(f.CB_Baud->count(), int(BaudRates.size()));
    QStringList rates;
    for (int index = 0; index < f.CB_Baud->count(); ++index)
        rates.append(f.CB_Baud->itemText(index));
    QCOMPARE(rates, QStringList({u"300"_s, u"600"_s, u"1200"_s, u"2400"_s, u"4800"_s, u"9600"_s,
                                 u"14400"_s, u"19200"_s, u"38400"_s, u"57600"_s, u"115200"_s}));
    // No rate is chosen yet, though the box is not blank: being editable, it shows the text
    // "CB_Baud" that controls() expects.
    QCOMPARE(f.CB_Baud->currentIndex(), -1);
    QVERIFY(f.CB_Baud->isEditable());
    QCOMPARE(f.PAN_Baud->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(f.PAN_Baud->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    QCOMPARE(f.PAN_Baud->frameShadow(), QFrame::Raised);
    // alignment() combines horizontal and vertical flags, so the one of interest is masked out
    // instead of compared.
    QVERIFY(f.PAN_Baud->alignment() & Qt::AlignHCenter);
    QVERIFY(f.Label5->wordWrap());
}

// Three rows for each of the eight lines, 24 in all: two items in the upper group and the single
// item in the lower one.
void tst_Window::itemsReadAsWhatTheyDo_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("upperRow");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    // The upper row's "E" is the output choice, which a reader would take for "Eingang".
    for (int line = 0; line < 8; ++line) {
        const QString prefix = u"D%1"_s.arg(line);
        QTest::addRow("%s output", qPrintable(prefix))
            << line << true << 0 << u"E"_s << prefix + u" Ausgang"_s;
        QTest::addRow("%s input", qPrintable(prefix))
            << line << true << 1 << u"A"_s << prefix + u" Eingang"_s;
        QTest::addRow("%s level 1", qPrintable(prefix))
            << line << false << 0 << u"E"_s << prefix + u" auf 1"_s;
    }
}

void tst_Window::itemsReadAsWhatTheyDo() {
    QFETCH(int, line);
    QFETCH(bool, upperRow);
    QFETCH(int, item);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    PanelFixture panel;
    TRadioGroup *group =
        upperRow ? panel.form->directionGroup(line) : panel.form->outputGroup(line);
    QRadioButton *button = group->itemButton(item);
    QCOMPARE(button->text(), shown);
    // Asks the interface a screen reader would use. A button's accessible name falls back to its
    // text, so without a name set on the item this would read just "E" or "A".
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // The group keeps its caption as its name.
    QCOMPARE(QAccessible::queryAccessibleInterface(group)->text(QAccessible::Name),
             u"D%1"_s.arg(line));
}

void tst_Window::captionsFit() {
    // No caption of a button, label, edit or panel is cut off or runs into its neighbour.
    PanelFixture panel;
    TFRM_Main &f = *panel.form;
    const QList<QWidget *> captioned = {f.but_search, f.but_open,  f.BUT_BitMode, f.BUT_discon,
                                        f.BUT_Setbit, f.BUTT_ALL1, f.BUT_ALL0,    f.Label1,
                                        f.Label2,     f.LAB_Baud,  f.Label3,      f.Label4,
                                        f.ED_count,   f.ED_state};
    for (QWidget *control : captioned) {
        // Measured with each control's own font, because some of the labels are bold and bold text
        // is wider.
        const QFontMetrics metrics(control->font());
        const QString text = shownText(control);
        int room = control->width();
        // The style's margin comes off both sides, so the caption has to fit in what remains
        // between them.
        if (qobject_cast<QPushButton *>(control))
            room -= 2 * control->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
        // Four pixels off each side: an edit 81 wide leaves 73 for its text.
        if (qobject_cast<QLineEdit *>(control))
            room -= 2 * 4;
        QVERIFY2(metrics.horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1: %2 px of text in %3 px")
                                .arg(control->objectName())
                                .arg(metrics.horizontalAdvance(text))
                                .arg(room)));
        QVERIFY2(metrics.height() <= control->height(), qPrintable(control->objectName()));
    }
    // The word-wrapped label takes two lines and no more.
    const QFontMetrics metrics(f.Label5->font());
    // The width of the rectangle makes the text wrap; its height of 1000 is only there not to
    // limit it. A single word wider than the label cannot be wrapped and makes the result wider,
    // which the next check catches.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, f.Label5->width(), 1000),
                                               Qt::TextWordWrap, f.Label5->text());
    QVERIFY2(wrapped.width() <= f.Label5->width(), qPrintable(QString::number(wrapped.width())));
    // The label is 26 high, so up to 28 passes. That leaves room for a slightly taller substitute
    // font but not for a third line.
    QVERIFY2(wrapped.height() <= f.Label5->height() + 2,
             qPrintable(QString::number(wrapped.height())));
    // The panel shows the longest rate in full.
    QVERIFY(QFontMetrics(f.PAN_Baud->font()).horizontalAdvance(QStringLiteral("115200")) <
            f.PAN_Baud->width() - 4);
    // Labels end before the control to their right begins.
    QVERIFY(f.Label1->geometry().right() < f.ED_count->x());
    QVERIFY(f.Label2->geometry().right() < f.ED_state->x());
    QVERIFY(f.LAB_Baud->geometry().right() < f.CB_Baud->x());
    QVERIFY(f.Label3->geometry().right() < f.RG_D7->x());
}

namespace {

// The form's control that widget belongs to (itself, or the radio group around it).
QWidget *controlOf(TFRM_Main &form, QWidget *widget) {
    // Climbs until the parent is the form. An item of RG_D7 gives RG_D7, and a direct child gives
    // itself. Null comes back for a null widget and for the form itself, whose parents run out
    // without meeting it, so callers check the result.
    while (widget && widget->parentWidget() != &form)
        widget = widget->parentWidget();
    return widget;
}

// The 33 controls without the six labels. The order is not the one on screen: the upper row goes
// D7, D6, D5 and then D0 to D4, the lower one starts with D5. CB_Baud and PAN_Baud are listed for
// their place in the chain, though neither takes the focus at start.
const QStringList TabChain = {
    u"but_search"_s, u"but_open"_s,   u"ED_count"_s, u"ED_state"_s, u"CB_Baud"_s,
    u"PAN_Baud"_s,   u"RG_D7"_s,      u"RG_D6"_s,    u"RG_D5"_s,    u"RG_D0"_s,
    u"RG_D1"_s,      u"RG_D2"_s,      u"RG_D3"_s,    u"RG_D4"_s,    u"BUT_BitMode"_s,
    u"BUT_discon"_s, u"BUT_Setbit"_s, u"RG2_D5"_s,   u"RG2_D7"_s,   u"RG2_D6"_s,
    u"RG2_D0"_s,     u"RG2_D1"_s,     u"RG2_D2"_s,   u"RG2_D3"_s,   u"RG2_D4"_s,
    u"BUTT_ALL1"_s,  u"BUT_ALL0"_s,
};

} // namespace

void tst_Window::tabOrder() {
    // The focus chain, read as the controls its widgets belong to. Controls that take no
    // focus (the panel) still hold their place in it.
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    QStringList chain;
    // The focus chain is a ring through all the window's widgets, inner ones included, so the walk
    // starts after the form and ends on coming back to it.
    for (QWidget *widget = form.nextInFocusChain(); widget != &form;
         widget = widget->nextInFocusChain()) {
        QWidget *control = controlOf(form, widget);
        if (!control || !TabChain.contains(control->objectName()))
            continue;
        // Neighbouring widgets of one control count once, such as the two items of a group. A
        // control met again later, after another one, is added a second time and fails the
        // comparison.
        if (chain.isEmpty() || chain.constLast() != control->objectName())
            chain.append(control->objectName());
    }
    QCOMPARE(chain, TabChain);
    // Labels never take the focus.
    for (QLabel *label : {form.Label1, form.Label2, form.LAB_Baud, form.Label3, form.Label4,
                          form.Label5, static_cast<QLabel *>(form.PAN_Baud)})
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void tst_Window::tabKeyVisitsControlsInOrder() {
    // Tab from the first button on: the disabled box and the panel are passed over, and each
    // item of a radio group is one stop.
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    // focusWidget() needs an active window, so the form is activated and waited for before the
    // focus is set and keys are sent.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.but_search->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), form.but_search);
    QStringList visited{form.but_search->objectName()};
    // A limit in case the focus never returns to the first button. Seven buttons, two edits and 24
    // radio items make at most 33 stops, so 60 is more than a full round.
    for (int stop = 0; stop < 60; ++stop) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *control = controlOf(form, QApplication::focusWidget());
        // Null when nothing has the focus or the form itself has it; the next key would then have
        // no control to go to.
        QVERIFY(control);
        if (control == form.but_search)
            break;
        if (visited.constLast() != control->objectName())
            visited.append(control->objectName());
    }
    QStringList expected = TabChain;
    expected.removeAll(u"CB_Baud"_s);
    expected.removeAll(u"PAN_Baud"_s);
    QCOMPARE(visited, expected);
}

void tst_Window::tabKeyLandsOnChosenItem() {
    // Into a group with a choice, the focus goes to the chosen item, forwards and backwards,
    // so that the space bar does not change the choice.
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // RG_D6 gets its second item because that differs from where the focus goes in a group without
    // a choice, the first item.
    chooseItem(form.RG_D6, 1);
    form.RG_D7->itemButton(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.RG_D6->itemButton(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Had the focus landed on the first item, the space bar would have chosen it and the index
    // would be 0.
    QCOMPARE(form.RG_D6->itemIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // RG_D5 has no choice, so its first item is the one to take the focus. Going back from there
    // must again find the chosen item of RG_D6.
    QCOMPARE(QApplication::focusWidget(), form.RG_D5->itemButton(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.RG_D6->itemButton(1));
    // Arrow keys move the choice within the group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // The focus was on item 1, so one step up chooses item 0. Choosing a direction alone makes no
    // driver call, as the next line checks.
    QCOMPARE(form.RG_D6->itemIndex(), 0);
    QVERIFY(panel.driver.calls().empty());
}

void tst_Window::closingEndsEventLoopWithoutDriverCall() {
    PanelFixture panel;
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The timer fires only once exec() runs, so the close happens inside the event loop. Closed
    // before that, the window could not end a loop not yet started.
    QTimer::singleShot(0, panel.form.get(), [&] { panel.form->close(); });
    // If closing does not end the loop, this does after five seconds with code 99, so the test
    // fails at the comparison below instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    // Shows that the loop ended because the last window closed, and that no second window was left
    // open or closed after it.
    QCOMPARE(lastWindowClosed.size(), 1);
    QVERIFY(panel.driver.calls().empty());
}

// Makes a QApplication before the tests run, which the widgets need; the guiless variant would not
// do here.
QTEST_MAIN(tst_Window)
#include "tst_window.moc"
