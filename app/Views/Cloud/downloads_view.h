// The Downloads page: the store's folders (opening to show their files) and loose files, while
// the user is signed in. A folder row shows its entry count and a menu (Import Patch, Import File,
// Delete); a file row shows its import and delete icons while the pointer is over it, and a patch
// file's audition button between them (kept in sight while that file is heard). It follows the
// Downloads controller's signals.
#pragma once

#include "Views/Cloud/downloads_controller.h"

#include <QList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

class DownloadsView : public QWidget {
    Q_OBJECT
public:
    explicit DownloadsView(DownloadsServices services, QWidget* parent = nullptr);
    ~DownloadsView() override;

    DownloadsController& controller() const { return *_controller; }
    // The rows shown now, top to bottom (folder headers, their files when open, loose files).
    QList<QWidget*> rows() const { return _rows; }
    QWidget* rowFor(const QString& path) const;

private:
    void rebuild();

    DownloadsController* _controller;
    QScrollArea* _scroll;
    QWidget* _holder;
    QVBoxLayout* _column;
    QList<QWidget*> _rows;
};

// The audition button of one patch file: the listen picture, or the stop picture while this file
// is heard; a tap starts or ends the audition.
class PreListenerBtn : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSide = 26;

    PreListenerBtn(DownloadsController& controller, QString path, QWidget* parent = nullptr);

    const QString& path() const { return _path; }
    // Shows the stop picture (this file is heard).
    bool showsStop() const { return _stop; }

Q_SIGNALS:
    void stopShownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void refresh();

    DownloadsController& _controller;
    QString _path;
    bool _stop = false;
};

// One row of the tree: a folder header or a file.
class DownloadsRow : public QWidget {
    Q_OBJECT
public:
    DownloadsRow(DownloadsController& controller, DownloadsController::Entry entry, bool header, bool expanded,
                 int index, QWidget* parent = nullptr);

    const DownloadsController::Entry& entry() const { return _entry; }
    QString displayName() const;
    // Where the controls lie (a header: the more button; a file: the import and delete icons).
    QRectF moreRect() const;
    QRectF importRect() const;
    QRectF listenRect() const;
    QRectF deleteRect() const;
    bool hovered() const { return _hover; }
    // A patch file's audition button (none for folders and clone files, or without the service).
    PreListenerBtn* listenButton() const { return _listen; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void openMenu();
    void placeListenButton();

    DownloadsController& _controller;
    DownloadsController::Entry _entry;
    bool _header;
    bool _expanded;
    int _index;
    bool _hover = false;
    PreListenerBtn* _listen = nullptr;
};
