// The model notes column at the right of the lower box: open (180 wide) it shows the announced
// model's icon and description; closed it is a 48 x 48 button. Opening and closing animate over
// 500 ms (ease-in-sine); the state is kept in the preferences.
#pragma once

#include "Views/Editor/model_note/model_note_controller.h"

#include <QWidget>

class QScrollArea;
class QVariantAnimation;
class VXText;

class EditModelNoteVisibility : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpenWidth = 180;
    static constexpr int kClosed = 48;
    static constexpr int kAnimationMs = 500;

    EditModelNoteVisibility(VXModelPresetControl& patch, VXModelManagerCenter& catalogue, GlobalSoftwareSettings& preferences,
                            QWidget* parent = nullptr);
    ~EditModelNoteVisibility() override;

    EditModelNoteController& controller() { return *_controller; }
    QWidget* toggleButton() const { return _toggle; }
    VXText* descriptionText() const { return _description; }
    // 0 closed .. 1 open (the animation's position).
    double openness() const { return _openness; }
    void refresh(bool jumpToTop = false);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();
    void animateTo(bool open);

    EditModelNoteController* _controller;
    QWidget* _toggle;
    QScrollArea* _scroll;
    QWidget* _content;
    QWidget* _icon;
    VXText* _description;
    QVariantAnimation* _animation;
    double _openness = 0;
};
