// SPDX-License-Identifier: MIT
// An FT232R as the host sees it over USB, played by the kernel's own gadget side: a configfs
// gadget with one FunctionFS function, bound to dummy_hcd's UDC, so that the same kernel's
// usbcore enumerates it, ftdi_sio binds to it and libusb reaches it through usbfs. Written
// from what ftdi_sio and libftdi send and expect, and FTDI's public notes on the protocol; the
// request codes, the divisor's decoding and the rules of D0 to D7 are those of the model that
// the umockdev chip shares (tests/fakes/ft232rmodel.h).
//
// Runs as root in the kernel leg's guest, with configfs, libcomposite, usb_f_fs and dummy_hcd
// loaded. Takes commands on stdin, one a line, and answers each with one line on stdout:
//
//   healthy                 every fault below cleared
//   stuck <line> <0|1>      the line (0..7) reads that level whatever drives it
//   short <line> <line>     the two lines tied together: a 0 on either wins
//                           (a line out of 0..7 or another level: "cannot: ...")
//   stall <request>         the vendor request (hex, "0c") is stalled
//   late <request> <ms>     it is answered after that delay (unless the host has sent its
//                           next request meanwhile)
//   never <request>         it is never answered
//                           (requests with data for the host only: dummy_hcd acknowledges a
//                           request without a data stage as soon as the gadget has seen it,
//                           before the gadget can stall or hold it)
//   refuse-out              bulk OUT takes no data
//   stop                    the chip stops: no request with data answered, no bulk data
//                           either way
//   unplug, plug            the gadget unbound from the UDC (the cable pulled), bound again
//   state                   "mode <hex> mask <hex> latch <hex> pins <hex> baud <n> latency <n>"
//   seen                    "seen <request hex>..." every request since the last "seen"
//   received                "received <hex>..." the bulk OUT bytes since the last "received"
//
// "ready" comes first, once the gadget is bound. On stdin's end the gadget unbinds and ends.
// With a file as its argument it writes there a line for each request and what became of it,
// and for each unbind and bind, with the time since its start and how long each took.

#include "fakes/ft232rmodel.h"

#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>

#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <endian.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string Gadget = "/sys/kernel/config/usb_gadget/ft232r";
const std::string FunctionFs = "/tmp/ft232r-ffs";
const std::string Udc = "dummy_udc.0";

enum class Answer { Normal, Stall, Late, Never };

// What the chip is and what has been done to it; guarded by the mutex.
struct Chip {
    std::mutex mutex;
    std::condition_variable changed;
    // Mode, mask, latch and the faults of D0 to D7, and the levels they give the pins.
    Ft232r::Lines lines;
    std::uint32_t baud = 9600;
    int latency = 16;
    std::map<int, std::pair<Answer, int>> answers;
    bool refuseOut = false;
    bool stopped = false;
    bool enabled = false;
    std::vector<std::uint8_t> seen;
    std::vector<std::uint8_t> received;
};

Chip chip;
std::FILE *requestLog = nullptr;
const std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
int ep0 = -1;
// Counts the events FunctionFS queues on ep0: a request held unanswered waits on it for the
// host's next request, as reading ep0 meanwhile would stall the held one.
int ep0Events = -1;
int bulkIn = -1;
int bulkOut = -1;
std::atomic<pthread_t> outThread{};
std::atomic<pthread_t> inThread{};

// Where the bulk OUT thread is: waiting for the chip to take data, in its read, or taking
// bytes that its read returned.
enum class OutPhase { Waiting, Reading, Taking };
std::atomic<OutPhase> outPhase{OutPhase::Waiting};
std::atomic<pid_t> outTask{0};

void die(const std::string &what) {
    std::fprintf(stderr, "ft232r_gadget: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

double secondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A line of the request log: the time since the gadget started, when the event began.
void logLine(std::chrono::steady_clock::time_point began, const std::string &line) {
    if (!requestLog)
        return;
    std::fprintf(requestLog, "%9.3f s %s, %.0f ms\n",
                 std::chrono::duration<double>(began - Start).count(), line.c_str(),
                 1000 * secondsSince(began));
    std::fflush(requestLog);
}

void writeFile(const std::string &path, const std::string &text) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()))
        die("cannot write " + path);
    ::close(fd);
}

void makeDirectory(const std::string &path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        die("cannot make " + path);
}

