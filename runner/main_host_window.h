// The runner's main window and its start-up chores. The window is created hidden and stays so
// until the app shows it (at its saved size); closing it ends the program.
#pragma once

#include <QMainWindow>
#include <QString>

class MainHostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainHostWindow(QWidget* parent = nullptr);
};

namespace VXRunner {

// The program's names, which also name its folders.
void setApplicationNames();

// The native library writes its diagnostic log below the process's working folder. Before
// anything can log, the working folder becomes the app's own log folder ("logs" in the
// application's local data folder, made with owner-only rights), so no stray folder appears
// where the editor was started. Returns the folder, or an empty text when it could not be used
// (the working folder is then left as it was).
QString enterLogFolder();

} // namespace VXRunner
