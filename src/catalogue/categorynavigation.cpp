/*
 * Switches the shown category by recolouring the links, sliding the marker and turning the page. A
 * link's place in the array serves as its page index, so the two orders must agree.
 */
#include "categorynavigation.h"

#include "ui/controls.h"

#include <algorithm>

void selectCategory(const CategoryControls& controls, const HyperlinkBox* link)
{
    const auto it = std::find(controls.links.begin(), controls.links.end(), link);
    // A link that isn't among the thirteen changes nothing.
    if (it == controls.links.end())
        return;
    const int page = int(it - controls.links.begin());
    for (HyperlinkBox* other : controls.links) {
        other->setStandsForPage(true);
        if (other != link) {
            other->setBackgroundColour(QColor::fromRgb(UNSELECTED_LINK_COLOUR));
            other->setSelected(false);
        }
    }
    (*it)->setBackgroundColour(QColor::fromRgb(SELECTED_LINK_COLOUR));
    (*it)->setSelected(true);
    controls.marker->move(link->x(), controls.marker->y());
    controls.pages->setCurrentIndex(page);
}
