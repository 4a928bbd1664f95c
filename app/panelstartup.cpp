// SPDX-License-Identifier: MIT
#include "panelstartup.h"

#include "joinedwindow.h"

#include "main/tfrm_main.h"
#include "modulechoice.h"
#include "moduleview/readmodule.h"
#include "moduleview/virtualmoduleview.h"
#include "problemlines.h"

#include <QGuiApplication>

PanelStartup::PanelStartup(const PanelOptions &options)
    : m_selection(makeDriver(*options.driver, options.modules, options.trace, &m_error)) {
    if (!m_selection.backend)
        return;
    m_moduleChoice = std::make_unique<ModuleChoice>(m_selection.driver(), options.serial);
    m_problemLines = std::make_unique<ProblemLines>(*m_selection.observed);
    // A count of none on a backend for real modules says how to try the panel without one.
    const bool hardware = !m_selection.simulated;
    m_problemLines->setHintWhenNoModule(hardware);
    m_problemLines->setOpening([choice = m_moduleChoice.get()] { return choice->isOpening(); });
    // With --view, what the panel sets on a real module and what its lines read; the reads go
    // to the backend itself.
    Driver *windowDriver = m_moduleChoice.get();
    if (hardware && options.view) {
        m_readModule = std::make_unique<ReadModule>(*m_moduleChoice, *m_selection.backend);
        windowDriver = m_readModule.get();
    }
    m_window = std::make_unique<TFRM_Main>(*windowDriver);
    m_window->setDeviceNumber(options.device);
    m_window->setHintWhenNoModule(hardware);
    // Without hardware, a second window shows what the virtual modules hold.
    if (m_selection.simulated)
        m_moduleView = std::make_unique<VirtualModuleView>(*m_selection.simulated);
    else if (m_readModule)
        m_moduleView = std::make_unique<VirtualModuleView>(*m_readModule, QStringLiteral("Modul"));
}

PanelStartup::~PanelStartup() = default;

QWidget *PanelStartup::topLevelWindow() const {
    if (m_joined)
        return m_joined.get();
    return m_window.get();
}

void PanelStartup::show() {
    if (!m_window)
        return;
    if (m_moduleView && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (!m_joined)
            m_joined = std::make_unique<JoinedWindow>(*m_window, *m_moduleView);
        m_moduleView->showBeside(*m_window);
        m_joined->showActive();
        return;
    }
    // The window shown last is the one that a window manager puts in front and gives the
    // keyboard: the view comes first, so that it cannot cover the main window. Activating the
    // main window gives it the keyboard where nothing else would (X11 without a window
    // manager; offscreen).
    if (m_moduleView)
        m_moduleView->showBeside(*m_window);
    m_window->show();
    m_window->activateWindow();
}
