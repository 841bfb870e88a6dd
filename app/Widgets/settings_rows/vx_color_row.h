// The colour row: the title and one 30 x 30 swatch per colour of the palette (vx_bgColors); the
// swatch equal to the current colour carries a check mark (none when the colour is not in the
// palette); a tap reports that swatch's colour.
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class VXText;

struct VXColorRowConfig {
    QString title;
    int64_t currentColor = 0;
    std::function<void(int64_t)> onPick;
};

class VXColorRow : public QWidget {
    Q_OBJECT
public:
    explicit VXColorRow(VXColorRowConfig config, QWidget* parent = nullptr);
    void refresh(const VXColorRowConfig& config);
    QList<QAbstractButton*> swatches() const { return _swatches; }
    // The swatch with the check mark, or -1.
    int markedSwatch() const;

private:
    VXColorRowConfig _config;
    VXText* _title;
    QList<QAbstractButton*> _swatches;
};
