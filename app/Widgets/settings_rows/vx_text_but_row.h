// The button row: a gap of the given width, the label, a gap of 16 and a text button framed by a
// grey border. Pressing it reports true.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class VXText;

struct VXTextButConfig {
    double gap = 0;
    QString label;
    QString buttonText;
    std::function<void(bool)> onPressed;
};

class VXTextButRow : public QWidget {
    Q_OBJECT
public:
    explicit VXTextButRow(VXTextButConfig config, QWidget* parent = nullptr);
    void refresh(const VXTextButConfig& config);
    QAbstractButton* button() const { return _button; }
    QString label() const;

private:
    VXTextButConfig _config;
    QWidget* _gap;
    VXText* _label;
    QAbstractButton* _button;
};
