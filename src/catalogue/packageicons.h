#pragma once

#include <QPixmap>

struct CatalogueEntry;

// Our own package pictures, drawn at run time: a rounded tile in the colour
// of the package's category with its short label, or the green "+" of a
// placeholder.
// size is in the window's pixels; scale is the screen's device pixel ratio.
QPixmap PackageIcon(const CatalogueEntry& entry, int size, qreal scale = 1.0);
QPixmap PlaceholderIcon(int size, qreal scale = 1.0);
