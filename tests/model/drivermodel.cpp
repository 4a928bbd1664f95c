// SPDX-License-Identifier: MIT
#include "drivermodel.h"

namespace {

// Both bounds are accepted: 183 and 3000000 pass, while 182 and 3000001 give FT_INVALID_BAUD_RATE.
constexpr std::uint32_t LowestRate = 183;
constexpr std::uint32_t HighestRate = 3000000;

std::uintptr_t key(FT_HANDLE handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace

DriverModel::DriverModel(int moduleCount)
    : m_modules(std::size_t(moduleCount)) {}

DriverCall DriverModel::listDevices() {
    DriverCall call = DriverCall::of(DriverFunction::ListDevices, nullptr, FT_LIST_NUMBER_ONLY);
    // An injected fault is taken before the modules are looked at, so it replaces the real answer
    // and countWritten is not set here.
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
        return call;
    }
    for (const Module &module : m_modules)
        call.count += module.attached ? 1 : 0;
    call.countWritten = true;
    return call;
}

DriverCall DriverModel::open() {
    DriverCall call = DriverCall::of(DriverFunction::Open, nullptr, 0);
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
        return call;
    }
    // Device 0 is the first module still attached.
    for (std::size_t index = 0; index < m_modules.size(); ++index) {
        Module &module = m_modules[index];
        if (!module.attached)
            continue;
        // An open first module refuses the call; the search does not move on to the next one. With
        // modules 0 and 1 attached and 0 open, the answer is FT_DEVICE_NOT_OPENED, but once 0 is
        // unplugged, module 1 is the one opened.
        if (module.open) {
            call.status = FT_DEVICE_NOT_OPENED;
            return call;
        }
        module.open = true;
        // Numbers start at 1 and are not reused, so a handle from an earlier open cannot match a
        // later one, and a refused open uses up no number.
        const std::uintptr_t handle = m_nextHandle++;
        m_handles[handle] = int(index);
        call.handle = reinterpret_cast<FT_HANDLE>(handle);
        return call;
    }
    call.status = FT_DEVICE_NOT_FOUND;
    return call;
}

DriverCall DriverModel::setBaudRate(FT_HANDLE handle, std::uint32_t rate) {
    DriverCall call = DriverCall::of(DriverFunction::SetBaudRate, handle, rate);
    // The order decides which error wins: the injected fault, then the handle, then the rate. An
    // unknown handle with rate 100 gives FT_INVALID_HANDLE.
    if (const auto fault = takeFault(call.function))
        call.status = *fault;
    else if ((call.status = handleStatus(handle)) == FT_OK &&
             (rate < LowestRate || rate > HighestRate))
        call.status = FT_INVALID_BAUD_RATE;
    return call;
}

DriverCall DriverModel::setBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    DriverCall call = DriverCall::of(DriverFunction::SetBitMode, handle, mask, mode);
    if (const auto fault = takeFault(call.function))
        call.status = *fault;
    else
        call.status = handleStatus(handle);
    return call;
}

DriverCall DriverModel::write(FT_HANDLE handle, std::uint8_t byte) {
    DriverCall call = DriverCall::of(DriverFunction::Write, handle, 1);
    // The byte is recorded before any check, so a failed write still carries it.
    call.data = QByteArray(1, char(byte));
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
        return call;
    }
    call.status = handleStatus(handle);
    if (call.status == FT_OK) {
        call.count = 1;
        call.countWritten = true;
    }
    return call;
}

DriverCall DriverModel::close(FT_HANDLE handle) {
    DriverCall call = DriverCall::of(DriverFunction::Close, handle);
    // A faulted close returns before the tables change: the module stays open and its handle can
    // be closed again.
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
        return call;
    }
    const auto found = m_handles.find(key(handle));
    if (found == m_handles.end()) {
        call.status = FT_INVALID_HANDLE;
        return call;
    }
    // Closing the handle of a pulled module succeeds and frees it.
    m_modules[std::size_t(found->second)].open = false;
    // A second close of the same handle now finds no entry and gives FT_INVALID_HANDLE.
    m_handles.erase(found);
    return call;
}

void DriverModel::injectFault(DriverFunction function, FT_STATUS status, bool persistent) {
    // Each function holds one fault; a new one replaces the old.
    m_faults[function] = Fault{status, persistent};
}

void DriverModel::unplug(int module) {
    // The handle stays in m_handles, so calls through it answer FT_IO_ERROR until it is closed or
    // the module is replugged. An index out of range throws.
    Module &pulled = m_modules.at(std::size_t(module));
    pulled.attached = false;
    pulled.open = false;
}

void DriverModel::replug(int module) {
    Module &plugged = m_modules.at(std::size_t(module));
    // Replugging an attached module must leave its open state and handle alone.
    if (plugged.attached)
        return;
    plugged = Module{};
    // The old connection's handles die with it.
    std::erase_if(m_handles, [module](const auto &entry) { return entry.second == module; });
}

std::optional<FT_STATUS> DriverModel::takeFault(DriverFunction function) {
    const auto found = m_faults.find(function);
    if (found == m_faults.end())
        return std::nullopt;
    // Copied first, because erasing a one-shot fault invalidates found.
    const FT_STATUS status = found->second.status;
    if (!found->second.persistent)
        m_faults.erase(found);
    return status;
}

FT_STATUS DriverModel::handleStatus(FT_HANDLE handle) const {
    const auto found = m_handles.find(key(handle));
    if (found == m_handles.end())
        return FT_INVALID_HANDLE;
    return m_modules[std::size_t(found->second)].attached ? FT_OK : FT_IO_ERROR;
}
