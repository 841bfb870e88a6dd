#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("QX-720 Editor");
    QApplication::setOrganizationName("Velmora");
    // The editor's screens are not built yet; the window says so instead of staying empty.
    QLabel window("QX-720 Editor\n\nThe editor's screens are still being built.");
    window.setAlignment(Qt::AlignCenter);
    window.setMinimumSize(1300, 740);
    window.show();
    return app.exec();
}
