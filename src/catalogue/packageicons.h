#pragma once

#include <QPixmap>

struct CatalogueEntry;

// Our own package pictures, drawn at run time: a rounded tile in the colour
// of the package's category with its short label, or the green "+" of a
// placeholder.
QPixmap PackageIcon(const CatalogueEntry& entry, int size);
QPixmap PlaceholderIcon(int size);
