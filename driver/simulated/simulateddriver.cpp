// SPDX-License-Identifier: MIT
#include "simulateddriver.h"

#include "driver/listedtext.h"

namespace {

// The rates an FT232R can be programmed to.
constexpr std::uint32_t MinimumBaudRate = 183;
constexpr std::uint32_t MaximumBaudRate = 3000000;

} // namespace

// Only asynchronous bit-bang drives lines; in any other mode all eight read high, whatever latch
// and mask hold.
std::uint8_t VirtualModule::lineLevels() const {
    if (bitMode != FT_BITMODE_ASYNC_BITBANG)
        return 0xFF;
    // Input bits are forced to 1 by ~directionMask, and output bits come from the latch: with mask
    // 0x0F and latch 0x05, 0x05 | 0xF0 gives 0xF5. The cast drops the high bits that ~ adds by
    // promoting to int.
    return std::uint8_t((outputLatch & directionMask) | ~directionMask);
}

SimulatedDriver::SimulatedDriver(int moduleCount)
    : m_modules(std::size_t(moduleCount > 0 ? moduleCount : 0)) {
    // Keeps m_identities parallel to m_modules, so that one index serves both. The number is
    // padded to five digits: index 0 becomes "SIM00001", index 9 "SIM00010".
    for (std::size_t index = 0; index < m_modules.size(); ++index)
        m_identities.push_back({QStringLiteral("SIM%1").arg(index + 1, 5, 10, QLatin1Char('0')),
                                QStringLiteral("ORVANT virtual module"), QString()});
}

// The index counts all modules, pulled out or not, unlike a device number; at() throws
// std::out_of_range for one that does not exist.
void SimulatedDriver::setIdentity(int index, VirtualModuleIdentity identity) {
    m_identities.at(std::size_t(index)) = std::move(identity);
}

std::optional<std::size_t> SimulatedDriver::attachedIndex(int deviceNumber) const {
    // Device numbers count the attached modules only, as the vendor driver's list does; a
    // negative one names none (and is not counted down past the lowest int).
    int remaining = deviceNumber;
    // With module 1 of three pulled out, device number 1 gives index 2: module 0 takes remaining
    // from 1 to 0, module 1 is skipped without counting, and module 2 matches.
    for (std::size_t index = 0; remaining >= 0 && index < m_modules.size(); ++index) {
        if (m_modules[index].attached && remaining-- == 0)
            return index;
    }
    return std::nullopt;
}

FT_STATUS SimulatedDriver::FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    DriverCall call = DriverCall::of(DriverFunction::ListDevices, nullptr, flags);
    call.arg2 = arg2;
    const std::optional<ListedText::Kind> listed = ListedText::kindOf(flags);
    // When listing by index, arg1 carries the device number, so it is recorded as an input; for a
    // plain count it is the caller's out-pointer and is left out of the record.
    if (listed)
        call.arg1 = arg1;
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
    } else if (listed) {
        const std::optional<int> number = ListedText::deviceNumberOf(arg1);
        const std::optional<std::size_t> index = number ? attachedIndex(*number) : std::nullopt;
        if (!arg2) {
            call.status = FT_INVALID_PARAMETER;
        } else if (!index) {
            call.status = FT_DEVICE_NOT_FOUND;
        } else {
            const VirtualModuleIdentity &identity = m_identities[*index];
            call.text = *listed == ListedText::Kind::SerialNumber ? identity.serialNumber
                                                                  : identity.description;
            ListedText::write(arg2, call.text);
            // Read back from the caller's buffer, so that the record shows what the caller
            // received, not the identity's own text.
            call.text = QString::fromUtf8(static_cast<const char *>(arg2));
        }
    } else if (flags != FT_LIST_NUMBER_ONLY || !arg1) {
        call.status = FT_INVALID_PARAMETER;
    } else {
        std::uint32_t attached = 0;
        for (const VirtualModule &module : m_modules)
            attached += module.attached ? 1 : 0;
        *static_cast<std::uint32_t *>(arg1) = attached;
        call.count = attached;
        call.countWritten = true;
    }
    return finish(call);
}

