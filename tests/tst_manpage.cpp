// SPDX-License-Identifier: MIT
// The manual pages orvant-panel(1), orvant-io(1) and orvant-module-check(1): each documents
// every option its program's --help prints, the panel's page every backend --driver takes (as
// the README's table of options does) and the two tools, and man formats each without a
// warning.

#include "toolrun.h"

#include "app/backends.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One option as --help prints it: "-h", "--driver", with the name of its value if it takes one.
struct HelpOption {
    QString name;
    QString value;
};

// The options of --help: the lines that start, indented, with a dash, up to the gap before the
// description ("  -v, --version    Displays ...", "  --driver <name>  Driver ...").
QList<HelpOption> helpOptions(const QString &help) {
    static const QRegularExpression line(u"^  (-\\S.*?)(?:\\s{2,}|$)"_s,
                                         QRegularExpression::MultilineOption);
    QList<HelpOption> options;
    for (const QRegularExpressionMatch &match : line.globalMatch(help)) {
        for (const QString &form : match.captured(1).split(u", "_s)) {
            const QString name = form.section(u' ', 0, 0);
            const QString value = form.section(u' ', 1).remove(u'<').remove(u'>');
            options.append({name, value});
        }
    }
    return options;
}

// The page's source with the escapes that can stand in an option name undone: "\-" is a minus,
// "\f." switches the font.
QString plainRoff(const QString &source) {
    QString text = source;
    text.replace(u"\\-"_s, u"-"_s);
    static const QRegularExpression font(u"\\\\f[BIRP]"_s);
    text.remove(font);
    return text;
}

// The lines of one section, from its .SH heading up to the next.
QString section(const QString &page, const QString &heading) {
    const qsizetype start = page.indexOf(u"\n.SH "_s + heading + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(u"\n.SH "_s, start + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

// The option as a word of its own: "--help" is not found in "--help-all".
QRegularExpression optionWord(const QString &name) {
    return QRegularExpression(u"(?<![\\w-])"_s + QRegularExpression::escape(name) +
                              u"(?![\\w-])"_s);
}

} // namespace

// One program and its page.
struct Page {
    QString program;
    // The variable that names the built program.
    const char *binary;
    // Options its --help must show, so that the reading of --help is known to work.
    QStringList expected;
    QString text;
    QList<HelpOption> options;

    QString path() const {
        return qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/packaging/"_s + program + u".1"_s;
    }
};

class tst_ManPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void optionDocumented_data();
    void optionDocumented();
    void backendDocumented_data();
    void backendDocumented();
    void panelPointsToTheTools();
    void formatsWithoutWarnings_data();
    void formatsWithoutWarnings();

private:
    QList<Page> m_pages{
        {u"orvant-panel"_s,
         "ORVANT_PANEL_BINARY",
         {u"--help"_s, u"--version"_s, u"--driver"_s, u"--modules"_s, u"--trace"_s},
         {},
         {}},
        {u"orvant-io"_s,
         "ORVANT_IO_BINARY",
         {u"--help"_s, u"--driver"_s, u"--serial"_s, u"--usb-path"_s, u"--json"_s},
         {},
         {}},
        {u"orvant-module-check"_s,
         "ORVANT_MODULE_CHECK_BINARY",
         {u"--help"_s, u"--device"_s, u"--driver"_s, u"--fault"_s},
         {},
         {}},
    };
};

void tst_ManPage::initTestCase() {
    for (Page &page : m_pages) {
        QFile file(page.path());
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(page.path()));
        page.text = plainRoff(QString::fromUtf8(file.readAll()));

        const ToolRun help = runTool(qEnvironmentVariable(page.binary), {u"--help"_s});
        QVERIFY2(help.exitCode == 0, qPrintable(help.report()));
        page.options = helpOptions(help.out);
        // The reading of --help finds what it must, so that the rows below are the real
        // options.
        QStringList names;
        for (const HelpOption &option : page.options)
            names.append(option.name);
        for (const QString &expected : page.expected)
            QVERIFY2(names.contains(expected), qPrintable(help.out));
    }
}

