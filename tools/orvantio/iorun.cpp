// SPDX-License-Identifier: MIT
#include "iorun.h"

#include "app/interruption.h"
#include "driver/driverreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// How the user tries once more, in the sentences of the backend's problems.
constexpr QStringView TryAgain = u"run orvant-io again";

// toUpper() also raises the x of the prefix, which is then put back: 165 goes through 0xa5 and
// 0XA5 to 0xA5. The width of 2 filled with zeros makes 5 read 0x05.
QString hex(std::uint8_t byte) {
    return u"0x%1"_s.arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper().replace(u"0X"_s, u"0x"_s);
}

// The reason of a status where the backend gave none, as the panel's failure texts mean it.
QString statusReason(FT_STATUS status) {
    // The texts have no full stop, because failed() adds it.
    switch (status) {
    case FT_INVALID_HANDLE:
    case FT_DEVICE_NOT_OPENED:
        return u"the module is not open any more (pulled out?)"_s;
    case FT_DEVICE_NOT_FOUND:
        return u"the module is gone (pulled out?)"_s;
    case FT_IO_ERROR:
        return u"the module refused the request or stopped answering"_s;
    // Any other status keeps its number, so the message still tells one failure from another.
    default:
        return u"status %1"_s.arg(status);
    }
}

// A text that is not known becomes null, so a program reading the JSON need not treat an empty
// string as a special case.
QJsonValue jsonText(const QString &text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

// The driver and the output stream are kept by reference and must outlive this object. Without
// records, no state of the lines is loaded or saved, and a change starts from a default LineState.
IoRun::IoRun(Driver &driver, QTextStream &out, Lines err, std::optional<LineRecords> records)
    : m_driver(driver)
    , m_out(out)
    , m_err(std::move(err))
    , m_records(std::move(records)) {}

// Messages go to the error lines and never into m_out, so a script that reads the output gets
// results only.
void IoRun::tell(const QString &line) {
    m_err(u"orvant-io: "_s + line);
}

// Polled between driver calls. It does not cut short a call that is running, so a signal takes
// effect at the next place that asks.
bool IoRun::interrupted() const {
    return Interruption::signalNumber() != 0;
}

// list ends without opening a module. The other commands choose one, open it, work on it and close
// it; once the open has succeeded, each way out leads through close().
int IoRun::run(const IoRequest &request) {
    if (request.command == IoRequest::Command::List)
        return list(request);
    int exitCode = Done;
    const std::optional<Module> module = chosen(request, &exitCode);
    if (!module)
        return exitCode;
    if (const int opened = open(*module); opened != Done)
        return opened;
    // A signal that came while the module was being chosen or opened ends the run before a line is
    // read or set.
    if (interrupted())
        return close(Interrupted);
    // The argument is evaluated first, so the command runs while the module is open, and close()
    // then receives its exit code.
    return close(request.command == IoRequest::Command::Read ? read(request, *module)
                                                             : change(request, *module));
}

// An empty vector means that the search worked and found no module; nothing at all means that the
// search failed. exitCode is written only in the second case.
std::optional<std::vector<IoRun::Module>> IoRun::modules(int *exitCode) {
    std::uint32_t count = 0;
    const FT_STATUS status = m_driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY);
    if (status != FT_OK) {
        // The backend's own explanation comes first; the general sentence with the status is used
        // only when it has none.
        QString reason = problemSentence(m_driver.lastProblem(), TryAgain);
        if (reason.isEmpty())
            reason = u"cannot look for modules (no USB subsystem?), status %1."_s.arg(status);
        tell(reason);
        *exitCode = NoModule;
        return std::nullopt;
    }
    std::vector<Module> found;
    // The position in the driver's list is the module's number, which --device selects and FT_Open
    // takes.
    for (std::uint32_t number = 0; number < count; ++number) {
        Module module;
        module.number = int(number);
        module.serial = listedText(number, FT_OPEN_BY_SERIAL_NUMBER);
        module.description = listedText(number, FT_OPEN_BY_DESCRIPTION);
        ModuleInfo info;
        // A module without this information is still listed: its path stays empty and free stays
        // unset, shown as - and ? in the table.
        if (m_driver.moduleInfo(int(number), &info) == FT_OK) {
            module.usbPath = info.usbPath;
            // Unknown must not turn into a no, so free then stays without a value.
            if (info.availability != ModuleAvailability::Unknown)
                module.free = info.availability == ModuleAvailability::Free;
            module.takenBecause = problemSentence(info.reason, TryAgain);
        }
        found.push_back(module);
    }
    return found;
}

