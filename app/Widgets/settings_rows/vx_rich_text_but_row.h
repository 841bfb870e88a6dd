// The two-colour text row: the text, then the highlighted part in the accent colour, and a text
// button on a faint accent fill. Pressing it reports true.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>


struct VXRichTextButConfig {
    QString text;
    QString highlighted;
    QString buttonText;
    std::function<void(bool)> onPressed;
};

class VXRichTextButRow : public QWidget {
    Q_OBJECT
public:
    explicit VXRichTextButRow(VXRichTextButConfig config, QWidget* parent = nullptr);
    void refresh(const VXRichTextButConfig& config);
    QAbstractButton* button() const { return _button; }
    QString richText() const;

private:
    VXRichTextButConfig _config;
    QWidget* _text;
    QAbstractButton* _button;
};
