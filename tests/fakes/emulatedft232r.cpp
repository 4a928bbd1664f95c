// SPDX-License-Identifier: MIT
#include "emulatedft232r.h"

#include <umockdev.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <glib/gstdio.h>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Device descriptor, then the configuration with one vendor-specific interface and its two
// bulk endpoints of 64 bytes: 0x81 IN, 0x02 OUT. bcdDevice 0x0600 makes it an FT232R.
const std::uint8_t Descriptors[] = {
    // device
    0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0x03, 0x04, 0x01, 0x60, 0x00, 0x06, 0x01, 0x02,
    0x03, 0x01,
    // configuration
    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xa0, 0x2d,
    // interface 0
    0x09, 0x04, 0x00, 0x00, 0x02, 0xff, 0xff, 0xff, 0x02,
    // endpoints
    0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00, //
    0x07, 0x05, 0x02, 0x02, 0x40, 0x00, 0x00, //
};

// What the chip answers a bulk IN request with: its two modem status bytes, no data.
const std::uint8_t ModemStatus[] = {0x01, 0x60};

// The answer to USBDEVFS_GET_CAPABILITIES. libusb chooses how to split bulk transfers from these
// bits, so changing them can change how many URBs, and so how many logged transfers, one write
// becomes.
constexpr unsigned int Capabilities = USBDEVFS_CAP_BULK_CONTINUATION |
                                      USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                      USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

// USB sends the 16-bit fields of a setup packet low byte first: the bytes 0x81, 0x01 give 0x81 |
// 0x01 << 8 = 0x0181.
std::uint16_t le16(const std::uint8_t *bytes) {
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

// The memory an ioctl's pointer argument points to, copied from the client; owned.
template <typename T> UMockdevIoctlData *resolveArgument(UMockdevIoctlClient *client) {
    // The client's argument is held as data that starts with the pointer itself, so resolving at
    // offset 0 follows that pointer. Handlers that return something write it into this copy before
    // they complete the request.
    return umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(T),
                                       nullptr);
}

} // namespace

QString EmulatedFt232r::skipMessage() {
    const QString reason = unavailableReason();
    return reason.isEmpty() ? reason : u"The emulated module needs umockdev: "_s + reason;
}

QString EmulatedFt232r::unavailableReason() {
    // LD_PRELOAD may name several libraries, hence the search for a part of it. An empty return
    // means that the emulation can run; skipMessage() passes that on unchanged.
    if (!qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("libumockdev-preload")))
        return QStringLiteral("not running under umockdev-wrapper (libumockdev-preload is not "
                              "in LD_PRELOAD)");
    return {};
}

// Each step that fails leaves its reason in m_error and ends the construction there, so later
// members may be unset; the destructor checks m_handler and m_testbed before it releases them.
EmulatedFt232r::EmulatedFt232r() {
    m_testbed = umockdev_testbed_new();
    // Attribute values end in a newline, as the kernel writes them.
    gchar *path = umockdev_testbed_add_device(
        m_testbed, "usb", "1-1", nullptr,
        // attributes
        "idVendor", "0403\n", "idProduct", "6001\n", "bcdDevice", "0600\n",  //
        "busnum", "1\n", "devnum", "2\n", "speed", "12\n", "dev", "189:1\n", //
        "bConfigurationValue", "1\n", "bNumConfigurations", "1\n",           //
        "bNumInterfaces", " 1\n", "manufacturer", "FTDI\n",                  //
        "product", "FT232R USB UART\n", "serial", "ORV00001\n", nullptr,
        // properties
        "DEVNAME", DeviceNode, "DEVTYPE", "usb_device", "BUSNUM", "001", "DEVNUM", "002", //
        "PRODUCT", "403/6001/600", "DRIVER", "usb", "MAJOR", "189", "MINOR", "1", nullptr);
    if (!path) {
        m_error = QStringLiteral("umockdev_testbed_add_device failed");
        return;
    }
    // Kept before anything else uses it: addInterface() needs it as the parent of the interface,
    // and unplug() to name the device it removes.
    m_sysfsPath = QString::fromUtf8(path);
    // Set as binary with an explicit size because the descriptors contain zero bytes; as a text
    // attribute they would end at the third byte.
    umockdev_testbed_set_attribute_binary(m_testbed, path, "descriptors",
                                          const_cast<std::uint8_t *>(Descriptors),
                                          int(sizeof Descriptors));
    g_free(path);
    // add_device records the node's number but makes no file for it; the emulated node is a
    // plain file in the testbed's /dev that umockdev connects to the handler below.
    if (!createNodeFile()) {
        m_error =
            QStringLiteral("cannot create %1 in the testbed").arg(QString::fromLatin1(DeviceNode));
        return;
    }
    if (!addInterface()) {
        m_error = QStringLiteral("cannot add interface 0 to the testbed");
        return;
    }

    m_handler = umockdev_ioctl_base_new();
    // The signal carries a plain pointer to this object and arrives on umockdev's thread. The
    // object must therefore stay where it is until the destructor disconnects it, and what both
    // threads use is guarded by m_mutex.
    g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(&EmulatedFt232r::handleIoctl), this);
    GError *error = nullptr;
    if (!umockdev_testbed_attach_ioctl(m_testbed, DeviceNode, m_handler, &error)) {
        m_error = QStringLiteral("umockdev_testbed_attach_ioctl failed: %1")
                      .arg(QString::fromUtf8(error ? error->message : "?"));
        g_clear_error(&error);
    }
}

