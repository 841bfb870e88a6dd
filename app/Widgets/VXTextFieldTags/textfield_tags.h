// VXTextFieldTags: the tag field of the community upload forms: removable tag chips scrolled
// sideways left of the input, the input (15 characters without commas, CommaExcludingLength
// Formatter), and the validator's error text under it. It owns its controller
// (VXTextfieldTagsController) and rebuilds whenever the controller notifies.
//
// The owner learns of tags through the validator (called with each candidate that passed the
// limit, duplicate and empty checks, before it is added) or by reading getTags().
#pragma once

#include "Widgets/VXTextFieldTags/textfield_tags_controller.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class VXText;

class VXTextFieldTags : public QWidget {
    Q_OBJECT
public:
    explicit VXTextFieldTags(VXTextfieldTagsController::Validator validator, const QString& hint = QString(),
                             QWidget* parent = nullptr);

    VXTextfieldTagsController* controller() const { return _controller; }
    QLineEdit* input() const { return _input; }
    // The chips as shown, and the delete button of each.
    QList<QWidget*> chips() const { return _chips; }
    QWidget* deleteButtonOf(int chip) const;
    VXText* errorText() const { return _errorText; }

    QSize sizeHint() const override { return {420, 60}; }

private:
    void rebuild();
    void scrollToEnd();

    VXTextfieldTagsController* _controller;
    QScrollArea* _tagRow;
    QWidget* _tagBody;
    QHBoxLayout* _tagLayout;
    QLineEdit* _input;
    VXText* _errorText;
    QList<QWidget*> _chips;
};
