// SPDX-License-Identifier: MIT
#include "d2xxdriver.h"

#include "librarysearch.h"

#include <QDir>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A name without a folder, which the system's library search looks up in its own folders.
bool isBareName(const QString &library) {
    return !library.contains(u'/') && !library.contains(QDir::separator());
}

// The line for a library that could not be loaded: looked up by name, it says in which
// folders.
DriverProblem notLoadedProblem(const QLibrary &library) {
    QString from;
    QStringList values{library.fileName(), library.errorString()};
    if (isBareName(library.fileName())) {
        QStringList folders = librarySearchFolders();
        values += folders;
        const QString last = folders.takeLast();
        from = folders.isEmpty() ? u" from %1"_s.arg(last)
                                 : u" from %1 or %2"_s.arg(folders.join(u", "_s), last);
    }
    return {DriverProblemKind::LibraryMissing,
            u"the D2XX library '%1' could not be loaded%2 (%3)"_s.arg(library.fileName(), from,
                                                                      library.errorString()),
            values};
}

// Looks name up in library; adds it to missing when it is not there.
template <typename Function>
Function resolve(QLibrary &library, const char *name, QStringList &missing) {
    const auto function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        missing.append(QString::fromLatin1(name));
    return function;
}

} // namespace

D2xxDriver::D2xxDriver(const QString &library)
    : m_library(library.isEmpty() ? defaultLibraryName() : library) {
    m_loaded = load();
}

D2xxDriver::~D2xxDriver() {
    m_releaseAtExit.releaseNow();
}

void D2xxDriver::closeAll() {
    // The window never closes what it opened last when the program ends; the library would
    // keep the module and the memory behind its handle.
    if (m_loaded) {
        for (const auto &[handle, nothing] : m_handles)
            m_close(handle);
    }
    m_handles.clear();
}

bool D2xxDriver::load() {
    if (!isBareName(m_library.fileName()) && QDir::isRelativePath(m_library.fileName())) {
        // A relative path would be taken from whatever folder the panel was started in.
        m_loadProblem = {
            DriverProblemKind::LibraryMissing,
            u"the D2XX library '%1' is not an absolute path"_s.arg(m_library.fileName()),
            {m_library.fileName()}};
        return false;
    }
    // However the backend was made, the library is looked up by name only where it belongs.
    restrictLibrarySearch();
    if (!m_library.load()) {
        m_loadProblem = notLoadedProblem(m_library);
        return false;
    }
    QStringList missing;
    m_listDevices = resolve<d2xx::ListDevicesFunction>(m_library, "FT_ListDevices", missing);
    m_open = resolve<d2xx::OpenFunction>(m_library, "FT_Open", missing);
    m_setBaudRate = resolve<d2xx::SetBaudRateFunction>(m_library, "FT_SetBaudRate", missing);
    m_setBitMode = resolve<d2xx::SetBitModeFunction>(m_library, "FT_SetBitMode", missing);
    m_write = resolve<d2xx::WriteFunction>(m_library, "FT_Write", missing);
    m_close = resolve<d2xx::CloseFunction>(m_library, "FT_Close", missing);
    m_getBitMode = reinterpret_cast<d2xx::GetBitModeFunction>(m_library.resolve("FT_GetBitMode"));
    m_createDeviceInfoList = reinterpret_cast<d2xx::CreateDeviceInfoListFunction>(
        m_library.resolve("FT_CreateDeviceInfoList"));
    m_getDeviceInfoDetail = reinterpret_cast<d2xx::GetDeviceInfoDetailFunction>(
        m_library.resolve("FT_GetDeviceInfoDetail"));
    if (!missing.isEmpty()) {
        m_loadProblem = {DriverProblemKind::LibraryIncomplete,
                         QStringLiteral("the D2XX library '%1' lacks %2")
                             .arg(m_library.fileName(), missing.join(QStringLiteral(", "))),
                         QStringList{m_library.fileName()} + missing};
        return false;
    }
    return true;
}

FT_STATUS D2xxDriver::checkHandle(FT_HANDLE handle) const {
    if (!m_loaded)
        return FT_OTHER_ERROR;
    return m_handles.contains(handle) ? FT_STATUS(FT_OK) : FT_STATUS(FT_INVALID_HANDLE);
}

FT_STATUS D2xxDriver::FT_ListDevices(void *arg1, void *arg2, std::uint32_t flags) {
    if (!m_loaded)
        return FT_OTHER_ERROR;
    // The library writes a listed text to arg2 without looking.
    if ((flags & FT_LIST_BY_INDEX) && !arg2)
        return FT_INVALID_PARAMETER;
    return m_listDevices(arg1, arg2, flags);
}

