// SPDX-License-Identifier: MIT
// screen_grab FILE: saves what the X server in DISPLAY shows as a PNG picture, for the tests
// on a Wayland compositor nested in that server (tests/desktopsession.sh), whose output it
// shows. Exit code 0 when the picture was saved.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("Usage: screen_grab FILE\n", stderr);
        return 2;
    }
    // The X server's screen, whatever platform the test itself runs on.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    const QGuiApplication app(argc, argv);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    return !screen.isNull() && screen.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
