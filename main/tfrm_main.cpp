// SPDX-License-Identifier: MIT
#include "tfrm_main.h"

#include "baudrates.h"
#include "driver/driverreport.h"
#include "windowreason.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QRadioButton>

namespace {

// The client area that an outer size of 418 x 350 leaves inside a 4-pixel frame with a
// 19-pixel caption. tests/windowlayout.sh reads this line as it stands, as it reads the
// layout table below.
constexpr QSize ClientSize(410, 323);
constexpr QPoint WindowPosition(192, 114);

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void makeBold(QWidget *widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// The tool tip, and what a screen reader reads as the control's description. Each is set only
// when it changes: every set tells the widget and the accessibility layer, which an operation
// that succeeds time after time would otherwise pay for on every call.
void setReason(QWidget *control, const QString &reason) {
    if (control->toolTip() != reason)
        control->setToolTip(reason);
    if (control->accessibleDescription() != reason)
        control->setAccessibleDescription(reason);
}

} // namespace

TFRM_Main::TFRM_Main(Driver &driver, QWidget *parent)
    : QWidget(parent)
    , m_driver(driver) {
    setUpWindow();
    setUpControls();
    setUpTabOrder();
    connectHandlers();
}

bool TFRM_Main::setWindowFont() {
    setFont(windowFont());
    return true;
}

// The item letters are clipped in the 25-pixel groups, and "E" of the upper row is the output
// choice; a screen reader reads what each item does instead ("D7 Ausgang", "D7 Eingang", and
// "D7 auf 1" in the lower row), while the window shows the letters.
TRadioGroup *TFRM_Main::makeDirectionGroup(const QString &caption) {
    auto *group = new TRadioGroup(caption, {QStringLiteral("E"), QStringLiteral("A")}, this);
    group->itemButton(0)->setAccessibleName(caption + QStringLiteral(" Ausgang"));
    group->itemButton(1)->setAccessibleName(caption + QStringLiteral(" Eingang"));
    return group;
}

TRadioGroup *TFRM_Main::makeOutputGroup(const QString &caption) {
    auto *group = new TRadioGroup(caption, {QStringLiteral("E")}, this);
    group->itemButton(0)->setAccessibleName(caption + QStringLiteral(" auf 1"));
    return group;
}

void TFRM_Main::setUpWindow() {
    setObjectName(QStringLiteral("FRM_Main"));
    setWindowTitle(QStringLiteral("ORVANT-Testprogramm - Morlanik"));
    // The application's icon when it has one: decoding the picture once is enough.
    const QIcon applicationIcon = QApplication::windowIcon();
    setWindowIcon(applicationIcon.isNull()
                      ? QIcon(QStringLiteral(":/orvant-panel/orvant-panel-32.png"))
                      : applicationIcon);
    resize(ClientSize);
    move(WindowPosition);
}

void TFRM_Main::setUpControls() {
    struct Placement {
        QWidget *control;
        const char *name;
        QRect geometry;
    };
    // The layout table. Read by tests/windowlayout.sh, for the test that clicks the Windows
    // program's real window: one row per line, as '{control, "name", {x, y, width, height}},'.
    // tst_window checks the script's reading of it against the window.
    const Placement placements[] = {
        {but_search, "but_search", {16, 20, 75, 22}},
        {Label1, "Label1", {104, 25, 152, 13}},
        {but_open, "but_open", {16, 48, 75, 22}},
        {Label2, "Label2", {137, 53, 119, 13}},
        {ED_count, "ED_count", {272, 21, 81, 21}},
        {ED_state, "ED_state", {272, 49, 81, 21}},
        {LAB_Baud, "LAB_Baud", {15, 88, 129, 13}},
        {CB_Baud, "CB_Baud", {160, 84, 81, 21}},
        {PAN_Baud, "PAN_Baud", {272, 84, 81, 20}},
        {Label3, "Label3", {123, 133, 42, 13}},
        {Label4, "Label4", {126, 148, 39, 13}},
        {Label5, "Label5", {16, 132, 87, 26}},
        {RG_D7, "RG_D7", {172, 120, 25, 49}},
        {RG_D6, "RG_D6", {195, 120, 25, 49}},
        {RG_D5, "RG_D5", {218, 120, 25, 49}},
        {RG_D0, "RG_D0", {330, 120, 25, 49}},
        {RG_D1, "RG_D1", {308, 120, 25, 49}},
        {RG_D2, "RG_D2", {287, 120, 25, 49}},
        {RG_D3, "RG_D3", {264, 120, 25, 49}},
        {RG_D4, "RG_D4", {241, 120, 25, 49}},
        {BUT_BitMode, "BUT_BitMode", {176, 176, 177, 22}},
        {BUT_discon, "BUT_discon", {16, 280, 337, 22}},
        {BUT_Setbit, "BUT_Setbit", {176, 248, 177, 22}},
        {RG2_D5, "RG2_D5", {218, 208, 25, 33}},
        {RG2_D7, "RG2_D7", {172, 208, 25, 33}},
        {RG2_D6, "RG2_D6", {195, 208, 25, 33}},
        {RG2_D0, "RG2_D0", {330, 208, 25, 33}},
        {RG2_D1, "RG2_D1", {308, 208, 25, 33}},
        {RG2_D2, "RG2_D2", {287, 208, 25, 33}},
        {RG2_D3, "RG2_D3", {264, 208, 25, 33}},
        {RG2_D4, "RG2_D4", {241, 208, 25, 33}},
        {BUTT_ALL1, "BUTT_ALL1", {16, 216, 113, 22}},
        {BUT_ALL0, "BUT_ALL0", {16, 248, 113, 22}},
    };
    for (const Placement &placement : placements) {
        placement.control->setObjectName(QLatin1String(placement.name));
        placement.control->setGeometry(placement.geometry);
    }

    but_search->setText(QStringLiteral("suchen"));
    but_open->setText(QStringLiteral("öffnen"));
    BUT_BitMode->setText(QStringLiteral("Konfiguration programmieren"));
    BUT_discon->setText(QStringLiteral("Trennen"));
    BUT_Setbit->setText(QStringLiteral("Setzen der Ausgänge"));
    BUTT_ALL1->setText(QStringLiteral("Alle Ausgänge auf 1"));
    BUT_ALL0->setText(QStringLiteral("Alle Ausgänge auf 0"));

    ED_count->setText(QStringLiteral("Anzahl"));
    ED_state->setText(QStringLiteral("Zustand"));

    Label1->setText(QStringLiteral("Anzahl der Tavril-Module: "));
    Label2->setText(QStringLiteral("Zustand des Moduls:"));
    LAB_Baud->setText(QStringLiteral("Auswahl der Baudrate:"));
    Label3->setText(QStringLiteral("Ausgang"));
    Label4->setText(QStringLiteral("Eingang"));
    Label5->setText(QStringLiteral("Status der Datenleitungen"));
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QWidget *bold : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                          static_cast<QWidget *>(LAB_Baud), static_cast<QWidget *>(Label5)})
        makeBold(bold);
    LAB_Baud->setEnabled(false);
    // Single-line labels size themselves to their text, as classic labels do: where the
    // desktop lacks the window's font, a wider substitute must not cut the caption off.
    for (QLabel *label : {Label1, Label2, LAB_Baud, Label3, Label4}) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
        if (needed > label->width())
            label->resize(needed, label->height());
    }

    for (const std::uint32_t rate : BaudRates)
        CB_Baud->addItem(QString::number(rate));
    CB_Baud->setCurrentIndex(-1);
    CB_Baud->setEditText(QStringLiteral("CB_Baud"));
    CB_Baud->setEnabled(false);

    QPalette panelPalette = PAN_Baud->palette();
    panelPalette.setColor(QPalette::Window, Qt::white);
    panelPalette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    PAN_Baud->setPalette(panelPalette);
    makeBold(PAN_Baud);
}

