// SPDX-License-Identifier: MIT
#pragma once

#include "driver/simulated/simulateddriver.h"
#include "main/tfrm_main.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QComboBox;
class TRadioGroup;

// Sets the application up as the program does; call from initTestCase().
void setUpTestApplication();

// A simulated driver and a shown window on it.
struct PanelFixture {
    explicit PanelFixture(int modules = 1);
    ~PanelFixture();

    SimulatedDriver driver;
    std::unique_ptr<TFRM_Main> form;

    // Driver calls since the fixture was made or since the last clearCalls(), as trace lines.
    QStringList callLines() const;
};

// One call on an open module, for tables of cases that make each of them.
enum class ModuleCall { BaudRate, BitMode, Write, ReadPins };
Q_DECLARE_METATYPE(ModuleCall)

// Makes the call on handle: 9600 baud, every line an output in asynchronous bit-bang, one
// byte (0x0F) written, its count left in *written when given, or the pins read.
FT_STATUS callModule(Driver &driver, FT_HANDLE handle, ModuleCall call,
                     std::uint32_t *written = nullptr);

// A handle that no driver gave out, for the calls that must refuse it (and the opens that
// must leave it as it was).
FT_HANDLE bogusHandle();

// Shows a window and waits until it is on screen, as the user sees it before clicking.
void showWindow(QWidget &window);

// A left click in the middle of a button, as the user makes it.
void click(QAbstractButton *button);
// Clicks item `index` of a radio group.
void chooseItem(TRadioGroup *group, int index);
// Opens the drop-down list of the combo box and clicks the entry with the given text.
void chooseFromList(QComboBox *box, const QString &text);
// As chooseFromList(), by the entry's row, for a caller that reports trouble itself: returns
// what went wrong, or an empty string. Nothing happens (and nothing is wrong) when the box is
// disabled.
QString tryChooseFromList(QComboBox *box, int row);

// What a modal message box showed before the test closed it with its own OK button.
struct MessageBoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QStringList buttons;
};

// Runs action (which is expected to bring up a modal message box), then closes the box by
// clicking its OK button.
MessageBoxSeen closeMessageBoxAfter(const std::function<void()> &action);