bool EmulatedFt232r::createNodeFile() {
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QString node = QString::fromUtf8(root) + QString::fromLatin1(DeviceNode);
    g_free(root);
    const QByteArray nodePath = node.toUtf8();
    gchar *directory = g_path_get_dirname(nodePath.constData());
    // The directory comes first, since the file cannot be created without it. The file stays
    // empty: what matters is that the node exists to be opened, as the ioctls are answered by the
    // handler.
    const bool made = g_mkdir_with_parents(directory, 0755) == 0 &&
                      g_file_set_contents(nodePath.constData(), "", 0, nullptr);
    g_free(directory);
    return made;
}

SerialPortUsers::Roots EmulatedFt232r::serialPortRoots() const {
    // One for the process: its only entry is this process's own, "<pid>" -> /proc/<pid>.
    static const QTemporaryDir proc;
    // Static, so that the link is made once for the process: the roots can be asked for
    // repeatedly, and a second QFile::link to a name that exists would fail.
    static const bool linked = [] {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        return proc.isValid() && QFile::link(QStringLiteral("/proc/") + pid, proc.filePath(pid));
    }();
    Q_UNUSED(linked)
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QString dev = QString::fromUtf8(root) + QStringLiteral("/dev");
    g_free(root);
    return {QStringLiteral("/sys"), proc.path(), dev};
}

// Takes the permission bits as chmod does, for instance 0444 for read-only, and sets them on the
// node's file under the testbed's root. False means that the mode could not be changed.
bool EmulatedFt232r::setNodeMode(unsigned int mode) {
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QByteArray node = QByteArray(root) + DeviceNode;
    g_free(root);
    return g_chmod(node.constData(), int(mode)) == 0;
}

// The lock covers only the end of the probe. It is released before the handler is detached,
// because a request being handled at that moment needs m_mutex to finish.
EmulatedFt232r::~EmulatedFt232r() {
    {
        // A probe still under way ends with the device.
        const std::lock_guard lock(m_mutex);
        // Destroying the source keeps endProbe() from running later with a pointer to a dead
        // object; the unref then gives back the reference kept since probeSerialDriver().
        if (m_probeTimer) {
            g_source_destroy(m_probeTimer);
            g_source_unref(m_probeTimer);
            m_probeTimer = nullptr;
        }
        // The client is still waiting in its connect request. Completing it with ENODEV lets that
        // call return, after which the reference taken for the probe can go.
        if (m_probing) {
            umockdev_ioctl_client_complete(m_probing, -1, ENODEV);
            g_object_unref(m_probing);
            m_probing = nullptr;
        }
    }
    if (m_handler) {
        // unplug() has already removed the device from the testbed, so only a device still plugged
        // in is detached. The signal is disconnected in both cases, as the handler could outlive
        // this object through another reference.
        if (!m_unplugged)
            umockdev_testbed_detach_ioctl(m_testbed, DeviceNode, nullptr);
        g_signal_handlers_disconnect_by_data(m_handler, this);
    }
    // A queued completion owns one reference to its URB. reapUrb() releases those it hands back;
    // the ones never reaped or never discarded are released here.
    for (const Completion &completion : std::as_const(m_pending))
        g_object_unref(completion.urb);
    for (const Completion &completion : std::as_const(m_unanswered))
        g_object_unref(completion.urb);
    if (m_handler)
        g_object_unref(m_handler);
    setClaimedBy(nullptr);
    if (m_testbed)
        g_object_unref(m_testbed);
}

