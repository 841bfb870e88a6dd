#include "Views/Global/update/firmware_page.h"

#include "Views/Global/update/firmware_page_controller.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/common/vx_red_dot.h"
#include "Widgets/common/vx_scroll_style.h"
#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/settings_rows/vx_text_but_row.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kText(0xCC, 0xCC, 0xCC);
const QColor kNote(0x99, 0x99, 0x99);

VXText* rowText(const QString& t, QColor colour = kText, int lines = 0)
{
    auto* w = new VXText(t);
    w->setFontSize(14);
    w->setColor(colour);
    w->setMaxLines(lines);
    return w;
}

// A picture of the artwork resolver in a fixed box, drawn whole (its aspect kept).
class Picture : public QWidget {
public:
    Picture(QString path, double w, double h) : _path(std::move(path)) { VXScaled::fixedSize(this, w, h); }
    void setPath(const QString& path)
    {
        _path = path;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VXArtwork::paint(p, QRectF(rect()), _path);
    }

private:
    QString _path;
};

// The browse button: the folder picture on a bordered face.
class BrowseButton : public QAbstractButton {
public:
    BrowseButton()
    {
        setCursor(Qt::PointingHandCursor);
        VXScaled::fixedSize(this, 40, 35);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(isDown() ? VXColors::appMain() : QColor(0x66, 0x66, 0x66), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const double s = std::min(width(), height()) * 0.62;
        VXArtwork::paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                         QStringLiteral("assets/image/global/global_settings_btn_brow.png"), VXColors::appMain());
    }
};

// "Download firmware >": text in the accent colour.
class LinkButton : public QAbstractButton {
public:
    explicit LinkButton(const QString& text)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        VXScaled::fixedSize(this, 300, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(VXFonts::font(14));
        p.setPen(VXColors::appMain());
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

FirmwarePage::FirmwarePage(FirmwarePageController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("firmwarePageBody"));
    // The scroll area's style sheet would paint the page white: the body stays see-through.
    content->setStyleSheet(QStringLiteral("#firmwarePageBody { background: transparent; }"));
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    vxStyleScrollArea(scroll, 4);
    auto* column = new QVBoxLayout(content);
    VXScaled::margins(column, 50, 30, 50, 30);
    VXScaled::spacing(column, 15);

    auto* versionLine = new QHBoxLayout;
    _version = GlobalWidgets::getTextButWidget(0, controller.currentVersionText(), vxTr(QStringLiteral("Check Update")),
                                               [&controller](bool) { controller.checkUpdate(); });
    versionLine->addWidget(_version);
    _dot = new VXRedDot;
    versionLine->addWidget(_dot, 0, Qt::AlignTop);
    versionLine->addStretch(1);
    column->addLayout(versionLine);
    column->addWidget(GlobalWidgets::getLine());

    column->addWidget(rowText(vxTr(QStringLiteral("Please select the firmware file (.bin), and click the \"Update Now\" button."))));
    // clang-format off
    column->addWidget(rowText(vxTr(QStringLiteral("Note: The device will reboot once. A \"Device Disconnected\" message will occur after reboot, which is normal. Please wait for a few seconds.")), kNote));
    // clang-format on

    auto* pathLine = new QHBoxLayout;
    VXScaled::spacing(pathLine, 10);
    auto* path = new VXEntryField;
    path->setPlaceholderText(QStringLiteral("1"));
    VXScaled::fixedSize(path, 550, 35);
    VXScaled::font(path, 14);
    path->setStyleSheet(QStringLiteral("QLineEdit { background: #17181A; color: #CCCCCC; border: 1px solid #444444; "
                                       "border-radius: 4px; padding: 0 8px; }"));
    _path = path;
    connect(_path, &QLineEdit::textEdited, &controller, &FirmwarePageController::setPathText);
    pathLine->addWidget(_path);
    _browse = new BrowseButton;
    _browse->setObjectName(QStringLiteral("firmwareBrowse"));
    connect(_browse, &QAbstractButton::clicked, &controller, &FirmwarePageController::browse);
    pathLine->addWidget(_browse);
    pathLine->addStretch(1);
    column->addLayout(pathLine);

    _picked = GlobalWidgets::getTextButWidget(0, controller.pickedVersionText(), vxTr(QStringLiteral("Update Now")),
                                              [&controller](bool) { controller.updateNow(); });
    column->addWidget(_picked);
    column->addWidget(GlobalWidgets::getLine());

    column->addWidget(rowText(vxTr(QStringLiteral("Please follow the steps below if you can't update firmware for your device:"))));
    _picture = new Picture(controller.instructionPicture(), 450, 150);
    column->addWidget(_picture);
    column->addWidget(rowText(vxTr(QStringLiteral("1, Turn the unit off while keeping USB connection.")), kNote));
    _stepTwo = rowText(vxTr(controller.stepTwoText()), kNote);
    column->addWidget(_stepTwo);
    // clang-format off
    column->addWidget(rowText(vxTr(QStringLiteral("3, Launch Oriska II Editor software and click \"Firmware Update\" button. Browse and choose your firmware file in the popped out window, then click \"Update now\". Restart your device after updating your firmware, and DONE!")), kNote));
    // clang-format on
    _support = new LinkButton(vxTr(QStringLiteral("Download firmware >")));
    connect(_support, &QAbstractButton::clicked, &controller, &FirmwarePageController::openSupportPage);
    column->addWidget(_support);
    column->addStretch(1);

    connect(&controller, &FirmwarePageController::changed, this, &FirmwarePage::refresh);
    refresh();
}

QAbstractButton* FirmwarePage::checkButton() const { return _version->button(); }
QLineEdit* FirmwarePage::pathField() const { return _path; }
QAbstractButton* FirmwarePage::updateNowButton() const { return _picked->button(); }
QString FirmwarePage::versionText() const { return _version->label(); }
QString FirmwarePage::pickedVersionText() const { return _picked->label(); }

void FirmwarePage::refresh()
{
    _version->refresh({0, _controller.currentVersionText(), vxTr(QStringLiteral("Check Update")),
                       [c = &_controller](bool) { c->checkUpdate(); }});
    _dot->setVisible(_controller.hasNewFirmware());
    // Only a path the controller holds that differs from what the field shows is put back (the
    // picked file); the user's own typing is left alone.
    if (_path->text() != _controller.path())
        _path->setText(_controller.path());
    _picked->refresh({0, _controller.pickedVersionText(), vxTr(QStringLiteral("Update Now")),
                      [c = &_controller](bool) { c->updateNow(); }});
    static_cast<Picture*>(_picture)->setPath(_controller.instructionPicture());
    _stepTwo->setText(vxTr(_controller.stepTwoText()));
}
