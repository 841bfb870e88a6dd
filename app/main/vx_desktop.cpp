/*
 * Implements the desktop port on Qt: a folder dialog opened without blocking, the clipboard, and
 * the system's URL handler. pickFolder() returns at once and delivers its answer through the
 * callback, which the dialog's own connections keep until the dialog is gone.
 */
#include "main/vx_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

namespace {

class SystemDesktop final : public VXDesktop {
public:
    explicit SystemDesktop(QWidget* context) : _context(context) {}

    void pickFolder(const QString& title, std::function<void(const QString&)> done) override
    {
        auto* dialog = new QFileDialog(_context ? _context->window() : nullptr, title);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // One answer whichever way the dialog ends.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& folder) {
            *answered = true;
            done(folder);
        });
        // finished also fires after a folder was picked; the shared flag keeps done from running a
        // second time with an empty text.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
            if (!*answered) {
                *answered = true;
                done(QString());
            }
        });
        dialog->open();
    }

    void copyText(const QString& text) override { QApplication::clipboard()->setText(text); }

    bool openUrl(const QUrl& url) override { return url.isValid() && QDesktopServices::openUrl(url); }

private:
    // Turns null when the widget is destroyed; a later pickFolder() then opens without a parent.
    QPointer<QWidget> _context;
};

} // namespace

std::unique_ptr<VXDesktop> makeSystemDesktop(QWidget* context) { return std::make_unique<SystemDesktop>(context); }