// An FT232R's EEPROM as it leaves the factory, as far as ftdi_sio reads it: its ids and the
// CBUS functions (TXLED, RXLED, TXDEN, PWREN, SLEEP; none of them GPIO).
std::uint16_t eepromWord(int address) {
    switch (address) {
    case 0x01:
        return 0x0403;
    case 0x02:
        return 0x6001;
    case 0x03:
        return 0x0600;
    case 0x04:
        return 0x2DA0; // bus powered with remote wake-up, 90 mA
    case 0x0A:
        return 0x1023; // CBUS0 TXLED, CBUS1 RXLED, CBUS2 TXDEN, CBUS3 PWREN
    case 0x0B:
        return 0x0005; // CBUS4 SLEEP
    default:
        return 0;
    }
}

// Interrupts a thread's blocking transfer; the kernel then takes its request off the endpoint.
void interrupt(const std::atomic<pthread_t> &thread) {
    if (const pthread_t id = thread.load())
        pthread_kill(id, SIGUSR1);
}

// The scheduler's state of one of this process's threads ('R' running, 'S' asleep, ...).
char taskState(pid_t task) {
    std::FILE *file =
        std::fopen(("/proc/self/task/" + std::to_string(task) + "/stat").c_str(), "r");
    if (!file)
        return '?';
    std::array<char, 512> line{};
    const std::size_t got = std::fread(line.data(), 1, line.size() - 1, file);
    std::fclose(file);
    const char *end = std::strrchr(line.data(), ')');
    return end && end + 2 < line.data() + got ? end[2] : '?';
}