QList<EmulatedFt232r::Transfer> EmulatedFt232r::transfers() const {
    // Returns a copy made under the lock, so the caller can go through it while umockdev's thread
    // goes on logging.
    const std::lock_guard lock(m_mutex);
    return m_log;
}

QList<EmulatedFt232r::Transfer> EmulatedFt232r::controlTransfers() const {
    QList<Transfer> result;
    // transfers() takes the lock and gives it back before the loop starts, so this method does not
    // lock by itself. The result keeps the order of the log.
    for (const Transfer &transfer : transfers())
        if (transfer.type == Transfer::Type::Control)
            result.append(transfer);
    return result;
}

QList<EmulatedFt232r::Transfer> EmulatedFt232r::bulkOutTransfers() const {
    QList<Transfer> result;
    for (const Transfer &transfer : transfers())
        if (transfer.type == Transfer::Type::BulkOut)
            result.append(transfer);
    return result;
}

// Empties the transfers only; the driver events and driver requests keep their whole history.
void EmulatedFt232r::clearLog() {
    const std::lock_guard lock(m_mutex);
    m_log.clear();
}

QString EmulatedFt232r::boundDriver() const {
    const std::lock_guard lock(m_mutex);
    return m_driver;
}

QStringList EmulatedFt232r::driverEvents() const {
    const std::lock_guard lock(m_mutex);
    return m_driverEvents;
}

QStringList EmulatedFt232r::driverRequests() const {
    const std::lock_guard lock(m_mutex);
    return m_driverRequests;
}

// Asks claimHeld() because m_claimedBy alone can be out of date: a client that has disconnected
// stays there until the next request drops it.
bool EmulatedFt232r::isClaimed() const {
    const std::lock_guard lock(m_mutex);
    return claimHeld();
}

// Holds one reference to the claiming client, and null gives the claim up. The new client is
// referenced before the old one is released, so setting the same client again cannot free it in
// between.
void EmulatedFt232r::setClaimedBy(UMockdevIoctlClient *client) {
    if (client)
        g_object_ref(client);
    if (m_claimedBy)
        g_object_unref(m_claimedBy);
    m_claimedBy = client;
}

bool EmulatedFt232r::claimHeld() const {
    return m_claimedBy && umockdev_ioctl_client_get_connected(m_claimedBy);
}

// Closing the node brings no request here, so a claim left behind is noticed only when the next
// request comes in. Without this step the client that is gone would make claim() refuse every
// later client with EBUSY.
void EmulatedFt232r::dropClaimOfClosedNode() {
    if (m_claimedBy && !claimHeld())
        setClaimedBy(nullptr);
}

void EmulatedFt232r::stallNextBulkOut() {
    const std::lock_guard lock(m_mutex);
    m_stallBulkOut = true;
}

// Works once: submitUrb() resets it to NoRequest at the first control transfer with this request
// number, whatever its direction. That transfer completes with -EPIPE, the kernel's status for a
// stalled endpoint. A second call before then replaces the first.
void EmulatedFt232r::stallNextRequest(std::uint8_t request) {
    const std::lock_guard lock(m_mutex);
    m_stallRequest = request;
}

// Unlike a stall, which is reported at once, an ignored request is accepted and then never
// completes by itself, so the client has to run into its own timeout and discard it. Also works
// once.
void EmulatedFt232r::ignoreNextRequest(std::uint8_t request) {
    const std::lock_guard lock(m_mutex);
    m_ignoreRequest = request;
}

