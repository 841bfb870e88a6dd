// The desktop's services a screen may use besides dialogs: a folder picker, the clipboard and the
// browser. Controllers are handed this port, so tests script the picker and record what would have
// been copied or opened, and no test reaches the real desktop.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

class VXDesktop {
public:
    virtual ~VXDesktop() = default;
    // Lets the user pick a folder; `done` gets it, or an empty text when the user cancelled. It
    // returns at once (no nested event loop); `done` runs later on the UI thread.
    virtual void pickFolder(const QString& title, std::function<void(const QString& folder)> done) = 0;
    virtual void copyText(const QString& text) = 0;
    // Opens the address in the browser when the system can; false when it cannot.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The real desktop: a non-modal folder dialog over `context`'s window, the system clipboard and
// the system's URL handler.
std::unique_ptr<VXDesktop> makeSystemDesktop(QWidget* context);