QString IoRun::listedText(std::uint32_t number, std::uint32_t kind) {
    char text[FT_LIST_TEXT_SIZE] = {};
    // With FT_LIST_BY_INDEX the first argument carries the index itself in place of a pointer,
    // hence the cast. A text the driver cannot give comes back empty.
    if (m_driver.FT_ListDevices(reinterpret_cast<void *>(std::uintptr_t(number)), text,
                                FT_LIST_BY_INDEX | kind) != FT_OK)
        return {};
    // The length is limited to the buffer, so a text that fills it without a closing zero is not
    // read past its end.
    return QString::fromUtf8(text, qsizetype(qstrnlen(text, sizeof text)));
}

// Finding no module is a success here: the table has only its heading, or the JSON an empty array,
// and the exit code is Done. For read, set and write the same finding is an error.
int IoRun::list(const IoRequest &request) {
    int exitCode = Done;
    const std::optional<std::vector<Module>> found = modules(&exitCode);
    if (!found)
        return exitCode;
    // Three outcomes: no value gives ?, otherwise the value itself decides between yes and no.
    const auto freeText = [](const Module &module) {
        return !module.free ? u"?"_s : *module.free ? u"yes"_s : u"no"_s;
    };
    if (request.json) {
        QJsonArray array;
        for (const Module &module : *found) {
            QJsonObject object{{u"number"_s, module.number},
                               {u"serial"_s, jsonText(module.serial)},
                               {u"description"_s, jsonText(module.description)},
                               {u"usbPath"_s, jsonText(module.usbPath)}};
            object.insert(u"free"_s,
                          module.free ? QJsonValue(*module.free) : QJsonValue(QJsonValue::Null));
            object.insert(u"takenBecause"_s, jsonText(module.takenBecause));
            array.append(object);
        }
        // Compact output has no line breaks of its own, so the whole answer is one line that a
        // program can read up to the newline.
        m_out << QJsonDocument(QJsonObject{{u"modules"_s, array}}).toJson(QJsonDocument::Compact)
              << '\n';
        m_out.flush();
        return Done;
    }
    // The widths start at the lengths of the headings, serial (6) and usb path (8), and grow to
    // the longest entry, so headings and rows line up. An 8-character serial number makes its
    // column 8 wide.
    qsizetype serialWidth = 6;
    qsizetype pathWidth = 8;
    for (const Module &module : *found) {
        serialWidth = std::max(serialWidth, module.serial.size());
        pathWidth = std::max(pathWidth, module.usbPath.size());
    }
    // "no." and its two spaces take five places, as does a row's number padded to 3 with its two
    // spaces.
    m_out << u"no.  "_s << u"serial"_s.leftJustified(serialWidth) << u"  "_s
          << u"usb path"_s.leftJustified(pathWidth) << u"  free  description\n"_s;
    for (const Module &module : *found)
        m_out << QString::number(module.number).leftJustified(3) << u"  "_s
              << (module.serial.isEmpty() ? u"-"_s : module.serial).leftJustified(serialWidth)
              << u"  "_s
              << (module.usbPath.isEmpty() ? u"-"_s : module.usbPath).leftJustified(pathWidth)
              << u"  "_s << freeText(module).leftJustified(4) << u"  "_s
              << (module.description.isEmpty() ? u"-"_s : module.description) << '\n';
    // Why a module is taken, below the table: the sentence is longer than a row.
    for (const Module &module : *found)
        if (!module.takenBecause.isEmpty())
            m_out << u"module %1 is taken: "_s.arg(module.number) << module.takenBecause << '\n';
    m_out.flush();
    return Done;
}

