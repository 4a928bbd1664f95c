// SPDX-License-Identifier: MIT
#include "testsupport.h"

#include "app/application.h"
#include "driver/drivercall.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdint>

using namespace Qt::StringLiterals;

// Puts a window on a simulated driver and works it with mouse events sent to its widgets, so that
// a test goes the way a user's clicks go. PanelFixture ties the two together and lists the driver
// calls that resulted, while callModule() calls a driver directly. The click helpers check with
// QVERIFY, which on failure leaves only the helper, so the calling test function goes on.
// tryChooseFromList() returns its trouble as text instead, and chooseFromList() makes a test
// failure of it.
void setUpTestApplication() {
    setUpApplication();
}

// driver is declared before form, so it exists when the window is built on it and is destroyed
// after the window.
PanelFixture::PanelFixture(int modules)
    : driver(modules)
    , form(std::make_unique<TFRM_Main>(driver)) {
    showWindow(*form);
}

PanelFixture::~PanelFixture() = default;

QStringList PanelFixture::callLines() const {
    QStringList lines;
    for (const DriverCall &call : driver.calls())
        lines.append(formatDriverCall(call));
    return lines;
}

FT_STATUS callModule(Driver &driver, FT_HANDLE handle, ModuleCall call, std::uint32_t *written) {
    switch (call) {
    case ModuleCall::BaudRate:
        return driver.FT_SetBaudRate(handle, 9600);
    case ModuleCall::BitMode:
        return driver.FT_SetBitMode(handle, 0xFF, FT_BITMODE_ASYNC_BITBANG);
    case ModuleCall::Write: {
        std::uint8_t byte = 0x0F;
        std::uint32_t count = 0;
        // FT_Write gets a place for its count even when the caller gave none; that count is then
        // dropped.
        return driver.FT_Write(handle, &byte, 1, written ? written : &count);
    }
    case ModuleCall::ReadPins: {
        std::uint8_t pins = 0;
        return driver.FT_GetBitMode(handle, &pins);
    }
    }
    // Reached only with a value outside the enumeration, as each case above returns.
    return FT_OTHER_ERROR;
}

FT_HANDLE bogusHandle() {
    return reinterpret_cast<FT_HANDLE>(std::uintptr_t(0x5a5a5a50));
}

void showWindow(QWidget &window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void click(QAbstractButton *button) {
    QVERIFY(button);
    QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void chooseItem(TRadioGroup *group, int index) {
    QVERIFY(group);
    QRadioButton *item = group->itemButton(index);
    QVERIFY(item);
    // The item buttons are narrow; click on the round indicator at their left.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}

void chooseFromList(QComboBox *box, const QString &text) {
    QVERIFY(box);
    const int row = box->findText(text, Qt::MatchExactly);
    QVERIFY2(row >= 0, qPrintable(text));
    QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
    const QString trouble = tryChooseFromList(box, row);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

QString tryChooseFromList(QComboBox *box, int row) {
    // Open the list with the arrow at the right end, as the user does.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    // Tested after the click, so a disabled box still receives the click before this returns
    // without trouble.
    if (!box->isEnabled())
        return {};
    QAbstractItemView *view = box->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 5000))
        return u"the list of %1 did not open"_s.arg(box->objectName());
    const QModelIndex index = box->model()->index(row, box->modelColumn());
    // A long list may show only some of its rows. The entry must be in view, because the click
    // below goes to its place in the viewport.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // A row the model does not have gives an invalid index, and so an empty rectangle.
    if (!rect.isValid())
        return u"row %1 of %2 is not in its list"_s.arg(row).arg(box->objectName());
    // Move onto the entry first, as a hand does: the list ignores a release that comes
    // straight after the press that opened it.
    QWidget *viewport = view->viewport();
    QTest::mouseMove(viewport, QPoint(viewport->width() / 2, 1));
    QTest::mouseMove(viewport, viewport->rect().bottomLeft());
    QTest::mouseMove(viewport, rect.center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    if (!QTest::qWaitFor([view] { return !view->isVisible(); }, 5000))
        return u"the list of %1 did not close"_s.arg(box->objectName());
    return {};
}

MessageBoxSeen closeMessageBoxAfter(const std::function<void()> &action) {
    MessageBoxSeen seen;
    bool ranWhileModal = false;
    // The box runs its own event loop; look at it and close it from inside that loop.
    QTimer::singleShot(0, qApp, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no modal window, or one that is not a message box, nothing is touched and
        // seen.shown stays false.
        if (!box)
            return;
        ranWhileModal = true;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton *button : box->buttons())
            seen.buttons.append(button->text());
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    });
    action();
    // When action() ran no event loop, the timer is still waiting, and its lambda refers to locals
    // of this function. It gets its turn here, while they still exist.
    if (!ranWhileModal)
        QCoreApplication::processEvents();
    return seen;
}