void EmulatedFt232r::ignoreNextBulkOut() {
    const std::lock_guard lock(m_mutex);
    m_ignoreBulkOut = true;
}

// Stays in force from here on: as long as the serial driver is bound, both ways of detaching it
// are refused with EBUSY.
void EmulatedFt232r::keepSerialDriver() {
    const std::lock_guard lock(m_mutex);
    m_keepSerialDriver = true;
}

// The flag goes first, so that a request arriving during the removal already gets ENODEV. The lock
// is not held over the umockdev calls, since the handler needs it. The event precedes the removal
// because it describes a device that must still be in sysfs.
void EmulatedFt232r::unplug() {
    {
        const std::lock_guard lock(m_mutex);
        m_unplugged = true;
    }
    const QByteArray path = m_sysfsPath.toUtf8();
    umockdev_testbed_uevent(m_testbed, path.constData(), "remove");
    umockdev_testbed_remove_device(m_testbed, path.constData());
}

int EmulatedFt232r::handleIoctl(UMockdevIoctlBase * /*handler*/, UMockdevIoctlClient *client,
                                void *self) {
    return static_cast<EmulatedFt232r *>(self)->handle(client);
}

// The client that holds the claim may claim again. On success error is left as it was, so callers
// start with 0.
bool EmulatedFt232r::claim(UMockdevIoctlClient *client, int &error) {
    if (m_claimedBy && m_claimedBy != client) {
        error = EBUSY;
        return false;
    }
    setClaimedBy(client);
    return true;
}

void EmulatedFt232r::holdInKernel(std::chrono::milliseconds time) {
    const std::lock_guard lock(m_mutex);
    m_heldUntil = std::chrono::steady_clock::now() + time;
}

bool EmulatedFt232r::handle(UMockdevIoctlClient *client) {
    std::unique_lock lock(m_mutex);
    // The kernel's device lock: the request waits, and every one after it.
    while (std::chrono::steady_clock::now() < m_heldUntil) {
        // Copied because m_heldUntil may change once the lock is released. Sleeping without the
        // lock keeps the accessors, such as transfers(), from blocking too; the loop then checks
        // again in case the hold was extended.
        const auto until = m_heldUntil;
        lock.unlock();
        std::this_thread::sleep_until(until);
        lock.lock();
    }
    handleLocked(client);
    // handleLocked() has several ways out, so the sysfs link is brought up to date here, once for
    // all of them.
    linkDriver();
    return true;
}