void tst_ManPage::optionDocumented_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    for (qsizetype index = 0; index < m_pages.size(); ++index)
        for (const HelpOption &option : m_pages.at(index).options)
            QTest::addRow("%s %s", qPrintable(m_pages.at(index).program), qPrintable(option.name))
                << int(index) << option.name << option.value;
}

void tst_ManPage::optionDocumented() {
    // Each option has an item of its own under OPTIONS (".TP" and the option on the next line,
    // with its value if it takes one), and stands in the SYNOPSIS.
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QString, value);
    const QString &text = m_pages.at(page).text;
    const QString options = section(text, u"OPTIONS"_s);
    QVERIFY2(!options.isEmpty(), "no OPTIONS section");
    const QStringList lines = options.split(u'\n');
    QString item;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        if (lines.at(index - 1) == u".TP"_s && optionWord(name).match(lines.at(index)).hasMatch())
            item = lines.at(index);
    }
    QVERIFY2(!item.isEmpty(), qPrintable(name + u" has no item under OPTIONS"_s));
    if (!value.isEmpty()) {
        const QString after = item.mid(item.indexOf(name) + name.size());
        QVERIFY2(after.contains(QRegularExpression(u"\\w"_s)),
                 qPrintable(u"no value after "_s + name + u": "_s + item));
    }
    QVERIFY2(optionWord(name).match(section(text, u"SYNOPSIS"_s)).hasMatch(),
             qPrintable(name + u" is not in the SYNOPSIS"_s));
}

void tst_ManPage::backendDocumented_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("help");
    for (const Backend &backend : backends())
        QTest::newRow(backend.name) << backend.displayName() << QString::fromUtf8(backend.help);
}

void tst_ManPage::backendDocumented() {
    // The page lists it under --driver as an item of its own (".TP", ".B name", and a text
    // that starts with what --help says of it), and the README's row of --driver in its table
    // of options names it with the same words: `name` (help).
    QFETCH(QString, name);
    QFETCH(QString, help);
    const QStringList lines = section(m_pages.first().text, u"OPTIONS"_s).split(u'\n');
    QString described;
    for (qsizetype index = 2; index < lines.size(); ++index) {
        if (lines.at(index - 2) == u".TP"_s && lines.at(index - 1) == u".B "_s + name)
            described = lines.at(index);
    }
    QVERIFY2(!described.isEmpty(), qPrintable(name + u" has no item under OPTIONS"_s));
    QVERIFY2(described.startsWith(help), qPrintable(described));

    const QString readmePath = qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/README.md"_s;
    QFile readme(readmePath);
    QVERIFY2(readme.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(readmePath));
    QString row;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(u'\n')) {
        if (line.startsWith(u"| `--driver "_s))
            row = line;
    }
    QVERIFY2(!row.isEmpty(), "no row of --driver in the README's table of options");
    QVERIFY2(row.contains(u'`' + name + u"` ("_s + help + u')'), qPrintable(row));
}

void tst_ManPage::panelPointsToTheTools() {
    const QString seeAlso = section(m_pages.first().text, u"SEE ALSO"_s);
    for (const QString &tool : {u"orvant-io"_s, u"orvant-module-check"_s})
        QVERIFY2(seeAlso.contains(u".BR "_s + tool + u" (1)"_s), qPrintable(seeAlso));
}

void tst_ManPage::formatsWithoutWarnings_data() {
    QTest::addColumn<QString>("path");
    for (const Page &page : m_pages)
        QTest::newRow(qPrintable(page.program)) << page.path();
}

void tst_ManPage::formatsWithoutWarnings() {
    // As Debian's package checker formats it.
    QFETCH(QString, path);
    const QString man = findTool(u"man"_s);
    if (man.isEmpty())
        QSKIP("man is not installed (Debian package man-db)");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    environment.insert(u"MANWIDTH"_s, u"80"_s);
    const ToolRun run =
        runTool(man, {u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-l"_s, u"-Tutf8"_s, u"-Z"_s, path},
                60000, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QVERIFY2(run.err.trimmed().isEmpty(), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(tst_ManPage)
#include "tst_manpage.moc"
