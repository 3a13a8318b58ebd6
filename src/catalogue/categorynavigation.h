#pragma once

#include <QRgb>

#include <array>

class HyperlinkBox;
class PictureBox;
class PageContainer;

// The 13 category links, left to right; a link's index is its page index.
struct CategoryLink
{
    const char* name;        // control name and caption
    const char* pageCaption; // stored with the page container, shown nowhere
};

inline constexpr std::array<CategoryLink, 13> CategoryLinks = {{
    {"常用软件", "常用软件"},
    {"Adobe软件", "Adobe软件"},
    {"办公软件", "办公软件"},
    {"CAD软件", "CAD 软件"},
    {"平面设计", "平面设计"},
    {"三维设计", "三维设计"},
    {"影视动画", "影视动画"},
    {"建筑设计", "建筑设计"},
    {"机械设计", "机械设计"},
    {"电子电路", "电子电路"},
    {"数据设计", "数据分析"},
    {"系统软件", "系统软件"},
    {"Kivo软件", "Kivo软件"},
}};

inline constexpr int CATEGORY_LINK_TOP = 40;
inline constexpr int CATEGORY_LINK_PITCH = 72;
inline constexpr int CATEGORY_LINK_WIDTH = 65;
inline constexpr int CATEGORY_LINK_HEIGHT = 35;

inline constexpr QRgb SELECTED_LINK_COLOUR = qRgb(170, 240, 190);
inline constexpr QRgb UNSELECTED_LINK_COLOUR = qRgb(255, 255, 255);
inline constexpr QRgb LINK_CAPTION_COLOUR = qRgb(50, 200, 100);
inline constexpr QRgb LINK_CAPTION_HOVER_COLOUR = qRgb(50, 200, 100);
inline constexpr QRgb LINK_CAPTION_PRESSED_COLOUR = qRgb(111, 223, 139);

// The controls the selection acts on. Nothing else is remembered: the
// selected category is whatever these controls show.
struct CategoryControls
{
    std::array<HyperlinkBox*, 13> links{};
    PictureBox* marker = nullptr; // 滑块
    PageContainer* pages = nullptr; // 选择夹1
};

// Makes link the selected category: its background light green, the 12
// others white, the marker under it and its page shown.
void selectCategory(const CategoryControls& controls, const HyperlinkBox* link);
