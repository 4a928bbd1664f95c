// SPDX-License-Identifier: MIT
#include "modelstep.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Draws the random steps of a test sequence and turns a step into a line of text for failure
// reports. randomStep picks a row of the weighted Kinds table, copies its action and operation
// into a fresh ModelStep, then draws the values that vary for that action; the remaining fields
// keep their defaults. describeStep switches over the same actions and reads those fields back, so
// a new action needs a case in both. The caller owns the random generator, which is the only state
// that changes here: it advances with the draws.
const std::array<FT_STATUS, 9> FailureStatuses = {
    FT_INVALID_HANDLE,    FT_DEVICE_NOT_FOUND,       FT_DEVICE_NOT_OPENED,
    FT_IO_ERROR,          FT_INSUFFICIENT_RESOURCES, FT_INVALID_PARAMETER,
    FT_INVALID_BAUD_RATE, FT_NOT_SUPPORTED,          FT_OTHER_ERROR,
};

const std::array<DriverFunction, 6> Functions = {
    DriverFunction::ListDevices, DriverFunction::Open,  DriverFunction::SetBaudRate,
    DriverFunction::SetBitMode,  DriverFunction::Write, DriverFunction::Close,
};

// The kinds of step and how often each comes up.
struct StepKind {
    UserAction action;
    int weight;
    // Which one, for UserAction::Operate.
    PanelOperation operation = PanelOperation::Search;
};

// A weight counts relative to the sum of all weights, 92 at present. randomStep adds them up
// itself, so a changed weight needs no other edit, while a new row needs the array size raised.
// Rows without a third value leave operation at Search, which matters to Operate alone.
constexpr std::array<StepKind, 19> Kinds = {{
    {UserAction::Operate, 6, PanelOperation::Search},
    {UserAction::Operate, 8, PanelOperation::Open},
    {UserAction::Operate, 6, PanelOperation::Mode},
    {UserAction::Operate, 4, PanelOperation::AllHigh},
    {UserAction::Operate, 4, PanelOperation::AllLow},
    {UserAction::Operate, 5, PanelOperation::SetOutputs},
    {UserAction::Operate, 5, PanelOperation::Close},
    // From the rate popup: the slowest step, kept rare.
    {UserAction::Operate, 2, PanelOperation::Rate},
    {UserAction::StepRateWithKey, 8},
    {UserAction::TypeRate, 4},
    {UserAction::ChooseDirection, 14},
    {UserAction::ChooseDirectionRow, 3},
    {UserAction::ChooseOutput, 8},
    {UserAction::TypeCount, 2},
    {UserAction::TypeState, 2},
    {UserAction::InjectFault, 5},
    {UserAction::ClearFaults, 2},
    {UserAction::Unplug, 2},
    {UserAction::Replug, 2},
}};