// Tells the user why no module fits. Once the search has worked, exitCode is set to NoModule in
// advance and stays so even when a module is returned, so it means something only when nothing
// comes back.
std::optional<IoRun::Module> IoRun::chosen(const IoRequest &request, int *exitCode) {
    const std::optional<std::vector<Module>> found = modules(exitCode);
    if (!found)
        return std::nullopt;
    *exitCode = NoModule;
    if (found->empty()) {
        tell(u"no module found: no FTDI chip is attached (plug the module in; lsusb shows it "
             "with the vendor id 0403)."_s);
        return std::nullopt;
    }
    switch (request.choice) {
    case IoRequest::Choice::Only:
        // The list is not empty here, so without a choice exactly one module must be there. The
        // program does not pick one of several, as it might then drive the wrong lines.
        if (found->size() > 1) {
            tell(u"%1 modules are attached: choose one with --device, --serial or --usb-path "
                 "(orvant-io list shows them)."_s.arg(found->size()));
            return std::nullopt;
        }
        return found->front();
    case IoRequest::Choice::Number:
        // The parser lets no negative number through, so the cast keeps the value. With two
        // modules found, 0 and 1 pass and 2 is refused.
        if (std::size_t(request.device) >= found->size()) {
            tell(u"no module %1: %2 found (--device counts from 0)."_s.arg(request.device)
                     .arg(found->size()));
            return std::nullopt;
        }
        return found->at(std::size_t(request.device));
    case IoRequest::Choice::Serial:
    case IoRequest::Choice::UsbPath: {
        const bool bySerial = request.choice == IoRequest::Choice::Serial;
        // The search goes on after the first match, because a second one makes the choice
        // ambiguous and must end the run.
        std::optional<Module> match;
        for (const Module &module : *found) {
            if (bySerial ? module.serial == request.serial : module.usbPath == request.usbPath) {
                if (match) {
                    // Two channels of one chip share its USB path.
                    tell(bySerial ? u"two modules have the serial number %1: choose one with "
                                    "--device or --usb-path."_s.arg(request.serial)
                                  : u"two modules are on USB path %1 (the channels of one chip): "
                                    "choose one with --device or --serial."_s.arg(request.usbPath));
                    return std::nullopt;
                }
                match = module;
            }
        }
        if (!match)
            tell(bySerial ? u"no module with the serial number %1 (orvant-io list shows the "
                            "serial numbers)."_s.arg(request.serial)
                          : u"no module on USB path %1 (orvant-io list shows the paths)."_s.arg(
                                request.usbPath));
        return match;
    }
    }
    return std::nullopt;
}

int IoRun::open(const Module &module) {
    // The handle is stored in m_handle for the later calls; m_open tells close() whether there is
    // anything to release.
    const FT_STATUS status = m_driver.FT_Open(module.number, &m_handle);
    if (status == FT_OK) {
        m_open = true;
        // The backend may have something to say about an open that succeeded; it is passed on and
        // does not change the exit code.
        if (const QString note = m_driver.openNote(); !note.isEmpty())
            tell(note);
        return Done;
    }
    // The backend's sentence wins. The chain below only fills an empty reason, and its last branch
    // keeps the bare status, so the message never ends without one.
    QString reason = problemSentence(m_driver.lastProblem(), TryAgain);
    if (reason.isEmpty() && status == FT_DEVICE_NOT_OPENED)
        reason = u"the module is busy: another program has opened it (a panel, or a program on "
                 "libusb); close that program and run orvant-io again."_s;
    else if (reason.isEmpty() && status == FT_DEVICE_NOT_FOUND)
        reason = u"the module is gone (pulled out?)."_s;
    else if (reason.isEmpty() && status == FT_IO_ERROR)
        reason = u"the module did not answer its setup; unplug it and plug it in again."_s;
    else if (reason.isEmpty())
        reason = u"status %1."_s.arg(status);
    tell(u"cannot open module %1: %2"_s.arg(module.number).arg(reason));
    // A module that vanished between the search and the open gets the same exit code as one that
    // was never found.
    return status == FT_DEVICE_NOT_FOUND ? NoModule : NotOpened;
}

int IoRun::close(int exitCode) {
    if (m_open) {
        // Cleared before the call, so the handle is not closed a second time even if FT_Close
        // fails.
        m_open = false;
        const FT_STATUS status = m_driver.FT_Close(m_handle);
        // A failed close counts only when all went well before; otherwise the earlier exit code
        // stays, as it tells more about what went wrong.
        if (status != FT_OK && exitCode == Done)
            exitCode = failed(status, u"closing the module"_s);
    }
    // Told after the close, since the sentence says that the module is closed.
    if (exitCode == Interrupted)
        tell(u"interrupted (%1); the module is closed."_s.arg(
            Interruption::signalName(Interruption::signalNumber())));
    return exitCode;
}

