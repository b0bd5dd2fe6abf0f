#include <QApplication>

#include <csignal>

#include "app/mainwindow.h"

int main(int argc, char *argv[])
{
    // A write past the user's file-size limit then fails with EFBIG like any
    // other failed write, and is put back and reported, instead of ending
    // the tool part-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