// Bytes the host has sent on bulk OUT before a read-pins are on the pins when it is answered,
// as on a chip. The host has its OUT transfer done as soon as FunctionFS has the bytes, which
// wakes the bulk OUT thread; on a busy machine that thread may not have run yet when the
// host's next request reaches ep0. Waits, a second at most, until that thread is waiting for
// the chip or asleep in a read that has taken nothing: a read given bytes is woken (runnable)
// before the host hears of them.
void awaitBulkOutTaken() {
    const pid_t task = outTask.load();
    if (task == 0)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        const OutPhase phase = outPhase.load();
        if (phase == OutPhase::Waiting || (phase == OutPhase::Reading && taskState(task) == 'S'))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Serves one control request: the data of an IN request, or its status stage.
void serveSetup(const usb_ctrlrequest &setup) {
    const auto seenAt = std::chrono::steady_clock::now();
    const std::uint16_t value = le16toh(setup.wValue);
    const std::uint16_t index = le16toh(setup.wIndex);
    const std::uint16_t length = le16toh(setup.wLength);
    const bool in = setup.bRequestType & USB_DIR_IN;
    const bool vendor = (setup.bRequestType & USB_TYPE_MASK) == USB_TYPE_VENDOR;
    std::vector<std::uint8_t> data;
    Answer answer = Answer::Normal;
    int delay = 0;
    if (vendor && setup.bRequest == Ft232r::ReadPins)
        awaitBulkOutTaken();
    {
        std::unique_lock lock(chip.mutex);
        chip.seen.push_back(setup.bRequest);
        if (const auto found = chip.answers.find(setup.bRequest);
            vendor && found != chip.answers.end())
            std::tie(answer, delay) = found->second;
        if (chip.stopped)
            answer = Answer::Never;
        if (!vendor)
            answer = Answer::Stall;
        if (answer == Answer::Normal || answer == Answer::Late) {
            switch (setup.bRequest) {
            case Ft232r::SetBaudRate:
                chip.baud = Ft232r::baudRate(value, index);
                break;
            case Ft232r::SetLatencyTimer:
                chip.latency = std::max(1, value & 0xFF);
                break;
            case Ft232r::GetLatencyTimer:
                data = {std::uint8_t(chip.latency)};
                break;
            case Ft232r::GetModemStatus:
                data = {0x01, 0x60};
                break;
            case Ft232r::SetBitMode:
                chip.lines.setBitMode(value);
                break;
            case Ft232r::ReadPins:
                data = {chip.lines.pins()};
                break;
            case Ft232r::ReadEeprom: {
                const std::uint16_t word = eepromWord(index);
                data = {std::uint8_t(word), std::uint8_t(word >> 8)};
                break;
            }
            case Ft232r::Reset:
            case Ft232r::ModemControl:
            case Ft232r::FlowControl:
            case Ft232r::SetDataCharacteristics:
                break;
            default:
                answer = Answer::Stall;
            }
        }
        chip.changed.notify_all();
    }
    // Without a data stage the host has had its acknowledgement already (dummy_hcd gives it as
    // the request is seen); the status stage is taken so that FunctionFS is ready for the next.
    const auto logged = [&](const char *what, ssize_t result) {
        char line[160];
        std::snprintf(line, sizeof line, "%02x %02x value %04x index %04x length %u: %s -> %zd%s%s",
                      setup.bRequestType, setup.bRequest, value, index, length, what, result,
                      result < 0 ? " " : "", result < 0 ? std::strerror(errno) : "");
        logLine(seenAt, line);
    };
    if (!in && length == 0) {
        logged("status", ::read(ep0, nullptr, 0));
        return;
    }
    // Held until the host has given up and sent its next request, which replaces this one
    // (or the gadget is unbound); a minute at most.
    if (answer == Answer::Never) {
        pollfd next{ep0Events, POLLIN, 0};
        logged("never answered", ::poll(&next, 1, 60000));
        return;
    }
    // Answered after the delay, unless the host has given up first and sent its next request:
    // a chip takes a new setup packet at any time, and the transfer the late answer was for is
    // gone. Sleeping through the delay instead kept the next requests waiting as well (ftdi_sio's
    // probe after a module check's last late read-pins, beyond the check's 1 s for it).
    if (answer == Answer::Late) {
        pollfd next{ep0Events, POLLIN, 0};
        if (const int replaced = ::poll(&next, 1, delay); replaced > 0) {
            logged("replaced before its late answer", replaced);
            return;
        }
    }
    // A transfer in the wrong direction stalls the request.
    if (answer == Answer::Stall) {
        logged("stalled", in ? ::read(ep0, nullptr, 0) : ::write(ep0, nullptr, 0));
        return;
    }
    if (in) {
        data.resize(std::min<std::size_t>(data.size(), length));
        logged(answer == Answer::Late ? "answered late" : "answered",
               ::write(ep0, data.data(), data.size()));
    } else {
        logged("data taken", ::read(ep0, nullptr, 0));
    }
}

// ep0: the function's life (enabled by the host's SET_CONFIGURATION, disabled by a reset or
// the unbind) and the control requests.
//
// ep0 is read only once poll has said that an event waits. A read of ep0 that finds no event
// waits for one holding FunctionFS's lock of the function, and the unbind (the cable pulled,
// or the gadget's end) takes that lock after it has queued its last event: a read that had
// taken that event and come back for the next would hold the unbind, and with it the write to
// UDC and every command after it, until the host sent a request, which an unbound gadget never
// gets. Whether the read or the unbind comes first is down to the guest's scheduler, so on a
// loaded machine the cable pulled hung now and then.
void serveEp0() {
    std::array<usb_functionfs_event, 4> events{};
    for (;;) {
        pollfd ready{ep0, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            die("cannot poll ep0");
        }
        // Counted from here, so that a request held unanswered is woken by any event after
        // those this read takes.
        eventfd_t pending = 0;
        (void)eventfd_read(ep0Events, &pending);
        const ssize_t got = ::read(ep0, events.data(), sizeof events);
        // Interrupted; a held request that the host replaced meanwhile (EIDRM), or stalled by
        // this read after a minute (EL2HLT).
        if (got < 0 && (errno == EINTR || errno == EIDRM || errno == EL2HLT))
            continue;
        if (got <= 0)
            return;
        for (std::size_t n = 0; n < std::size_t(got) / sizeof events[0]; ++n) {
            const usb_functionfs_event &event = events[n];
            switch (event.type) {
            case FUNCTIONFS_ENABLE: {
                const std::lock_guard lock(chip.mutex);
                chip.enabled = true;
                chip.changed.notify_all();
                break;
            }
            case FUNCTIONFS_DISABLE:
            case FUNCTIONFS_UNBIND: {
                const std::lock_guard lock(chip.mutex);
                chip.enabled = false;
                chip.changed.notify_all();
                break;
            }
            case FUNCTIONFS_SETUP:
                serveSetup(event.u.setup);
                break;
            default:
                break;
            }
        }
    }
}

// Bulk OUT: the bytes taken go to the lines (in bit-bang mode each sets the output latch).
void serveBulkOut() {
    outThread = pthread_self();
    outTask = ::gettid();
    std::array<std::uint8_t, 64> buffer{};
    for (;;) {
        {
            std::unique_lock lock(chip.mutex);
            outPhase = OutPhase::Waiting;
            chip.changed.wait(lock,
                              [] { return chip.enabled && !chip.refuseOut && !chip.stopped; });
            outPhase = OutPhase::Reading;
        }
        const ssize_t got = ::read(bulkOut, buffer.data(), buffer.size());
        outPhase = OutPhase::Taking;
        if (got <= 0) {
            if (errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::lock_guard lock(chip.mutex);
        chip.received.insert(chip.received.end(), buffer.begin(), buffer.begin() + got);
        chip.lines.takeBulkOut(buffer.data(), std::size_t(got));
    }
}

// Bulk IN: the two modem-status bytes every latency period, as the chip sends them when it
// has no data.
void serveBulkIn() {
    inThread = pthread_self();
    const std::array<std::uint8_t, 2> status = {0x01, 0x60};
    for (;;) {
        int latency = 16;
        {
            std::unique_lock lock(chip.mutex);
            chip.changed.wait(lock, [] { return chip.enabled && !chip.stopped; });
            latency = chip.latency;
        }
        if (::write(bulkIn, status.data(), status.size()) < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(latency));
    }
}

template <typename T> void append(std::vector<std::uint8_t> &blob, const T &part) {
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(&part);
    blob.insert(blob.end(), bytes, bytes + sizeof part);
}

// The interface and its two endpoints, full speed: vendor class, bulk IN 0x81, bulk OUT 0x02,
// 64 bytes each. FunctionFS numbers the endpoints; dummy_hcd's first bulk endpoints are those.
void writeDescriptors() {
    usb_interface_descriptor interface {};
    interface.bLength = USB_DT_INTERFACE_SIZE;
    interface.bDescriptorType = USB_DT_INTERFACE;
    interface.bNumEndpoints = 2;
    interface.bInterfaceClass = USB_CLASS_VENDOR_SPEC;
    interface.bInterfaceSubClass = 0xFF;
    interface.bInterfaceProtocol = 0xFF;
    interface.iInterface = 1;
    usb_endpoint_descriptor_no_audio in{};
    in.bLength = USB_DT_ENDPOINT_SIZE;
    in.bDescriptorType = USB_DT_ENDPOINT;
    in.bEndpointAddress = 1 | USB_DIR_IN;
    in.bmAttributes = USB_ENDPOINT_XFER_BULK;
    in.wMaxPacketSize = htole16(64);
    usb_endpoint_descriptor_no_audio out = in;
    out.bEndpointAddress = 2 | USB_DIR_OUT;

    std::vector<std::uint8_t> descriptors;
    usb_functionfs_descs_head_v2 head{};
    head.magic = htole32(FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
    head.flags = htole32(FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_ALL_CTRL_RECIP | FUNCTIONFS_EVENTFD);
    append(descriptors, head);
    ep0Events = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (ep0Events < 0)
        die("cannot make an eventfd");
    append(descriptors, htole32(std::uint32_t(ep0Events)));
    append(descriptors, htole32(std::uint32_t(3)));
    append(descriptors, interface);
    append(descriptors, in);
    append(descriptors, out);
    const std::uint32_t length = htole32(std::uint32_t(descriptors.size()));
    std::memcpy(descriptors.data() + offsetof(usb_functionfs_descs_head_v2, length), &length,
                sizeof length);
    if (::write(ep0, descriptors.data(), descriptors.size()) != ssize_t(descriptors.size()))
        die("cannot write the descriptors");

    static const char Name[] = "FT232R USB UART";
    std::vector<std::uint8_t> strings;
    usb_functionfs_strings_head strings_head{};
    strings_head.magic = htole32(FUNCTIONFS_STRINGS_MAGIC);
    strings_head.length = htole32(std::uint32_t(sizeof strings_head + 2 + sizeof Name));
    strings_head.str_count = htole32(1);
    strings_head.lang_count = htole32(1);
    append(strings, strings_head);
    append(strings, htole16(std::uint16_t(0x0409)));
    strings.insert(strings.end(), Name, Name + sizeof Name);
    if (::write(ep0, strings.data(), strings.size()) != ssize_t(strings.size()))
        die("cannot write the strings");
}

void makeGadget() {
    if (::access("/sys/kernel/config/usb_gadget", F_OK) != 0 &&
        ::mount("none", "/sys/kernel/config", "configfs", 0, nullptr) != 0)
        die("cannot mount configfs");
    makeDirectory(Gadget);
    writeFile(Gadget + "/idVendor", "0x0403");
    writeFile(Gadget + "/idProduct", "0x6001");
    writeFile(Gadget + "/bcdDevice", "0x0600");
    writeFile(Gadget + "/bcdUSB", "0x0200");
    makeDirectory(Gadget + "/strings/0x409");
    writeFile(Gadget + "/strings/0x409/manufacturer", "FTDI");
    writeFile(Gadget + "/strings/0x409/product", "FT232R USB UART");
    writeFile(Gadget + "/strings/0x409/serialnumber", "A50285BI");
    makeDirectory(Gadget + "/configs/c.1");
    writeFile(Gadget + "/configs/c.1/MaxPower", "90");
    writeFile(Gadget + "/configs/c.1/bmAttributes", "0xA0");
    makeDirectory(Gadget + "/functions/ffs.ft232r");
    if (::symlink((Gadget + "/functions/ffs.ft232r").c_str(),
                  (Gadget + "/configs/c.1/ffs.ft232r").c_str()) != 0 &&
        errno != EEXIST)
        die("cannot link the function into the configuration");
    makeDirectory(FunctionFs);
    if (::mount("ft232r", FunctionFs.c_str(), "functionfs", 0, nullptr) != 0 && errno != EBUSY)
        die("cannot mount functionfs");
    ep0 = ::open((FunctionFs + "/ep0").c_str(), O_RDWR);
    if (ep0 < 0)
        die("cannot open ep0");
    writeDescriptors();
    bulkIn = ::open((FunctionFs + "/ep1").c_str(), O_RDWR);
    bulkOut = ::open((FunctionFs + "/ep2").c_str(), O_RDWR);
    if (bulkIn < 0 || bulkOut < 0)
        die("cannot open the bulk endpoints");
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

bool isLine(int line) {
    return line >= 0 && line < 8;
}

std::string perform(const std::string &line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::unique_lock lock(chip.mutex);
    // The requests that can be held: those with data for the host.
    static const std::set<int> Holdable = {Ft232r::GetModemStatus, Ft232r::GetLatencyTimer,
                                           Ft232r::ReadPins, Ft232r::ReadEeprom};
    const auto request = [&] {
        std::string code;
        words >> code;
        return int(std::stoul(code, nullptr, 16));
    };
    std::string answer = "ok";
    if (command == "healthy") {
        chip.lines.clearFaults();
        chip.answers.clear();
        chip.refuseOut = false;
        chip.stopped = false;
    } else if (command == "stuck") {
        int line = -1, level = -1;
        words >> line >> level;
        if (!isLine(line) || (level != 0 && level != 1))
            return "cannot: a line is 0 to 7, a level 0 or 1";
        chip.lines.setStuck(line, level == 1);
    } else if (command == "short") {
        int a = -1, b = -1;
        words >> a >> b;
        if (!isLine(a) || !isLine(b))
            return "cannot: a line is 0 to 7";
        chip.lines.shortLines(a, b);
    } else if (command == "stall" || command == "late" || command == "never") {
        const int code = request();
        int delay = 0;
        words >> delay;
        if (!Holdable.count(code))
            return "cannot: dummy_hcd acknowledges a request without data at once";
        chip.answers[code] = {command == "stall"  ? Answer::Stall
                              : command == "late" ? Answer::Late
                                                  : Answer::Never,
                              delay};
    } else if (command == "refuse-out") {
        chip.refuseOut = true;
        interrupt(outThread);
    } else if (command == "stop") {
        chip.stopped = true;
        interrupt(outThread);
        interrupt(inThread);
    } else if (command == "unplug" || command == "plug") {
        lock.unlock();
        const auto began = std::chrono::steady_clock::now();
        writeFile(Gadget + "/UDC", command == "plug" ? Udc : "\n");
        logLine(began, command == "plug" ? "bound to " + Udc : std::string("unbound"));
    } else if (command == "state") {
        answer = "mode " + hex(chip.lines.mode()) + " mask " + hex(chip.lines.mask()) + " latch " +
                 hex(chip.lines.latch()) + " pins " + hex(chip.lines.pins()) + " baud " +
                 std::to_string(chip.baud) + " latency " + std::to_string(chip.latency);
    } else if (command == "seen" || command == "received") {
        std::vector<std::uint8_t> &list = command == "seen" ? chip.seen : chip.received;
        answer = command;
        for (const std::uint8_t byte : list)
            answer += " " + hex(byte);
        list.clear();
    } else {
        answer = "unknown command: " + line;
    }
    chip.changed.notify_all();
    return answer;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && !(requestLog = std::fopen(argv[1], "a")))
        die(std::string("cannot open ") + argv[1]);
    // SIGUSR1 only interrupts a blocking transfer (no SA_RESTART).
    struct sigaction interruption {};
    interruption.sa_handler = [](int) {};
    sigaction(SIGUSR1, &interruption, nullptr);
    makeGadget();
    std::thread(serveEp0).detach();
    std::thread(serveBulkOut).detach();
    std::thread(serveBulkIn).detach();
    writeFile(Gadget + "/UDC", Udc);
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);)
        if (!line.empty())
            std::cout << perform(line) << std::endl;
    writeFile(Gadget + "/UDC", "\n");
    return 0;
}
