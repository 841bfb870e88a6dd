// The eight filters of the global EQ as the page, the handles and the painter present them, in
// their one order (page columns, handles, curves, colours): which parameters of the EQ model each
// reads, its response type, its colour and its pictures.
#pragma once

#include "model/VXGlobalEQModel.h"

#include <QColor>
#include <QString>

#include <array>
#include <cmath>

struct VXEQFilter {
    int type;        // the response maths' filter type, 0 to 7
    int onParam;     // VXGlobalEQParam indices
    int freqParam;
    int qParam;
    int gainParam;   // -1: a cut filter, no gain
    uint32_t colour; // opaque ARGB; its curve is filled at opacity 0.4
    const char* name;   // translation key
    const char* button; // the on/off button's picture
    const char* handle; // the drag handle's icon

    bool isCut() const { return gainParam < 0; }
};

inline constexpr int kEQFilterCount = 8;

inline const std::array<VXEQFilter, kEQFilterCount>& vxEQFilters()
{
    static const std::array<VXEQFilter, kEQFilterCount> filters = {{
        {0, lowCutOn, lowCutFreq, lowCutQ, -1, 0xFFD63F3F, "Low Cut",
         "assets/image/global/global_settings_btn_global_eq_low_cut.png",
         "assets/image/global/global_settings_icon_global_eq_low_cut.png"},
        {1, lowShelfOn, lowShelfFreq, lowShelfQ, lowShelfGain, 0xFFD6783E, "Low Shelf",
         "assets/image/global/global_settings_btn_global_eq_low_shelf.png",
         "assets/image/global/global_settings_icon_global_eq_low_shelf.png"},
        {2, band1On, band1Freq, band1Q, band1Gain, 0xFFA6D63E, "Band 1",
         "assets/image/global/global_settings_btn_global_eq_band1_1.png",
         "assets/image/global/global_settings_icon_global_eq_band1_1.png"},
        {3, band2On, band2Freq, band2Q, band2Gain, 0xFF3ED657, "Band 2",
         "assets/image/global/global_settings_btn_global_eq_band2.png",
         "assets/image/global/global_settings_icon_global_eq_band2.png"},
        {4, band3On, band3Freq, band3Q, band3Gain, 0xFF3ED6C9, "Band 3",
         "assets/image/global/global_settings_btn_global_eq_band3.png",
         "assets/image/global/global_settings_icon_global_eq_band3.png"},
        {5, band4On, band4Freq, band4Q, band4Gain, 0xFF3E57D6, "Band 4",
         "assets/image/global/global_settings_btn_global_eq_band4.png",
         "assets/image/global/global_settings_icon_global_eq_band4.png"},
        {6, highShelfOn, highShelfFreq, highShelfQ, highShelfGain, 0xFF943ED6, "High Shelf",
         "assets/image/global/global_settings_btn_global_eq_band1.png",
         "assets/image/global/global_settings_icon_global_eq_band1.png"},
        {7, highCutOn, highCutFreq, highCutQ, -1, 0xFFD23DD2, "High Cut",
         "assets/image/global/global_settings_btn_global_eq_high_cut.png",
         "assets/image/global/global_settings_icon_global_eq_high_cut.png"},
    }};
    return filters;
}

// The page, the handles and the sum line count a filter as on only when its on parameter is
// exactly 1.0.
inline bool vxEQFilterOn(const std::array<double, VXGlobalEQModel::kFilterParamCount>& params, const VXEQFilter& f)
{
    return params[size_t(f.onParam)] == 1.0;
}