FT_STATUS SimulatedDriver::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    DriverCall call = DriverCall::of(DriverFunction::Open, nullptr, std::uint32_t(deviceNumber));
    // The fault comes before the argument checks, here as in the other calls: a fault set for one
    // call is used up even by a call whose arguments are bad.
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
        return finish(call);
    }
    if (!handle) {
        call.status = FT_INVALID_PARAMETER;
        return finish(call);
    }
    if (const std::optional<std::size_t> index = attachedIndex(deviceNumber)) {
        VirtualModule &module = m_modules[*index];
        // A module has one open handle at a time; a second open fails until the first handle is
        // closed or the module is replugged.
        if (module.open) {
            call.status = FT_DEVICE_NOT_OPENED;
            return finish(call);
        }
        module.open = true;
        // Values count up from 1, so a handle is not null, and a closed handle's value is not
        // given to a later open, where it would reach the wrong module.
        FT_HANDLE opened = reinterpret_cast<FT_HANDLE>(m_nextHandle++);
        m_openHandles.add(opened, *index);
        *handle = opened;
        call.handle = opened;
        return finish(call);
    }
    call.status = FT_DEVICE_NOT_FOUND;
    return finish(call);
}

FT_STATUS SimulatedDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    DriverCall call = DriverCall::of(DriverFunction::SetBaudRate, handle, baudRate);
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
    } else if (VirtualModule *module = moduleFor(handle, call.status)) {
        // Both limits are themselves accepted: 183 passes, 182 is refused and leaves the module's
        // earlier rate in place.
        if (baudRate < MinimumBaudRate || baudRate > MaximumBaudRate)
            call.status = FT_INVALID_BAUD_RATE;
        else
            module->baudRate = baudRate;
    }
    return finish(call);
}

FT_STATUS SimulatedDriver::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    DriverCall call = DriverCall::of(DriverFunction::SetBitMode, handle, mask, mode);
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
    } else if (VirtualModule *module = moduleFor(handle, call.status)) {
        if (mode != FT_BITMODE_RESET && mode != FT_BITMODE_ASYNC_BITBANG) {
            call.status = FT_INVALID_PARAMETER;
        } else {
            module->bitMode = mode;
            // A reset makes every line an input, whatever mask was passed. The latch is kept, so
            // going back to bit-bang drives the last byte written there until another arrives.
            module->directionMask = mode == FT_BITMODE_RESET ? 0 : mask;
        }
    }
    return finish(call);
}

FT_STATUS SimulatedDriver::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                                    std::uint32_t *bytesWritten) {
    DriverCall call = DriverCall::of(DriverFunction::Write, handle, bytesToWrite);
    // Copied before the outcome is known, so a write that fails is still recorded with its data.
    if (buffer)
        call.data = QByteArray(static_cast<const char *>(buffer), qsizetype(bytesToWrite));
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
    } else if (VirtualModule *module = moduleFor(handle, call.status)) {
        if (!buffer || !bytesWritten) {
            call.status = FT_INVALID_PARAMETER;
        } else {
            module->bytesReceived += bytesToWrite;
            // The bytes would pass over the lines in turn, so only the last one stays: writing
            // 0x01, 0x03 leaves 0x03. An empty write has no last byte and keeps the latch. Outside
            // bit-bang mode, bytes are counted but do not touch it.
            if (module->bitMode == FT_BITMODE_ASYNC_BITBANG && bytesToWrite > 0)
                module->outputLatch = std::uint8_t(call.data.back());
            *bytesWritten = bytesToWrite;
            call.count = bytesToWrite;
            call.countWritten = true;
        }
    }
    return finish(call);
}

FT_STATUS SimulatedDriver::FT_Close(FT_HANDLE handle) {
    DriverCall call = DriverCall::of(DriverFunction::Close, handle);
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
        return finish(call);
    }
    // Looked up directly and not through moduleFor(), which would refuse a pulled module with
    // FT_IO_ERROR. Taking the handle out of the list makes a second close fail with
    // FT_INVALID_HANDLE.
    const std::optional<std::size_t> index = m_openHandles.take(handle);
    if (!index) {
        call.status = FT_INVALID_HANDLE;
        return finish(call);
    }
    // A handle whose module was pulled out is released all the same.
    m_modules[*index].open = false;
    return finish(call);
}

