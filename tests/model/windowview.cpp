// SPDX-License-Identifier: MIT
#include "windowview.h"

#include "main/tfrm_main.h"

#include <QAbstractItemView>
#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

// Reads the real window into a WindowView and compares two views through their text form. lines()
// renders each field as a labelled line, and differences() pairs the lines of both views by
// position, so a field takes part in the comparison only if lines() includes it.
QString flag(bool value) {
    return value ? u"yes"_s : u"no"_s;
}

QString row(const std::array<int, 8> &groups) {
    QStringList items;
    for (int line = 7; line >= 0; --line)
        items.append(QString::number(groups[std::size_t(line)]));
    return items.join(QLatin1Char(' '));
}

} // namespace

QStringList WindowView::lines() const {
    return {
        u"ED_count: "_s + count,
        u"ED_state: "_s + state,
        u"CB_Baud enabled: "_s + flag(rateEnabled),
        u"LAB_Baud enabled: "_s + flag(rateLabelEnabled),
        u"CB_Baud index: "_s + QString::number(rateIndex),
        u"CB_Baud text: "_s + rateText,
        u"CB_Baud entries: "_s + QString::number(rateEntries),
        u"CB_Baud popup open: "_s + flag(ratePopupOpen),
        u"PAN_Baud: "_s + rateCaption,
        u"BUT_BitMode: "_s + modeText,
        u"RG_D7..RG_D0: "_s + row(directions),
        u"RG2_D7..RG2_D0: "_s + row(outputs),
        u"other buttons: "_s + buttonTexts.join(u" | "_s),
        u"buttons enabled: "_s + flag(buttonsEnabled),
        u"modal window open: "_s + flag(modalOpen),
    };
}

WindowView readWindow(const TFRM_Main &f) {
    WindowView view;
    view.count = f.ED_count->text();
    view.state = f.ED_state->text();
    view.rateEnabled = f.CB_Baud->isEnabled();
    view.rateLabelEnabled = f.LAB_Baud->isEnabled();
    view.rateIndex = f.CB_Baud->currentIndex();
    view.rateText = f.CB_Baud->currentText();
    view.rateEntries = f.CB_Baud->count();
    view.ratePopupOpen = f.CB_Baud->view()->isVisible();
    view.rateCaption = f.PAN_Baud->caption();
    view.modeText = f.BUT_BitMode->text();
    for (int line = 0; line < 8; ++line) {
        view.directions[std::size_t(line)] = f.directionGroup(line)->itemIndex();
        view.outputs[std::size_t(line)] = f.outputGroup(line)->itemIndex();
    }
    // Keeps the order of PanelModel's button texts; swapping two entries here would make every
    // comparison fail.
    const QPushButton *const others[] = {f.but_search, f.but_open,   f.BUTT_ALL1,
                                         f.BUT_ALL0,   f.BUT_Setbit, f.BUT_discon};
    for (const QPushButton *button : others) {
        view.buttonTexts.append(button->text());
        // The flag starts out true, and a single disabled button turns it false for good.
        view.buttonsEnabled = view.buttonsEnabled && button->isEnabled();
    }
    // Handled apart from the others because its caption changes and is held in modeText.
    view.buttonsEnabled = view.buttonsEnabled && f.BUT_BitMode->isEnabled();
    view.modalOpen = QApplication::activeModalWidget() != nullptr;
    return view;
}

QStringList differences(const WindowView &expected, const WindowView &shown) {
    const QStringList wanted = expected.lines();
    const QStringList seen = shown.lines();
    QStringList result;
    // Both lists come from lines(), which always yields the same number of entries, so one index
    // serves both.
    for (qsizetype index = 0; index < wanted.size(); ++index) {
        if (wanted.at(index) != seen.at(index))
            result.append(QStringLiteral("expected \"%1\", shown \"%2\"")
                              .arg(wanted.at(index), seen.at(index)));
    }
    return result;
}
