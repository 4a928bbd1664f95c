// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class SimulatedDriver;
class VirtualModulePanel;

// The window "Virtuelles Modul": for a user without hardware, what each virtual module of
// the simulated driver holds, brought up to date after every driver call and every unplug
// or replug. It reads the driver's own modules and changes nothing.
//
// It is a tool window of its own that never keeps the program running: closing the window it
// is shown beside closes it too, and the program ends with that window alone.
class VirtualModuleView final : public QWidget {
    Q_OBJECT

public:
    explicit VirtualModuleView(SimulatedDriver &driver, QWidget *parent = nullptr);
    ~VirtualModuleView() override;

    // Shows the view in the font of window and closes it with window. Where the window system
    // lets a program place its windows (X11, Windows), the view stands to the right of window;
    // on Wayland the compositor places it, and the caller shows window after the view, so that
    // window comes in front of it.
    void showBeside(QWidget &window);

    // The panel of module index, or null.
    VirtualModulePanel *modulePanel(int index) const { return m_panels.value(index); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    SimulatedDriver &m_driver;
    QList<VirtualModulePanel *> m_panels;
    QPointer<QWidget> m_companion;
};
