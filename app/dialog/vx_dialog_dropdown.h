// The look every kit dialog gives its drop-downs ("Save As", "Save Template"), kept in one place
// so the dialogs cannot drift apart.
#pragma once

#include "Widgets/dropdown/dropdown_search.h"
#include "res/colors.h"
#include "res/font.h"

namespace VXDialogParts {
template <typename T>
void styleDropdown(DropdownSearchConfig<T>& c)
{
    c.popupColor = QColor(0xFF181819u);
    c.maxHeight = 200;
    c.dropDownButton = VXDropdownButton{QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_category.png"),
                                        QSizeF(16, 16), QColor(0xFF666666u)};
    c.dfTextStyle = VXTextStyle{VXFonts::font_14, QColor(0xFFCCCCCCu)};
    c.menuTextStyle = VXTextStyle{VXFonts::font_14, QColor(0xFFCECECEu)};
    c.decoration.border = QColor(0xFF666666u);
    c.decoration.focusedBorder = VXColors::appMain();
}
}
