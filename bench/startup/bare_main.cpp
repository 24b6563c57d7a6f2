// The baseline: the least a Qt Widgets program does to show a main window.
#include "app/FirstPaintReporter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Tovix")));
    window.resize(1200, 1000);
    reportFirstPaint(&window);
    window.show();
    return app.exec();
}