void TFRM_Main::setUpTabOrder() {
    QWidget *const chain[] = {
        but_search,  but_open,   ED_count,   ED_state, CB_Baud,   PAN_Baud, RG_D7,
        RG_D6,       RG_D5,      RG_D0,      RG_D1,    RG_D2,     RG_D3,    RG_D4,
        BUT_BitMode, BUT_discon, BUT_Setbit, RG2_D5,   RG2_D7,    RG2_D6,   RG2_D0,
        RG2_D1,      RG2_D2,     RG2_D3,     RG2_D4,   BUTT_ALL1, BUT_ALL0,
    };
    // A radio group takes part through its item buttons, in their order.
    QWidgetList stops;
    for (QWidget *control : chain) {
        if (auto *group = qobject_cast<TRadioGroup *>(control)) {
            for (int index = 0; index < group->itemCount(); ++index)
                stops.append(static_cast<QWidget *>(group->itemButton(index)));
        } else {
            stops.append(control);
        }
    }
    for (qsizetype index = 1; index < stops.size(); ++index)
        setTabOrder(stops.at(index - 1), stops.at(index));
}

void TFRM_Main::connectHandlers() {
    connect(but_search, &QPushButton::clicked, this, [this] { but_searchClick(but_search); });
    connect(but_open, &QPushButton::clicked, this, [this] { but_openClick(but_open); });
    connect(CB_Baud, &TComboBox::listChoice, this, [this] { CB_BaudClick(CB_Baud); });
    connect(BUT_BitMode, &QPushButton::clicked, this, [this] { BUT_BitModeClick(BUT_BitMode); });
    connect(BUTT_ALL1, &QPushButton::clicked, this, [this] { BUTT_ALL1Click(BUTT_ALL1); });
    connect(BUT_ALL0, &QPushButton::clicked, this, [this] { BUT_ALL0Click(BUT_ALL0); });
    connect(BUT_discon, &QPushButton::clicked, this, [this] { BUT_disconClick(BUT_discon); });
    connect(BUT_Setbit, &QPushButton::clicked, this, [this] { BUT_SetbitClick(BUT_Setbit); });
    // A text the user types over a failure text takes its reason with it.
    for (QLineEdit *field : {ED_count, ED_state})
        connect(field, &QLineEdit::textEdited, this, [field] { setReason(field, QString()); });
}

