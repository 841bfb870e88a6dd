/*
 * Prepares the process around a window that is shown later; the names must be set before the log
 * folder is entered, because Qt builds the data folder's path from them.
 */
#include "main_host_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

// main() holds the window on its stack, so Qt must not delete it on closing.
MainHostWindow::MainHostWindow(QWidget* parent) : QMainWindow(parent)
{
    // Nothing shows before the app has read its saved window size and shows the window itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void VXRunner::setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("QX-720 Editor"));
}

QString VXRunner::enterLogFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        return {};
    const QString logs = data + QStringLiteral("/logs");
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The steps stop at the first failure and the working folder changes last, so a failure leaves
    // it untouched.
    if (!QDir().mkpath(logs) || !QFile::setPermissions(data, ownerOnly) || !QFile::setPermissions(logs, ownerOnly) ||
        !QDir::setCurrent(logs)) {
        std::fprintf(stderr, "qx720: the log folder %s cannot be used; the native log stays off\n", qPrintable(logs));
        return {};
    }
    return logs;
}
