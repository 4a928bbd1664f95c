// SPDX-License-Identifier: MIT
#include "sequencerunner.h"

#include "panelmodel.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Qt::Key qtKey(RateKey key) {
    switch (key) {
    case RateKey::Down:
        return Qt::Key_Down;
    case RateKey::Up:
        return Qt::Key_Up;
    case RateKey::PageDown:
        return Qt::Key_PageDown;
    case RateKey::PageUp:
        return Qt::Key_PageUp;
    }
    // The switch returns for all four keys, so only a value outside the enumeration gets here.
    return Qt::Key_Down;
}

// Key presses for each character, also those beyond ASCII, as a German keyboard gives them.
void typeCharacters(QWidget *edit, const QString &text) {
    for (const QChar character : text) {
        const QChar upper = character.toUpper();
        // Qt's key codes for ASCII characters equal the upper-case character: "e" becomes 0x45,
        // Qt::Key_E, while the event's text keeps the small letter. "ö" upper-cases to U+00D6,
        // past the ASCII range, so it goes out as Key_unknown and only its text tells the edit
        // what was typed.
        const Qt::Key code = upper.unicode() < 0x80 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, edit, code, QString(character), Qt::NoModifier);
    }
}

// Clicks into an edit, then replaces or extends its text by typing, optionally with Return.
void typeInto(QLineEdit *edit, const ModelStep &step) {
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    if (step.append) {
        // The click may have put the cursor in the middle of the text; End makes "00" after "96"
        // give "9600".
        QTest::keyClick(edit, Qt::Key_End);
    } else {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // With no text to type, an appending step leaves the content as it was and a replacing step
    // leaves the edit empty.
    if (!step.text.isEmpty())
        typeCharacters(edit, step.text);
    if (step.confirm)
        QTest::keyClick(edit, Qt::Key_Return);
}

// Returns an empty string when the box, or its absence, is as expected. Whether it came up is
// settled first, because title, text and buttons mean something only for a box that was shown.
QString checkMessageBox(const MessageBoxSeen &seen, bool expected) {
    if (seen.shown != expected)
        return expected ? u"no message box came up"_s : u"an unexpected message box came up"_s;
    if (!seen.shown)
        return {};
    if (seen.title != PanelModel::messageBoxTitle() || seen.text != PanelModel::messageBoxText() ||
        seen.buttons != QStringList{u"OK"_s})
        return QStringLiteral("message box showed title \"%1\", text \"%2\", buttons %3")
            .arg(seen.title, seen.text, seen.buttons.join(u", "_s));
    return {};
}

// Does the step to the real window or driver; returns what went wrong on the way.
QString perform(PanelFixture &panel, const ModelStep &step, bool expectBox) {
    TFRM_Main &f = *panel.form;
    switch (step.action) {
    case UserAction::Operate:
        switch (step.operation) {
        case PanelOperation::Rate:
            // By row, reporting trouble rather than failing the test at once.
            return tryChooseFromList(f.CB_Baud, step.index);
        // The two-argument perform called here is the helper that works one of the window's
        // operations, not a recursion. It runs inside closeMessageBoxAfter, so that a box coming
        // up is recorded and closed.
        case PanelOperation::Mode: {
            const QString trouble = checkMessageBox(
                closeMessageBoxAfter([&f] { perform(f, PanelOperation::Mode); }), expectBox);
            // A desktop hands activation back to the window when its message box goes; the
            // offscreen platform does not, and without it the window gets no focus changes.
            if (!f.isActiveWindow()) {
                f.activateWindow();
                if (!QTest::qWaitForWindowActive(&f))
                    return trouble + u"the window did not become active again"_s;
            }
            return trouble;
        }
        default:
            perform(f, step.operation);
            break;
        }
        break;
    case UserAction::StepRateWithKey: {
        QLineEdit *edit = f.CB_Baud->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTest::keyClick(f.CB_Baud, qtKey(step.key));
        break;
    }
    case UserAction::TypeRate:
        typeInto(f.CB_Baud->lineEdit(), step);
        break;
    case UserAction::ChooseDirection:
        chooseItem(f.directionGroup(step.index), step.item);
        break;
    case UserAction::ChooseDirectionRow:
        // The index is a bit pattern here, not a line number: 0x0F chooses "E" for D0 to D3 and
        // "A" for D4 to D7.
        chooseDirections(f, directionChoices(std::uint8_t(step.index)));
        break;
    case UserAction::ChooseOutput:
        chooseItem(f.outputGroup(step.index), 0);
        break;
    case UserAction::TypeCount:
        typeInto(f.ED_count, step);
        break;
    case UserAction::TypeState:
        typeInto(f.ED_state, step);
        break;
    case UserAction::InjectFault:
        // Faults and plugging bypass the window and act on the simulated driver directly.
        panel.driver.injectFault(step.function, step.status,
                                 step.persistent ? SimulatedDriver::Persistence::UntilCleared
                                                 : SimulatedDriver::Persistence::Once);
        break;
    case UserAction::ClearFaults:
        panel.driver.clearFaults();
        break;
    case UserAction::Unplug:
        panel.driver.unplug(step.index);
        break;
    case UserAction::Replug:
        panel.driver.replug(step.index);
        break;
    }
    // Empty means only that the step could be carried out; runSequence judges its effect on the
    // window and the driver.
    return {};
}

template <typename Calls> QString callList(const Calls &calls) {
    QStringList lines;
    for (const DriverCall &call : calls)
        lines.append(formatDriverCall(call));
    return lines.isEmpty() ? u"(none)"_s : lines.join(u"; "_s);
}

} // namespace

