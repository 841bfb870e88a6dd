// The drum dialog (DrumDialog::show): play/pause, tempo, volume, "Drum Sync" and the
// pattern list, on an alert box that slides in from the bottom. Every control goes through its
// controller over the drum machine service; the dialog shows the controller's values and refreshes
// them in place.
#pragma once

#include "Widgets/eq/eq_slider_widget.h"
#include "dialog/vx_AlertWidget.h"

#include <QPointer>

class DrumController;
class ListViewCell;
class VXDrumMachine;
class QScrollArea;
class QVariantAnimation;

class DrumDialog : public VXAlertBox {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kScrollDelayMs = 500;
    static constexpr int kScrollMs = 300;
    static constexpr int kSliderWidth = 184;
    static constexpr int kSliderHeight = 60;

    DrumDialog(VXDrumMachine& drum, const QStringList& names, std::function<void(bool)> onPlayChanged);

    // Opens the dialog for `drum` over the window of `context` with the pattern list of `names`;
    // onPlayChanged(true) after a play/pause change made in it.
    static VXOverlayRef show(QWidget* context, VXDrumMachine& drum, const QStringList& names,
                             std::function<void(bool)> onPlayChanged);

    static VXAlertStyle style();

    DrumController& controller() const { return *_drum; }
    QWidget* playButton() const { return _play; }
    EQSliderWidget* bpmSlider() const { return _bpm; }
    EQSliderWidget* volumeSlider() const { return _volume; }
    QWidget* syncSwitch() const { return _sync; }
    QScrollArea* patternList() const { return _list; }
    // The row widget of pattern i (its label "i + 1. name").
    QWidget* patternRow(int i) const;
    QString patternRowText(int i) const;
    bool patternRowSelected(int i) const;
    // The slider values shown now.
    double shownBpm() const;
    double shownVolume() const;

    // Scrolls the list to pattern x 40 after the usual wait (the dialog does it on opening and
    // whenever the pattern changes).
    void scrollToPatternLater();

private:
    // Whether a slider's report is the user's (see the definition).
    bool accepts(EQSliderWidget* slider) const;
    void refresh();
    void scrollToPattern();

    DrumController* _drum;
    std::function<void(bool)> _onPlayChanged;
    QWidget* _play = nullptr;
    EQSliderWidgetConfig _bpmConfig;
    EQSliderWidgetConfig _volumeConfig;
    EQSliderWidget* _bpm = nullptr;
    EQSliderWidget* _volume = nullptr;
    QWidget* _sync = nullptr;
    QScrollArea* _list = nullptr;
    QList<ListViewCell*> _rows;
    QVariantAnimation* _scroll = nullptr;
};
