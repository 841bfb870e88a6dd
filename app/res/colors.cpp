/*
 * The accent colour is one mutable value shared by the program, while category colours come from a
 * fixed table scanned from the top, with a three-colour fallback. The two are independent:
 * changing the accent leaves the CAB colours as they are.
 */
#include "res/colors.h"

#include <array>
#include <initializer_list>

uint32_t VXColors::app_main = VXColors::defaultAppMain;

void VXColors::setAppMainColor(int64_t argb)
{
    // Going through the unsigned type keeps the bit pattern of a negative value: -739499 becomes
    // 0xFFF4B755.
    app_main = static_cast<uint32_t>(static_cast<uint64_t>(argb) & 0xFFFFFFFFu);
}

namespace {

// The lists only refer to their arrays, which live as long as the table because its rows are
// written directly in the initialiser. A row built from a local list and stored would dangle.
struct CategoryColours {
    std::initializer_list<const char*> names;
    std::initializer_list<uint32_t> colours;
};

// First match wins; the order is part of the behaviour.
const std::array<CategoryColours, 16> kCategoryTable{{
    {{"PRE AMP"}, {0xFFBEFF3D, 0xFFB8FA32}},
    {{"AMP"}, {0xFF549EFF, 0xFF509CFF}},
    {{"IR"}, {0xFFF7F7F7, 0xFFDFDFDF}},
    // The second colour is the default accent with alpha 0xEC.
    {{"CAB"}, {0xFFF4B755, 0xECF4B755}},
    {{"EQ"}, {0xFF53DEDA, 0xFF4EDDD8}},
    {{"DRV"}, {0xFFFF5E5E, 0xFFFF5454}},
    {{"DYN"}, {0xFF1FBEFD, 0xFF18BDFE}},
    {{"FREQ"}, {0xFF4E5CFE, 0xFF4554F9}},
    {{"RVB"}, {0xFFEED846, 0xFFEDD63E}},
    {{"FX LOOP", "FX SND", "FX RTN"}, {0xFFE87A27, 0xFFE9761F}},
    {{"VOL"}, {0xFFC24CE7, 0xFFC042E6}},
    {{"MOD"}, {0xFF47EA5C, 0xFF3BE652}},
    {{"WAH"}, {0xFF9A5AE5, 0xFF914EDE}},
    {{"DLY"}, {0xFFEE4794, 0xFFEE3D90}},
    {{"CATCH"}, {0xFFFFEDC4, 0xFFFFEDC4}},
    {{"CLONE"}, {0xFFD6AB81, 0xFFD6AB81}},
}};

constexpr std::array<uint32_t, 3> kOtherCategory{0xFFFFCC80, 0xFFFFE0B2, 0xFFFFB74D};

} // namespace

QList<QColor> getProgressColor(const QString& categoryName, const QString& /*text*/)
{
    QList<QColor> out;
    for (const auto& row : kCategoryTable) {
        for (const char* name : row.names) {
            if (categoryName == QLatin1String(name)) {
                // fromRgba keeps the alpha byte, which the second CAB colour (0xEC) needs;
                // QColor's plain QRgb constructor would make it opaque.
                for (uint32_t c : row.colours)
                    out << QColor::fromRgba(c);
                return out;
            }
        }
    }
    for (uint32_t c : kOtherCategory)
        out << QColor::fromRgba(c);
    return out;
}
