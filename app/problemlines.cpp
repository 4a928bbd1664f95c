// SPDX-License-Identifier: MIT
#include "problemlines.h"

#include "driver/diagnosticline.h"
#include "main/tfrm_main.h"

ProblemLines::ProblemLines(Driver &inner, Sink sink)
    : m_inner(inner)
    , m_sink(sink ? std::move(sink) : Sink(writeDiagnosticLine))
    , m_standing(inner.lastProblem()) {
    tell(m_standing);
}

void ProblemLines::tell(const DriverProblem &problem, QStringView button) {
    if (!problem.isNone())
        m_sink(QStringLiteral("orvant-panel: ") + TFRM_Main::reasonLine(problem, button));
}

FT_STATUS ProblemLines::told(FT_STATUS status, QStringView button) {
    if (status != FT_OK) {
        const DriverProblem problem = m_inner.lastProblem();
        if (problem != m_standing)
            tell(problem, button);
    }
    return status;
}

const QString ProblemLines::NoModuleLine =
    QStringLiteral("orvant-panel: no module found; to try the panel without one, start it as "
                   "'orvant-panel --driver simulated'.");

FT_STATUS ProblemLines::FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    const FT_STATUS status = told(m_inner.FT_ListDevices(arg1, arg2, flags), u"suchen");
    if (status == FT_OK && flags == FT_LIST_NUMBER_ONLY && arg1 && m_hintWhenNoModule &&
        !m_noModuleTold && *static_cast<const std::uint32_t *>(arg1) == 0) {
        m_noModuleTold = true;
        m_sink(NoModuleLine);
    }
    return status;
}

FT_STATUS ProblemLines::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    const FT_STATUS status = told(m_inner.FT_Open(deviceNumber, handle));
    if (const QString note = m_inner.openNote(); status == FT_OK && !note.isEmpty())
        m_sink(QStringLiteral("orvant-panel: ") + note);
    return status;
}

FT_STATUS ProblemLines::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    return told(m_inner.FT_SetBaudRate(handle, baudRate));
}

FT_STATUS ProblemLines::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    return told(m_inner.FT_SetBitMode(handle, mask, mode));
}

FT_STATUS ProblemLines::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                                 std::uint32_t *bytesWritten) {
    return told(m_inner.FT_Write(handle, buffer, bytesToWrite, bytesWritten));
}

FT_STATUS ProblemLines::FT_Close(FT_HANDLE handle) {
    return told(m_inner.FT_Close(handle));
}

FT_STATUS ProblemLines::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    return told(m_inner.FT_GetBitMode(handle, pins));
}

FT_STATUS ProblemLines::moduleInfo(int deviceNumber, ModuleInfo *info) {
    return told(m_inner.moduleInfo(deviceNumber, info), u"suchen");
}
