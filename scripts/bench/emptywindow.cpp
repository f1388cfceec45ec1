// The floor Keldrin's start is measured against: Qt Quick's smallest window of the same size with
// one line of text, on the same Qt and renderer. Usage: emptywindow FILE.qml
#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.resize(420, 600);
    view.show();
    return app.exec();
}