std::array<TRadioGroup *, 8> TFRM_Main::directionGroups() const {
    return {RG_D0, RG_D1, RG_D2, RG_D3, RG_D4, RG_D5, RG_D6, RG_D7};
}

std::array<TRadioGroup *, 8> TFRM_Main::outputGroups() const {
    return {RG2_D0, RG2_D1, RG2_D2, RG2_D3, RG2_D4, RG2_D5, RG2_D6, RG2_D7};
}

TRadioGroup *TFRM_Main::directionGroup(int line) const {
    return directionGroups().at(std::size_t(line));
}

TRadioGroup *TFRM_Main::outputGroup(int line) const {
    return outputGroups().at(std::size_t(line));
}

void TFRM_Main::showReason(QWidget *control, FT_STATUS status, QStringView button) {
    setReason(control, status == FT_OK ? QString() : reasonText(m_driver.lastProblem(), button));
}

namespace {

// What another program holds the user gets back by opening again, whichever control showed
// it; a give-back that still runs refuses the very call that was made, and that is the one to
// make again, as is one that the kernel held past its bound.
QStringView retryButton(const DriverProblem &problem, QStringView button) {
    return problem.kind == DriverProblemKind::GivingBack ||
                   problem.kind == DriverProblemKind::KernelBusy
               ? button
               : u"öffnen";
}

} // namespace

void TFRM_Main::showHint(QWidget *control, const QString &hint) {
    setReason(control, hint);
}

QString TFRM_Main::reasonText(const DriverProblem &problem, QStringView button) {
    return windowReason(problem, retryButton(problem, button));
}

QString TFRM_Main::reasonLine(const DriverProblem &problem, QStringView button) {
    return problemSentence(problem,
                           QStringLiteral("press \"%1\" again").arg(retryButton(problem, button)));
}
