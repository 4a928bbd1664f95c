// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QScrollArea;

// The main window and the view of the virtual modules side by side in one window, for Wayland:
// there only the compositor places windows, and a compositor may put the view behind the main
// window or over its controls. Here nothing covers either, the main window's controls keep
// their places and their tab order, and the view scrolls where it is wider or taller than the
// screen leaves room for.
//
// Takes both widgets in as its children, with the main window's title and icon; closing the
// main window closes it, closing the view leaves the main window alone. Whoever made the two
// widgets destroys them before this window.
class JoinedWindow final : public QWidget {
public:
    JoinedWindow(QWidget &mainWindow, QWidget &view);

    // Shows the window with the keyboard on the main window's first control.
    void showActive();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_mainWindow;
    QWidget &m_view;
    QScrollArea *m_viewArea = nullptr;
};