FT_STATUS D2xxDriver::FT_Open(int deviceNumber, FT_HANDLE *handle) {
    if (!m_loaded)
        return FT_OTHER_ERROR;
    if (!handle)
        return FT_INVALID_PARAMETER;
    // The library may write to its out-value even when it fails; the caller's handle only
    // changes on success.
    FT_HANDLE opened = nullptr;
    const FT_STATUS status = m_open(deviceNumber, &opened);
    if (status != FT_OK)
        return status;
    if (!opened)
        return FT_OTHER_ERROR;
    m_handles.add(opened);
    *handle = opened;
    return FT_OK;
}

FT_STATUS D2xxDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    if (const FT_STATUS refused = checkHandle(handle))
        return refused;
    return m_setBaudRate(handle, baudRate);
}

FT_STATUS D2xxDriver::FT_SetBitMode(FT_HANDLE handle, std::uint8_t mask, std::uint8_t mode) {
    if (const FT_STATUS refused = checkHandle(handle))
        return refused;
    return m_setBitMode(handle, mask, mode);
}

FT_STATUS D2xxDriver::FT_Write(FT_HANDLE handle, void *buffer, std::uint32_t bytesToWrite,
                               std::uint32_t *bytesWritten) {
    if (const FT_STATUS refused = checkHandle(handle))
        return refused;
    return m_write(handle, buffer, bytesToWrite, bytesWritten);
}

FT_STATUS D2xxDriver::FT_Close(FT_HANDLE handle) {
    if (const FT_STATUS refused = checkHandle(handle))
        return refused;
    // Once the library has seen FT_Close the handle is gone, even when it reports a failure:
    // a second close must not reach it.
    m_handles.remove(handle);
    return m_close(handle);
}

FT_STATUS D2xxDriver::FT_GetBitMode(FT_HANDLE handle, std::uint8_t *pins) {
    if (const FT_STATUS refused = checkHandle(handle))
        return refused;
    if (!m_getBitMode)
        return FT_NOT_SUPPORTED;
    if (!pins)
        return FT_INVALID_PARAMETER;
    return m_getBitMode(handle, pins);
}

FT_STATUS D2xxDriver::moduleInfo(int deviceNumber, ModuleInfo *info) {
    if (!m_loaded)
        return FT_OTHER_ERROR;
    if (!info)
        return FT_INVALID_PARAMETER;
    if (!m_createDeviceInfoList || !m_getDeviceInfoDetail) {
        // Without the library's device list: the count, and nothing else.
        std::uint32_t count = 0;
        if (const FT_STATUS status = m_listDevices(&count, nullptr, FT_LIST_NUMBER_ONLY))
            return status;
        if (deviceNumber < 0 || std::uint32_t(deviceNumber) >= count)
            return FT_DEVICE_NOT_FOUND;
        *info = ModuleInfo{};
        return FT_OK;
    }
    std::uint32_t count = 0;
    if (const FT_STATUS status = m_createDeviceInfoList(&count))
        return status;
    if (deviceNumber < 0 || std::uint32_t(deviceNumber) >= count)
        return FT_DEVICE_NOT_FOUND;
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::uint32_t location = 0;
    // Larger than the library writes, so that a longer text cannot run past them.
    char serialNumber[FT_LIST_TEXT_SIZE] = {};
    char description[FT_LIST_TEXT_SIZE] = {};
    FT_HANDLE handle = nullptr;
    if (const FT_STATUS status =
            m_getDeviceInfoDetail(std::uint32_t(deviceNumber), &flags, &type, &id, &location,
                                  serialNumber, description, &handle))
        return status;
    // The library gives no USB path that Linux would name; whether the module is open, it
    // knows, and by whom: this driver, when the handle is one of its own.
    ModuleInfo found;
    if (flags & d2xx::DeviceOpened) {
        found.availability = ModuleAvailability::Taken;
        if (!m_handles.contains(handle)) {
            serialNumber[sizeof serialNumber - 1] = '\0';
            found.reason = {DriverProblemKind::HeldElsewhere,
                            u"the FTDI module with the serial number '%1' is in use: another "
                            "program has opened it"_s.arg(QString::fromUtf8(serialNumber))};
        }
    } else {
        found.availability = ModuleAvailability::Free;
    }
    *info = found;
    return FT_OK;
}
