// SPDX-License-Identifier: MIT
// The keyboard on the window's controls: Return, Enter and Space press the focused button;
// elsewhere Return starts nothing.

#include "panelsteps.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives the control the focus as the tab key does, in the active window.
void focus(TFRM_Main &form, QWidget *control) {
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
}

// Every direction "E" (output) and the output D0 chosen, so that each button makes one call
// that tells it apart from the others.
void chooseLines(TFRM_Main &form) {
    chooseDirections(form, u"EEEEEEEE"_s);
    chooseOutputs(form, u"00000001"_s);
}

} // namespace

class tst_Keyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keyPressesFocusedButton_data();
    void keyPressesFocusedButton();
    void heldReturnPressesOnce();
    void returnElsewhereStartsNothing_data();
    void returnElsewhereStartsNothing();
};

void tst_Keyboard::initTestCase() {
    setUpTestApplication();
}

void tst_Keyboard::keyPressesFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The start of the one driver call that the button makes.
    QTest::addColumn<QString>("call");

    const struct {
        const char *button;
        const char *call;
    } buttons[] = {
        {"but_search", "FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK"},
        {"but_open", "FT_Open(device=0) -> 0 FT_OK"},
        {"BUT_BitMode", "FT_SetBitMode(handle=null, mask=0xff, mode=1)"},
        {"BUT_discon", "FT_Close(handle=null)"},
        {"BUT_Setbit", "FT_Write(handle=null, data=[01], length=1)"},
        {"BUTT_ALL1", "FT_Write(handle=null, data=[ff], length=1)"},
        {"BUT_ALL0", "FT_Write(handle=null, data=[00], length=1)"},
    };
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto &button : buttons) {
        for (const auto &key : keys) {
            QTest::addRow("%s %s", button.button, key.name)
                << QString::fromLatin1(button.button) << int(key.key) << key.modifiers
                << QString::fromLatin1(button.call);
        }
    }
}

void tst_Keyboard::keyPressesFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, call);

    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    chooseLines(form);
    auto *target = form.findChild<QPushButton *>(button);
    QVERIFY(target);
    focus(form, target);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    const QStringList calls = panel.callLines();
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls.constFirst().startsWith(call), qPrintable(calls.constFirst()));
    QCOMPARE(QApplication::focusWidget(), target);
}

void tst_Keyboard::heldReturnPressesOnce() {
    // The keyboard repeats a held key; the button is pressed once, as with a held Space.
    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    focus(form, form.but_search);
    const auto send = [&](QEvent::Type type, bool repeated) {
        QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeated);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    send(QEvent::KeyPress, false);
    send(QEvent::KeyPress, true);
    send(QEvent::KeyPress, true);
    send(QEvent::KeyRelease, false);
    QCOMPARE(panel.callLines(),
             QStringList{u"FT_ListDevices(arg2=null, flags=0x80000000) -> 0 FT_OK, count=1"_s});
}

void tst_Keyboard::returnElsewhereStartsNothing_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (const char *control : {"ED_count", "ED_state", "CB_Baud", "RG_D7", "RG2_D0"}) {
        QTest::addRow("%s Return", control)
            << QString::fromLatin1(control) << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::addRow("%s keypad Enter", control)
            << QString::fromLatin1(control) << int(Qt::Key_Enter)
            << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
}

void tst_Keyboard::returnElsewhereStartsNothing() {
    // The edits and the baud rate box keep what was typed; a radio item keeps its choice.
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    PanelFixture panel;
    TFRM_Main &form = *panel.form;
    click(form.but_open);
    panel.driver.clearCalls();
    QWidget *target = form.findChild<QWidget *>(control);
    QVERIFY(target);
    // The edit the user types into: a text field, or the edit part of the baud rate box.
    auto *edit = qobject_cast<QLineEdit *>(target);
    if (auto *group = qobject_cast<TRadioGroup *>(target))
        target = group->itemButton(0);
    else if (auto *box = qobject_cast<QComboBox *>(target))
        edit = box->lineEdit();
    focus(form, target);
    if (edit) {
        edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), u"9600"_s);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    QVERIFY(panel.driver.calls().empty());
    if (edit)
        QCOMPARE(edit->text(), u"9600"_s);
    QCOMPARE(form.ED_state->text(), control == u"ED_state" ? u"9600"_s : u"geöffnet"_s);
    QCOMPARE(form.PAN_Baud->caption(), QString());
    QCOMPARE(form.RG_D7->itemIndex(), -1);
    QCOMPARE(form.RG2_D0->itemIndex(), -1);
    QCOMPARE(form.BUT_BitMode->text(), u"Konfiguration programmieren"_s);
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