// Reports a failed call and returns the exit code, so a caller can do both in one statement.
int IoRun::failed(FT_STATUS status, const QString &what) {
    QString reason = problemSentence(m_driver.lastProblem(), TryAgain);
    if (reason.isEmpty())
        reason = statusReason(status) + u'.';
    tell(what + u": "_s + reason);
    return ModuleFailed;
}

// In D2XX, FT_GetBitMode gives the momentary levels of the pins and not the directions, which is
// why the directions have to come from the records.
std::optional<std::uint8_t> IoRun::pins(int *exitCode) {
    std::uint8_t levels = 0;
    const FT_STATUS status = m_driver.FT_GetBitMode(m_handle, &levels);
    if (status != FT_OK) {
        *exitCode = failed(status, u"reading the pins"_s);
        return std::nullopt;
    }
    return levels;
}

// state is what is known of the directions, if anything; only the JSON form shows it.
void IoRun::printLevels(const IoRequest &request, std::uint8_t levels,
                        std::optional<LineState> state) {
    const std::uint8_t asked = request.readLines;
    if (request.json) {
        QJsonObject lines;
        // A mask of 0 selects all eight lines. The mask narrows only this object: "pins" still
        // holds the whole byte.
        for (int line = 7; line >= 0; --line)
            if (!asked || (asked & (1u << line)))
                lines.insert(u"D%1"_s.arg(line), int((levels >> line) & 1u));
        QJsonObject object{{u"pins"_s, hex(levels)}, {u"lines"_s, lines}};
        // Null says that the directions are not known, which 0x00, all lines inputs, would not.
        object.insert(u"outputs"_s,
                      state ? QJsonValue(hex(state->outputs)) : QJsonValue(QJsonValue::Null));
        m_out << QJsonDocument(object).toJson(QJsonDocument::Compact) << '\n';
    } else if (asked) {
        // The levels go from D7 down, not in the order the lines were named: read D0 D3 with pins
        // at 0x08 prints 1 0, D3 first.
        QStringList named;
        for (int line = 7; line >= 0; --line)
            if (asked & (1u << line))
                named.append(QString::number((levels >> line) & 1u));
        m_out << named.join(u' ') << '\n';
    } else {
        // Pins at 0xA5 print as 0xA5, then D7=1 D6=0 D5=1 D4=0 D3=0 D2=1 D1=0 D0=1.
        QStringList named;
        for (int line = 7; line >= 0; --line)
            named.append(u"D%1=%2"_s.arg(line).arg((levels >> line) & 1u));
        m_out << hex(levels) << u"  "_s << named.join(u' ') << '\n';
    }
    m_out.flush();
}

// Sets neither mode nor level, so reading leaves the lines as they are.
int IoRun::read(const IoRequest &request, const Module &module) {
    int exitCode = Done;
    const std::optional<std::uint8_t> levels = pins(&exitCode);
    if (!levels)
        return exitCode;
    // The directions as the last run left them, where the pins still agree.
    std::optional<LineState> state;
    if (m_records)
        state = m_records->load(LineRecords::fileName(module.serial, module.usbPath));
    // One contradicted output is enough to drop the whole record: something else has changed the
    // lines since, so its directions prove nothing any more.
    if (state && contradictedOutputs(*state, *levels) != 0)
        state.reset();
    printLevels(request, *levels, state);
    return Done;
}