FT_STATUS SimulatedDriver::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    DriverCall call = DriverCall::of(DriverFunction::GetBitMode, handle);
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
    } else if (VirtualModule *module = moduleFor(handle, call.status)) {
        if (!pins) {
            call.status = FT_INVALID_PARAMETER;
        } else {
            *pins = module->lineLevels();
            call.count = *pins;
            call.countWritten = true;
        }
    }
    return finish(call);
}

// Needs no handle and opens nothing; *info is written only on success, and the module counts as
// taken while a handle from FT_Open() holds it.
FT_STATUS SimulatedDriver::moduleInfo(int deviceNumber, ModuleInfo *info) {
    DriverCall call =
        DriverCall::of(DriverFunction::ModuleInfo, nullptr, std::uint32_t(deviceNumber));
    if (const auto fault = takeFault(call.function)) {
        call.status = *fault;
    } else if (!info) {
        call.status = FT_INVALID_PARAMETER;
    } else if (const std::optional<std::size_t> index = attachedIndex(deviceNumber)) {
        // Only this driver can hold a virtual module.
        *info = ModuleInfo{m_identities[*index].usbPath,
                           m_modules[*index].open ? ModuleAvailability::Taken
                                                  : ModuleAvailability::Free,
                           {}};
        call.text = formatModuleInfo(*info);
    } else {
        call.status = FT_DEVICE_NOT_FOUND;
    }
    return finish(call);
}

void SimulatedDriver::injectFault(DriverFunction function, FT_STATUS status,
                                  Persistence persistence, DriverProblem reason) {
    // There is one fault for each function: a new one replaces the one still waiting.
    m_faults[function] = Fault{status, persistence, std::move(reason)};
}

// The handle stays in m_openHandles, so calls with it fail with FT_IO_ERROR while FT_Close() still
// accepts it. The device numbers of the attached modules after this one drop by one.
void SimulatedDriver::unplug(int index) {
    VirtualModule &module = m_modules.at(std::size_t(index));
    module.attached = false;
    module.open = false;
    notify();
}

void SimulatedDriver::replug(int index) {
    VirtualModule &module = m_modules.at(std::size_t(index));
    if (module.attached)
        return;
    // Handles of the old connection stay dead: they still point at a pulled module until
    // they are closed, and a new open gets a new handle.
    module = VirtualModule{};
    // Without this, an old handle would reach the fresh module, since handles are resolved by
    // index. From here on it gets FT_INVALID_HANDLE, from FT_Close() too.
    m_openHandles.removeIf([index](std::size_t module) { return module == std::size_t(index); });
    notify();
}

std::optional<FT_STATUS> SimulatedDriver::takeFault(DriverFunction function) {
    // Cleared at the start of every call, so that a reason from an earlier failure is not taken
    // for this call's.
    m_lastProblem = {};
    const auto found = m_faults.find(function);
    if (found == m_faults.end())
        return std::nullopt;
    // A copy, because erase() destroys the entry while its reason and status are still needed.
    const Fault fault = found->second;
    if (fault.persistence == Persistence::Once)
        m_faults.erase(found);
    if (!fault.reason.isNone())
        m_lastProblem = fault.reason;
    return fault.status;
}

// Sets status only when it returns null, so a caller's status is untouched on success. The pointer
// stays good because m_modules is not resized after construction.
VirtualModule *SimulatedDriver::moduleFor(FT_HANDLE handle, FT_STATUS &status) {
    const std::size_t *index = m_openHandles.find(handle);
    if (!index) {
        status = FT_INVALID_HANDLE;
        return nullptr;
    }
    VirtualModule &module = m_modules[*index];
    if (!module.attached) {
        status = FT_IO_ERROR;
        return nullptr;
    }
    return &module;
}

// Every driver call ends here, failed ones included. The call is recorded before the observer
// runs, so the observer already finds it in calls().
FT_STATUS SimulatedDriver::finish(DriverCall call) {
    m_calls.push_back(call);
    notify();
    return call.status;
}

void SimulatedDriver::notify() {
    // Calling an empty std::function would throw, and there is no observer until one is set.
    if (m_observer)
        m_observer();
}