// The order counts: a rate step names its entry by row, so row 5 must be "9600" here and in the
// window's list alike.
QStringList rateEntries() {
    return {u"300"_s,   u"600"_s,   u"1200"_s,  u"2400"_s,  u"4800"_s,  u"9600"_s,
            u"14400"_s, u"19200"_s, u"38400"_s, u"57600"_s, u"115200"_s};
}

// Plays the steps on a fresh window and a fresh model and stops at the first step where they
// disagree, returning its index with everything found wrong; -1 stands for the state before the
// first step.
std::optional<SequenceFailure> runSequence(int moduleCount, const ModelSequence &steps,
                                           const std::function<void(SimulatedDriver &)> &prepare) {
    PanelFixture panel(moduleCount);
    if (prepare)
        prepare(panel.driver);
    // The model learns only the module count and the rates, not what prepare did to the driver. If
    // prepare changes the driver's answers, that shows up as a failure.
    PanelModel model(moduleCount, rateEntries());
    {
        const QStringList wrong = differences(model.view(), readWindow(*panel.form));
        if (!wrong.isEmpty())
            return SequenceFailure{-1, u"before any step: "_s + wrong.join(u"; "_s)};
    }
    // Each step's calls are compared, then cleared: the record keeps only the latest.
    panel.driver.clearCalls();
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const ModelStep &step = steps[index];
        // The model goes first, because perform must know whether this step should bring up a
        // message box.
        model.apply(step);
        QStringList problems;
        const QString trouble = perform(panel, step, model.expectsMessageBox());
        if (!trouble.isEmpty())
            problems.append(trouble);
        const auto &calls = panel.driver.calls();
        const std::vector<DriverCall> &expected = model.newCalls();
        // Given both ends of both ranges, std::equal also fails on different lengths, so a
        // missing, extra or reordered call is reported.
        if (!std::equal(expected.begin(), expected.end(), calls.begin(), calls.end()))
            problems.append(QStringLiteral("driver calls: expected %1, made %2")
                                .arg(callList(expected), callList(calls)));
        panel.driver.clearCalls();
        // The window is compared even after earlier trouble, so that one failure report holds all
        // of the step's problems.
        problems.append(differences(model.view(), readWindow(*panel.form)));
        if (!problems.isEmpty())
            return SequenceFailure{int(index), problems.join(u"; "_s)};
    }
    return std::nullopt;
}