void EmulatedFt232r::handleLocked(UMockdevIoctlClient *client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (m_unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    dropClaimOfClosedNode();
    // The URB requests complete the client themselves and return. The requests in the second
    // switch only set error and share the completion at the end, so none may be completed in both
    // places.
    switch (request) {
    case USBDEVFS_SUBMITURB:
        submitUrb(client);
        return;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reapUrb(client);
        return;
    case USBDEVFS_DISCARDURB:
        discardUrb(client);
        return;
    default:
        break;
    }

    int error = 0;
    UMockdevIoctlData *data = nullptr;
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES:
        data = resolveArgument<std::uint32_t>(client);
        *reinterpret_cast<std::uint32_t *>(data->data) = Capabilities;
        break;
    // A plain claim does not push a kernel driver aside: while the serial driver is bound it gets
    // EBUSY, and the client has to detach it or use the combined request below.
    case USBDEVFS_CLAIMINTERFACE:
        data = resolveArgument<unsigned int>(client);
        if (*reinterpret_cast<const unsigned int *>(data->data) != 0)
            error = EINVAL;
        else if (!m_driver.isEmpty())
            error = EBUSY;
        else
            claim(client, error);
        break;
    // Releasing leaves the interface without a driver. The serial driver comes back only through a
    // connect request.
    case USBDEVFS_RELEASEINTERFACE:
        if (m_claimedBy != client)
            error = EINVAL;
        else
            setClaimedBy(nullptr);
        break;
    case USBDEVFS_DISCONNECT_CLAIM: {
        data = resolveArgument<usbdevfs_disconnect_claim>(client);
        const auto *request = reinterpret_cast<const usbdevfs_disconnect_claim *>(data->data);
        // Noted before it is judged: m_driverRequests lists what was asked, refused or not, while
        // m_driverEvents lists what really changed.
        m_driverRequests.append(QStringLiteral("disconnect-claim %1").arg(request->interface));
        if (request->interface != 0) {
            error = EINVAL;
        } else if (m_keepSerialDriver && !m_driver.isEmpty()) {
            error = EBUSY;
        } else if (claim(client, error) && !m_driver.isEmpty()) {
            // claim() is evaluated first, so the claim is taken even when no driver is bound, and
            // a refused claim leaves the driver in place. Only a real detach becomes an event.
            m_driverEvents.append(QStringLiteral("detached ") + m_driver);
            m_driver.clear();
        }
        break;
    }
    case USBDEVFS_GETDRIVER: {
        data = resolveArgument<usbdevfs_getdriver>(client);
        auto *driver = reinterpret_cast<usbdevfs_getdriver *>(data->data);
        // A claimed interface belongs to usbfs, and an unbound one is answered with ENODATA.
        // libusb takes either to mean that no kernel driver is active.
        const QString bound = m_claimedBy ? QStringLiteral("usbfs") : m_driver;
        if (driver->interface != 0 || bound.isEmpty())
            error = ENODATA;
        else
            std::strncpy(driver->driver, bound.toLatin1().constData(), sizeof driver->driver - 1);
        break;
    }
    case USBDEVFS_IOCTL: {
        data = resolveArgument<usbdevfs_ioctl>(client);
        const auto *command = reinterpret_cast<const usbdevfs_ioctl *>(data->data);
        // USBDEVFS_IOCTL wraps a second request with its own code and interface number. The log
        // entry is made before either is checked, so a refused connect is listed too.
        if (command->ioctl_code == int(USBDEVFS_DISCONNECT))
            m_driverRequests.append(QStringLiteral("disconnect %1").arg(command->ifno));
        else if (command->ioctl_code == int(USBDEVFS_CONNECT))
            m_driverRequests.append(QStringLiteral("connect %1").arg(command->ifno));
        if (command->ifno != 0) {
            error = EINVAL;
        } else if (command->ioctl_code == int(USBDEVFS_DISCONNECT)) {
            if (m_driver.isEmpty()) {
                error = ENODATA;
            } else if (m_keepSerialDriver) {
                error = EBUSY;
            } else {
                m_driverEvents.append(QStringLiteral("detached ") + m_driver);
                m_driver.clear();
            }
        } else if (command->ioctl_code == int(USBDEVFS_CONNECT)) {
            // A connect cannot succeed while a client holds the interface. With the serial driver
            // already bound, none of the branches applies and the request succeeds without a new
            // event.
            if (m_claimedBy) {
                error = EBUSY;
            } else if (m_driver.isEmpty() && m_probe.count() > 0 && !m_probing) {
                // endProbe() answers this request later, so it must not reach the completion
                // below. That skips the release at the end as well, hence the one here.
                g_object_unref(data);
                probeSerialDriver(client);
                return;
            } else if (m_driver.isEmpty()) {
                bindSerialDriver();
            }
        } else {
            error = ENOTTY;
        }
        break;
    }
    // Accepted without any effect, and not logged, so that a library's usual setup calls go
    // through.
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESET:
        break;
    default:
        error = ENOTTY;
        break;
    }
    // An error becomes a return of -1 with that errno, anything else a 0. The data is released
    // only afterwards, since it holds the answer.
    umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
    if (data)
        g_object_unref(data);
    return;
}

void EmulatedFt232r::bindSerialDriver() {
    m_driver = QString::fromLatin1(SerialDriver);
    m_driverEvents.append(QStringLiteral("attached ") + m_driver);
}

void EmulatedFt232r::probeSerialDriver(UMockdevIoctlClient *client) {
    // Answered from the loop that handles the node's requests (umockdev's own thread), which
    // meanwhile answers other requests.
    m_probing = static_cast<UMockdevIoctlClient *>(g_object_ref(client));
    // The reference to the source is kept besides the context's own, so that the destructor can
    // still stop the timer. endProbe() gives it back when the timer fires first.
    m_probeTimer = g_timeout_source_new(guint(m_probe.count()));
    g_source_set_callback(m_probeTimer, &EmulatedFt232r::endProbe, this, nullptr);
    g_source_attach(m_probeTimer, g_main_context_get_thread_default());
}