// Both bounds are included and low must not exceed high. Callers that draw an index pass size - 1,
// so their list must not be empty.
int uniform(std::mt19937_64 &random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

QString randomText(std::mt19937_64 &random, const QString &alphabet, int maxLength) {
    QString text;
    // The length is drawn too, from 0 up to and including maxLength, so the text may come out
    // empty.
    const int length = uniform(random, 0, maxLength);
    for (int index = 0; index < length; ++index)
        text.append(alphabet.at(uniform(random, 0, int(alphabet.size()) - 1)));
    return text;
}

// Of ten equally likely cases four give a whole entry, two the beginning of one, two arbitrary
// digits, one other characters and one an empty text. Matching and non-matching input both come up
// this way.
QString randomRateText(std::mt19937_64 &random, const QStringList &rates) {
    const QString entry = rates.at(uniform(random, 0, int(rates.size()) - 1));
    switch (uniform(random, 0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3:
        return entry;
    case 4:
    case 5:
        // Keeps at least one character and possibly all of them: "9600" cut to length 2 gives
        // "96".
        return entry.left(uniform(random, 1, int(entry.size())));
    case 6:
    case 7:
        return randomText(random, u"0123456789"_s, 6);
    case 8:
        return randomText(random, u"abcxyz -."_s, 5);
    default:
        return QString();
    }
}

QString keyName(RateKey key) {
    switch (key) {
    case RateKey::Down:
        return u"Down"_s;
    case RateKey::Up:
        return u"Up"_s;
    case RateKey::PageDown:
        return u"PageDown"_s;
    case RateKey::PageUp:
        return u"PageUp"_s;
    }
    return {};
}

QString typing(const ModelStep &step, const QString &control) {
    // Passing the four strings to a single arg() call fills the places in one pass, so a "%1"
    // inside step.text would be kept as typed and not be replaced.
    return QStringLiteral("%1 \"%2\" into %3%4")
        .arg(step.append ? u"append"_s : u"type"_s, step.text, control,
             step.confirm ? u", Return"_s : QString());
}

} // namespace

QString describeStep(const ModelStep &step) {
    switch (step.action) {
    case UserAction::Operate:
        if (step.operation == PanelOperation::Rate)
            return QStringLiteral("choose rate row %1 from the popup").arg(step.index);
        return QStringLiteral("click \"%1\"%2")
            .arg(operationName(step.operation), step.operation == PanelOperation::Mode
                                                    ? u" (OK on any message box)"_s
                                                    : QString());
    case UserAction::StepRateWithKey:
        return QStringLiteral("press %1 on the rate box").arg(keyName(step.key));
    case UserAction::TypeRate:
        return typing(step, u"CB_Baud"_s);
    case UserAction::ChooseDirection:
        return QStringLiteral("choose \"%1\" of RG_D%2")
            .arg(step.item == 0 ? u"E"_s : u"A"_s)
            .arg(step.index);
    case UserAction::ChooseDirectionRow:
        return QStringLiteral("choose directions D7..D0 %1")
            .arg(directionChoices(std::uint8_t(step.index)));
    case UserAction::ChooseOutput:
        return QStringLiteral("choose RG2_D%1").arg(step.index);
    case UserAction::TypeCount:
        return typing(step, u"ED_count"_s);
    case UserAction::TypeState:
        return typing(step, u"ED_state"_s);
    case UserAction::InjectFault:
        return QStringLiteral("driver: %1 fails with %2 %3")
            .arg(driverFunctionName(step.function))
            .arg(step.status)
            .arg(step.persistent ? u"until cleared"_s : u"once"_s);
    case UserAction::ClearFaults:
        return u"driver: clear faults"_s;
    case UserAction::Unplug:
        return QStringLiteral("unplug module %1").arg(step.index);
    case UserAction::Replug:
        return QStringLiteral("plug module %1 back in").arg(step.index);
    }
    // Reached only with a value outside the enumeration, since every enumerator returns above.
    return {};
}

ModelStep randomStep(std::mt19937_64 &random, int moduleCount, const QStringList &rates) {
    int total = 0;
    for (const StepKind &kind : Kinds)
        total += kind.weight;
    int pick = uniform(random, 0, total - 1);
    std::size_t chosen = 0;
    // Walks the table, taking off each weight passed, until the rest falls inside a row. A pick of
    // 10 is not below Search's 6, leaves 4, and 4 is below Open's 8, so Open is chosen. As pick
    // starts below total, the walk ends within the table.
    while (pick >= Kinds[chosen].weight)
        pick -= Kinds[chosen++].weight;

    ModelStep step;
    step.action = Kinds[chosen].action;
    step.operation = Kinds[chosen].operation;
    switch (step.action) {
    case UserAction::Operate:
        if (step.operation == PanelOperation::Rate)
            step.index = uniform(random, 0, int(rates.size()) - 1);
        break;
    // Draws 0 to 5 modulo 4, so 4 and 5 fold onto 0 and 1: Down and Up get two chances in six
    // each, PageDown and PageUp one. This relies on the order of the RateKey enumerators.
    case UserAction::StepRateWithKey:
        // The plain arrows are the common case.
        step.key = RateKey(uniform(random, 0, 5) % 4);
        break;
    case UserAction::TypeRate:
        step.text = randomRateText(random, rates);
        step.confirm = uniform(random, 0, 1) == 1;
        break;
    case UserAction::ChooseDirection:
        step.index = uniform(random, 0, 7);
        step.item = uniform(random, 0, 1);
        break;
    case UserAction::ChooseDirectionRow:
        step.index = uniform(random, 0, 255);
        break;
    case UserAction::ChooseOutput:
        step.index = uniform(random, 0, 7);
        break;
    case UserAction::TypeCount:
    case UserAction::TypeState:
        step.text = randomText(random, u"0123456789abcXYZäöß -"_s, 6);
        step.append = uniform(random, 0, 1) == 1;
        step.confirm = uniform(random, 0, 1) == 1;
        break;
    case UserAction::InjectFault:
        step.function = Functions[std::size_t(uniform(random, 0, int(Functions.size()) - 1))];
        step.status =
            FailureStatuses[std::size_t(uniform(random, 0, int(FailureStatuses.size()) - 1))];
        // One injected fault in three lasts until it is cleared.
        step.persistent = uniform(random, 0, 2) == 0;
        break;
    case UserAction::Unplug:
    case UserAction::Replug:
        // With no modules the range would be 0 to -1, which the distribution does not allow, so
        // the index stays 0 and the step is turned into ClearFaults below.
        step.index = moduleCount > 0 ? uniform(random, 0, moduleCount - 1) : 0;
        break;
    default:
        break;
    }
    // Without modules there is nothing to pull out.
    if ((step.action == UserAction::Unplug || step.action == UserAction::Replug) &&
        moduleCount == 0)
        step.action = UserAction::ClearFaults;
    return step;
}
