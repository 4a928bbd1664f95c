// SPDX-License-Identifier: MIT
#include "testmain.h"

#include <QMetaMethod>
#include <QStringList>

// Takes the "-except name" pairs out of the command line and hands the rest to Qt Test. Without
// such a pair the arguments pass through unchanged; otherwise the remaining test functions are
// appended by name.
int execTestsExcept(QObject &testObject, int argc, char **argv) {
    QStringList arguments;
    QStringList left;
    for (int index = 0; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        // An "-except" with no name after it is passed on to Qt Test like other arguments.
        if (argument == u"-except" && index + 1 < argc)
            left.append(QString::fromLocal8Bit(argv[++index]));
        else
            arguments.append(argument);
    }
    if (left.isEmpty())
        return QTest::qExec(&testObject, arguments);
    // Name every other test function; Qt Test then runs those only.
    const QMetaObject *meta = testObject.metaObject();
    // Starting at methodOffset() leaves out the slots inherited from QObject.
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0 || name.endsWith(u"_data") || left.contains(name) ||
            name == u"initTestCase" || name == u"cleanupTestCase" || name == u"init" ||
            name == u"cleanup")
            continue;
        arguments.append(name);
    }
    return QTest::qExec(&testObject, arguments);
}