// Runs from the timer and not through handle(), so it takes the lock and updates the link itself,
// before the client is answered. If someone claimed the interface during the probe, the driver is
// not bound, but the request still succeeds.
int EmulatedFt232r::endProbe(void *self) {
    auto *device = static_cast<EmulatedFt232r *>(self);
    const std::lock_guard lock(device->m_mutex);
    if (device->m_probing) {
        if (device->m_unplugged) {
            umockdev_ioctl_client_complete(device->m_probing, -1, ENODEV);
        } else {
            if (device->m_driver.isEmpty() && !device->m_claimedBy)
                device->bindSerialDriver();
            device->linkDriver();
            umockdev_ioctl_client_complete(device->m_probing, 0, 0);
        }
        g_object_unref(device->m_probing);
        device->m_probing = nullptr;
    }
    g_source_unref(device->m_probeTimer);
    device->m_probeTimer = nullptr;
    return G_SOURCE_REMOVE;
}

// With 0, a connect request binds the driver at once; with 200 ms, it is answered about 200 ms
// later, after the driver is bound.
void EmulatedFt232r::setSerialDriverProbe(std::chrono::milliseconds probe) {
    const std::lock_guard lock(m_mutex);
    m_probe = probe;
}

// Copies the URB and its buffer, decides the outcome, logs the transfer and queues a completion.
// The submit itself succeeds even for a stalled transfer; the client learns its status when it
// reaps the URB.
void EmulatedFt232r::submitUrb(UMockdevIoctlClient *client) {
    UMockdevIoctlData *urbData = resolveArgument<usbdevfs_urb>(client);
    if (!urbData) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    const auto *urb = reinterpret_cast<const usbdevfs_urb *>(urbData->data);
    QByteArray buffer;
    if (urb->buffer_length > 0) {
        // The URB holds a second pointer, to its buffer, which has to be followed separately from
        // the field's offset within the struct.
        UMockdevIoctlData *bufferData = umockdev_ioctl_data_resolve(
            urbData, offsetof(usbdevfs_urb, buffer), gsize(urb->buffer_length), nullptr);
        if (!bufferData) {
            g_object_unref(urbData);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        buffer = QByteArray(reinterpret_cast<const char *>(bufferData->data), urb->buffer_length);
        g_object_unref(bufferData);
    }

    Transfer transfer;
    transfer.endpoint = urb->endpoint;
    Completion completion;
    // The completion takes over the reference to the URB. Once it is queued, reapUrb() or the
    // destructor releases it; the branch for unknown types queues nothing and releases it itself.
    completion.urb = urbData;
    // A control buffer starts with the 8-byte setup packet: request type, request, then value,
    // index and length of two bytes each. The data follows from byte 8.
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL && buffer.size() >= 8) {
        const auto *setup = reinterpret_cast<const std::uint8_t *>(buffer.constData());
        transfer.type = Transfer::Type::Control;
        transfer.requestType = setup[0];
        transfer.request = setup[1];
        transfer.value = le16(setup + 2);
        transfer.index = le16(setup + 4);
        transfer.length = le16(setup + 6);
        // Limits the data to what the buffer really holds after the setup packet: a stated length
        // of 64 in a buffer of 10 bytes leaves 2.
        const int room = std::min<int>(transfer.length, int(buffer.size()) - 8);
        if (m_stallRequest == transfer.request) {
            m_stallRequest = NoRequest;
            completion.status = -EPIPE;
        } else if (transfer.requestType & 0x80) {
            // Vendor IN requests (modem status, EEPROM, latency timer) read as zeros.
            completion.answer = QByteArray(8 + room, '\0');
            // The answer has 8 bytes more than this, because reapUrb() copies it to the start of
            // the buffer, where the setup packet sits; the length reported to the client counts
            // the data alone.
            completion.actualLength = room;
        } else {
            transfer.data = buffer.mid(8, room);
            completion.actualLength = room;
        }
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && (urb->endpoint & 0x80)) {
        transfer.type = Transfer::Type::BulkIn;
        transfer.length = std::uint16_t(urb->buffer_length);
        // A read of 64 bytes gets the 2 status bytes, a read of 1 only the first of them.
        const int length = std::min<int>(int(sizeof ModemStatus), urb->buffer_length);
        completion.answer = QByteArray(reinterpret_cast<const char *>(ModemStatus), length);
        completion.actualLength = length;
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
        transfer.type = Transfer::Type::BulkOut;
        transfer.data = buffer;
        if (m_stallBulkOut) {
            m_stallBulkOut = false;
            completion.status = -EPIPE;
        } else {
            completion.actualLength = int(buffer.size());
        }
    } else {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    if (takeUnanswered(transfer)) {
        // Taken, and left in flight; only a discard brings it back.
        transfer.status = -ENOENT;
        m_log.append(transfer);
        m_unanswered.append(Completion{urbData, -ENOENT, 0, {}});
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    // The chip follows only transfers that were answered, stalled ones included; an ignored one
    // has left the method above.
    m_chip.follow(transfer, completion.status, completion.actualLength, completion.answer);
    transfer.status = completion.status;
    m_log.append(transfer);
    // The device answers at once; the answer reaches the URB when libusb reaps it, as it
    // does from the kernel.
    m_pending.append(completion);
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Using up the mark here makes it hold for one transfer only. Bulk IN transfers are never left
// unanswered.
bool EmulatedFt232r::takeUnanswered(const Transfer &transfer) {
    if (transfer.type == Transfer::Type::Control && m_ignoreRequest == transfer.request) {
        m_ignoreRequest = NoRequest;
        return true;
    }
    if (transfer.type == Transfer::Type::BulkOut && m_ignoreBulkOut) {
        m_ignoreBulkOut = false;
        return true;
    }
    return false;
}

void EmulatedFt232r::discardUrb(UMockdevIoctlClient *client) {
    // The argument is the URB's address in the client; the URBs answered at once are not in
    // flight any more, as a kernel would say of URBs that completed (EINVAL).
    const gulong address =
        *reinterpret_cast<const gulong *>(umockdev_ioctl_client_get_arg(client)->data);
    for (qsizetype index = 0; index < m_unanswered.size(); ++index) {
        // client_addr is where the URB lies in the client's memory, the only name the client has
        // for it. A discarded URB moves to the pending ones, as the client must still reap it,
        // then with status -ENOENT.
        if (m_unanswered[index].urb->client_addr == address) {
            m_pending.append(m_unanswered.takeAt(index));
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

void EmulatedFt232r::reapUrb(UMockdevIoctlClient *client) {
    // Answered at once for both reap requests, including the one that would block in a kernel.
    if (m_pending.isEmpty()) {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return;
    }
    // URBs come back in the order in which they were queued. The reference goes with the
    // completion and is released at the end of this method.
    const Completion completion = m_pending.takeFirst();
    auto *urb = reinterpret_cast<usbdevfs_urb *>(completion.urb->data);
    urb->status = completion.status;
    urb->actual_length = completion.actualLength;
    // Only IN transfers have an answer to copy. The buffer is resolved again because submitUrb()
    // released its own copy of it.
    if (!completion.answer.isEmpty()) {
        UMockdevIoctlData *bufferData =
            umockdev_ioctl_data_resolve(completion.urb, offsetof(usbdevfs_urb, buffer),
                                        gsize(completion.answer.size()), nullptr);
        if (bufferData) {
            std::memcpy(bufferData->data, completion.answer.constData(),
                        std::size_t(completion.answer.size()));
            g_object_unref(bufferData);
        }
    }
    UMockdevIoctlData *slot = resolveArgument<void *>(client);
    // The client gets back its own URB's address, by which it recognises the transfer, not the
    // address of the copy held here.
    umockdev_ioctl_data_set_ptr(slot, 0, completion.urb);
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(slot);
    g_object_unref(completion.urb);
}

bool EmulatedFt232r::addInterface() {
    const QByteArray parent = m_sysfsPath.toUtf8();
    gchar *path = umockdev_testbed_add_device(
        m_testbed, "usb", "1-1:1.0", parent.constData(),
        // attributes
        "bInterfaceNumber", "00\n", "bAlternateSetting", " 0\n", "bNumEndpoints", "02\n", //
        "bInterfaceClass", "ff\n", "bInterfaceSubClass", "ff\n", "bInterfaceProtocol", "ff\n",
        nullptr,
        // properties
        "DEVTYPE", "usb_interface", "INTERFACE", "255/255/255", "PRODUCT", "403/6001/600", nullptr);
    if (!path)
        return false;
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    m_interfaceDirectory = QString::fromUtf8(root) + QString::fromUtf8(path);
    // The drivers the link can name, so that it is never left dangling.
    for (const char *driver : {SerialDriver, "usbfs"}) {
        const QByteArray directory = QByteArray(root) + "/sys/bus/usb/drivers/" + driver;
        g_mkdir_with_parents(directory.constData(), 0755);
    }
    g_free(root);
    g_free(path);
    // Comes after the interface directory is known and the driver directories exist, as
    // linkDriver() needs both. The result below is true only if m_driver already names the serial
    // driver and its link could be made.
    linkDriver();
    return m_linkedDriver == QLatin1String(SerialDriver);
}

void EmulatedFt232r::unloadSerialDriver() {
    const std::lock_guard lock(m_mutex);
    m_serialDriverUnloaded = true;
}

void EmulatedFt232r::linkDriver() {
    // An unloaded driver binds to nothing: the attach just made is taken back before anyone
    // sees it.
    const QString attached = QStringLiteral("attached ") + QLatin1String(SerialDriver);
    // Goes by the last event and not by m_driver, so a driver bound from the start, which has no
    // such event, stays. The events "detached ftdi_sio", "attached ftdi_sio" become just the
    // first.
    if (m_serialDriverUnloaded && !m_driverEvents.isEmpty() && m_driverEvents.last() == attached) {
        m_driverEvents.removeLast();
        m_driver.clear();
    }
    const QString driver = m_claimedBy ? QStringLiteral("usbfs") : m_driver;
    // Most requests change no binding and stop here. After an unplug the directory is gone with
    // the device, so nothing is written there.
    if (m_unplugged || m_interfaceDirectory.isEmpty() || driver == m_linkedDriver)
        return;
    const QByteArray link = (m_interfaceDirectory + QStringLiteral("/driver")).toUtf8();
    // symlink() fails if the name exists, so the old link goes first. m_linkedDriver is cleared
    // with it, so that after a failure it does not name a link that is not there.
    g_unlink(link.constData());
    m_linkedDriver.clear();
    // As the kernel links it: from /sys/devices/1-1/1-1:1.0 to /sys/bus/usb/drivers/<driver>.
    const QByteArray target = "../../../bus/usb/drivers/" + driver.toLatin1();
    if (!driver.isEmpty() && symlink(target.constData(), link.constData()) == 0)
        m_linkedDriver = driver;
    // The port exists only while the serial driver is linked: a claim through usbfs makes it
    // vanish, and a new attach brings it back.
    showSerialPort(m_linkedDriver == QLatin1String(SerialDriver));
}

void EmulatedFt232r::showSerialPort(bool shown) {
    const QByteArray port = (m_interfaceDirectory + QStringLiteral("/ttyUSB0")).toUtf8();
    const QByteArray tty = port + "/tty/ttyUSB0";
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QByteArray node = QByteArray(root) + SerialPort;
    g_free(root);
    if (shown) {
        g_mkdir_with_parents(tty.constData(), 0755);
        g_file_set_contents((tty + "/dev").constData(), "188:0\n", -1, nullptr);
        g_file_set_contents(node.constData(), "", 0, nullptr);
    } else {
        g_unlink((tty + "/dev").constData());
        // From the innermost directory outwards, after the file in it is gone, since g_rmdir
        // removes only empty directories.
        for (const QByteArray &directory : {tty, port + "/tty", port})
            g_rmdir(directory.constData());
        g_unlink(node.constData());
    }
}