// Works out the full state of all eight lines from the record and the request, sets it in three
// driver calls, keeps it for the next run and prints the pins as they then read. The chip takes a
// whole byte of directions and of levels, so the lines not named need values too.
int IoRun::change(const IoRequest &request, const Module &module) {
    int exitCode = Done;
    // Stays empty without records; a module that gives neither serial number nor path has no name
    // to be kept under either.
    const QString record =
        m_records ? LineRecords::fileName(module.serial, module.usbPath) : QString();
    // The complement is computed as int, so the cast cuts it back to eight bits. Naming only D3
    // gives 0xF7; write names all lines and gives 0.
    const std::uint8_t unnamed = std::uint8_t(~request.change.named());

    // What the lines are now: as the last run left them, where the pins still agree.
    LineState before;
    // Read before the first request to the chip, because the comparison with the record needs the
    // levels as the last run left them.
    const std::optional<std::uint8_t> levelsBefore = pins(&exitCode);
    if (!levelsBefore)
        return exitCode;
    const std::optional<LineState> kept =
        m_records && !record.isEmpty() ? m_records->load(record) : std::nullopt;
    if (kept) {
        const std::uint8_t contradicted = contradictedOutputs(*kept, *levelsBefore);
        // A contradiction on a named line does not matter, as the request replaces its state
        // anyway. On an unnamed line it discards the whole record, and before keeps its defaults.
        if (contradicted & unnamed)
            tell(u"the pins of %1 do not read as orvant-io left them (reset, unplugged, or "
                 "set by another program?): the lines not named are made inputs."_s.arg(
                     lineNames(contradicted)));
        else
            before = *kept;
    } else if (unnamed && m_records) {
        // Nothing is known of the lines not named; an input drives nothing.
        tell(u"no record of this module's lines: the lines not named (%1) are made inputs."_s.arg(
            lineNames(unnamed)));
    }
    // The change is laid over the earlier state: named lines take the request's values, the others
    // keep those of before.
    const LineState after = applied(before, request.change);

    // The outputs kept drive the latch from the first request on; the lines that become
    // outputs drive it once the latch holds their level. No line named passes through the
    // other level.
    FT_STATUS status = m_driver.FT_SetBitMode(m_handle, before.outputs, FT_BITMODE_ASYNC_BITBANG);
    // A signal skips the steps still to come without making the status a failure; the test for
    // interruption further down then ends the run.
    if (status == FT_OK && !interrupted()) {
        std::uint8_t byte = after.levels;
        std::uint32_t written = 0;
        status = m_driver.FT_Write(m_handle, &byte, 1, &written);
        // A write that reports success without taking the byte counts as a failure, else the next
        // step would turn on outputs whose level never reached the latch.
        if (status == FT_OK && written != 1)
            status = FT_IO_ERROR;
    }
    // For D3=1 on a module with all lines inputs, the masks are 0x00 and then 0x08 with the byte
    // 0x08 written between them, so D3 begins to drive at 1.
    if (status == FT_OK && !interrupted())
        status = m_driver.FT_SetBitMode(m_handle, after.outputs, FT_BITMODE_ASYNC_BITBANG);
    if (status != FT_OK) {
        // After a failure it is not certain which steps took effect. A record kept now could make
        // the next run drive lines on a wrong assumption; without one it makes the lines it does
        // not name inputs.
        if (m_records)
            m_records->forget(record);
        // A signal that came during the call ends the run as interrupted all the same.
        const int code = failed(status, u"setting the lines"_s);
        return interrupted() ? int(Interrupted) : code;
    }
    // The calls succeeded, but some may have been left out, so the record goes here too. This also
    // applies when the signal came after the last step.
    if (interrupted()) {
        if (m_records)
            m_records->forget(record);
        return Interrupted;
    }
    // Saved before the pins are read back, so a failed read does not lose the state just set. A
    // failure to save is told to the user but does not fail the run, since the lines are set.
    if (m_records) {
        QString error;
        if (record.isEmpty())
            tell(u"the module has neither a serial number nor a USB path: the next run cannot "
                 "know which lines this one made outputs."_s);
        else if (!m_records->save(record, after, &error)) {
            // An older record would be wrong now.
            m_records->forget(record);
            tell(u"cannot keep the state of the lines (%1): the next run makes the lines it does "
                 "not name inputs."_s.arg(error));
        }
    }
    // Prints what the pins really read and not what was asked for: an output held by something
    // outside can differ from the level set.
    const std::optional<std::uint8_t> levelsAfter = pins(&exitCode);
    if (!levelsAfter)
        return exitCode;
    // All eight lines are shown after a change, as a mask of 0 asks for; the copy leaves the
    // caller's request untouched.
    IoRequest shown = request;
    shown.readLines = 0;
    printLevels(shown, *levelsAfter, after);
    return Done;
}
