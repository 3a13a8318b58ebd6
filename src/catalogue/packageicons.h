#pragma once

class QPainter;

struct CatalogueEntry;

// Our own package pictures, drawn at run time: a rounded tile in the colour
// of the package's category with its short label, or the green "+" of a
// placeholder.
// Drawn with p into the square (0, 0, size, size) of the painter's
// coordinates, at whatever scale the painter has (crisp at every scale).
void paintPackageIcon(QPainter& p, const CatalogueEntry& entry, int size);
