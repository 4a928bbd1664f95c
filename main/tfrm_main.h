// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driver.h"
#include "tbutton.h"
#include "tcombobox.h"
#include "tpanel.h"
#include "tradiogroup.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <cstdint>

// The panel's one window: counting, opening and closing a module, its baud rate, the
// directions of lines D0 to D7 and their output levels. Every operation is one button (or the
// baud rate list) and at most one driver call; the outcome is written back into the window. A
// direction left unchosen makes no call: a message box says so.
//
// The class keeps the shape of the classic VCL form it stands for, in Qt's terms:
// - A published control is a public `*const` field with the control's name, made by its
//   member initialiser as a child of the window; TButton, TComboBox, TPanel and TRadioGroup
//   stand in for the classic controls of those names.
// - The form's stored layout (position, size, name) is the table in setUpControls(), and the
//   other properties follow it there.
// - An OnClick binding is a connection in connectHandlers(); the handler is a public slot
//   named after its control (but_searchClick) and gets the control as Sender, which none of
//   them looks at.
// - A radio group's ItemIndex is TRadioGroup::itemIndex() and setItemIndex(): -1 while
//   nothing is chosen, else the position of the chosen item.
// - Declaration order matters: members are made in the order they are declared, so the
//   window's font comes first (every control is made in it), and the controls come in the
//   order of the layout, which is the order of the window's children: a later control lies
//   above an earlier one where they overlap.
class TFRM_Main final : public QWidget {
    Q_OBJECT

    // Comes before the controls, so that each is made in the window's font: set afterwards,
    // the font would reach every control as a change, and each would be laid out twice, in
    // the application's font and again in the window's.
    const bool m_windowFontSet = setWindowFont();

public:
    explicit TFRM_Main(Driver &driver, QWidget *parent = nullptr);

    // The module that "öffnen" opens, counted from 0 in the driver's list; 0 unless set.
    void setDeviceNumber(int number) { m_deviceNumber = number; }
    // On a backend that looks for real modules: while the count field shows that none was
    // found, its tool tip and accessible description say how to try the panel on the
    // simulated module (NoModuleHint). Off unless set.
    void setHintWhenNoModule(bool hint) { m_hintWhenNoModule = hint; }
    static const QString NoModuleHint;

    // A driver's problem in the panel's words, as a control's tool tip and accessible
    // description say it, in German as the window speaks (windowReason()): what happened,
    // and what to do ("… erneut „öffnen“ drücken"; button is the one that made the failed
    // call, named where a give-back to the kernel refused that very call: "suchen" where the
    // count failed).
    static QString reasonText(const DriverProblem &problem, QStringView button = u"öffnen");
    // The same problem as the line on stderr says it (ProblemLines), in English as the
    // program's other lines there: "...; press "öffnen" again."
    static QString reasonLine(const DriverProblem &problem, QStringView button = u"öffnen");

    // The controls, in the order of the window's layout description.
    TButton *const but_search = new TButton(this);
    QLabel *const Label1 = new QLabel(this);
    TButton *const but_open = new TButton(this);
    QLabel *const Label2 = new QLabel(this);
    QLineEdit *const ED_count = new QLineEdit(this);
    QLineEdit *const ED_state = new QLineEdit(this);
    QLabel *const LAB_Baud = new QLabel(this);
    TComboBox *const CB_Baud = new TComboBox(this);
    TPanel *const PAN_Baud = new TPanel(this);
    QLabel *const Label3 = new QLabel(this);
    QLabel *const Label4 = new QLabel(this);
    QLabel *const Label5 = new QLabel(this);
    TRadioGroup *const RG_D7 = makeDirectionGroup(QStringLiteral("D7"));
    TRadioGroup *const RG_D6 = makeDirectionGroup(QStringLiteral("D6"));
    TRadioGroup *const RG_D5 = makeDirectionGroup(QStringLiteral("D5"));
    TRadioGroup *const RG_D0 = makeDirectionGroup(QStringLiteral("D0"));
    TRadioGroup *const RG_D1 = makeDirectionGroup(QStringLiteral("D1"));
    TRadioGroup *const RG_D2 = makeDirectionGroup(QStringLiteral("D2"));
    TRadioGroup *const RG_D3 = makeDirectionGroup(QStringLiteral("D3"));
    TRadioGroup *const RG_D4 = makeDirectionGroup(QStringLiteral("D4"));
    TButton *const BUT_BitMode = new TButton(this);
    TButton *const BUT_discon = new TButton(this);
    TButton *const BUT_Setbit = new TButton(this);
    TRadioGroup *const RG2_D5 = makeOutputGroup(QStringLiteral("D5"));
    TRadioGroup *const RG2_D7 = makeOutputGroup(QStringLiteral("D7"));
    TRadioGroup *const RG2_D6 = makeOutputGroup(QStringLiteral("D6"));
    TRadioGroup *const RG2_D0 = makeOutputGroup(QStringLiteral("D0"));
    TRadioGroup *const RG2_D1 = makeOutputGroup(QStringLiteral("D1"));
    TRadioGroup *const RG2_D2 = makeOutputGroup(QStringLiteral("D2"));
    TRadioGroup *const RG2_D3 = makeOutputGroup(QStringLiteral("D3"));
    TRadioGroup *const RG2_D4 = makeOutputGroup(QStringLiteral("D4"));
    TButton *const BUTT_ALL1 = new TButton(this);
    TButton *const BUT_ALL0 = new TButton(this);

    // The group of line Dn (n from 0 to 7) in the upper row, which chooses its direction, and
    // in the lower row, which chooses its output level.
    TRadioGroup *directionGroup(int line) const;
    TRadioGroup *outputGroup(int line) const;

public Q_SLOTS:
    // The operations, one per clickable control.
    void but_searchClick(QObject *Sender);
    void but_openClick(QObject *Sender);
    void CB_BaudClick(QObject *Sender);
    void BUT_BitModeClick(QObject *Sender);
    void BUTT_ALL1Click(QObject *Sender);
    void BUT_ALL0Click(QObject *Sender);
    void BUT_disconClick(QObject *Sender);
    void BUT_SetbitClick(QObject *Sender);

private:
    bool setWindowFont();
    TRadioGroup *makeDirectionGroup(const QString &caption);
    TRadioGroup *makeOutputGroup(const QString &caption);
    void setUpWindow();
    void setUpControls();
    void setUpTabOrder();
    void connectHandlers();
    // The groups of one row, indexed by line: element n belongs to Dn.
    std::array<TRadioGroup *, 8> directionGroups() const;
    std::array<TRadioGroup *, 8> outputGroups() const;
    void writeOutputs(std::uint8_t levels);
    // After control was given the outcome of a call: where the call failed for a reason the
    // driver knows (its lastProblem(), worded by reasonText()), that reason becomes the control's
    // tool tip and accessible description; any other outcome takes them away. (A text the user
    // types over a field's failure text takes them away too: connectHandlers().) button is the
    // one that tries the call once more.
    void showReason(QWidget *control, FT_STATUS status, QStringView button = u"öffnen");
    // The same place for a note that is no failure's reason.
    void showHint(QWidget *control, const QString &hint);

    Driver &m_driver;
    int m_deviceNumber = 0;
    bool m_hintWhenNoModule = false;
    // The handle of the module opened last; written by the driver's open only.
    FT_HANDLE DeviceHandle = nullptr;
};
