// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QGridLayout;
class QScrollArea;
class ModuleSource;
class SimulatedDriver;
class VirtualModulePanel;

// The window "Virtuelles Modul": for a user without hardware, what each virtual module of
// the simulated driver holds, brought up to date after every driver call and every unplug
// or replug. It reads the driver's own modules and changes nothing. With --view, the window
// "Modul" shows the same of a real module (ReadModule).
//
// It is a tool window of its own that never keeps the program running: closing the window it
// is shown beside closes it too, and the program ends with that window alone.
class VirtualModuleView final : public QWidget {
    Q_OBJECT

public:
    explicit VirtualModuleView(SimulatedDriver &driver, QWidget *parent = nullptr);
    // The modules of source, under that title.
    VirtualModuleView(ModuleSource &source, const QString &title, QWidget *parent = nullptr);
    ~VirtualModuleView() override;

    // Shows the view in the font of window and closes it with window. It fits the screen that
    // window is on: the modules take as many columns as its available area has room for (four
    // modules a column where it can), and what does not fit scrolls. Where the window system
    // lets a program place its windows (X11, Windows), the view stands to the right of window,
    // or where ViewPlacement finds room; on Wayland the compositor places it, and the caller
    // shows window after the view, so that window comes in front of it.
    void showBeside(QWidget &window);

    // The panel of module index, or null.
    VirtualModulePanel *modulePanel(int index) const { return m_panels.value(index); }
    // The columns the modules stand in.
    int columns() const { return m_columns; }
    // The area that scrolls the modules.
    QScrollArea *scrollArea() const { return m_scrollArea; }

    // Every module at the size it wants, unscrolled.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // The modules in that many columns, counted down each column.
    void arrange(int columns);
    QSize modulesSize() const;
    // Size and place for the screen that window is on.
    void fitTo(QWidget &window);

    // source, or the one the view owns when it is null.
    VirtualModuleView(ModuleSource *source, std::unique_ptr<ModuleSource> owned,
                      const QString &title, QWidget *parent);

    // The source the view made itself, if any.
    std::unique_ptr<ModuleSource> m_owned;
    ModuleSource &m_driver;
    QScrollArea *const m_scrollArea;
    QWidget *const m_modules;
    QGridLayout *m_grid = nullptr;
    int m_columns = 1;
    QList<VirtualModulePanel *> m_panels;
    QPointer<QWidget> m_companion;
};
