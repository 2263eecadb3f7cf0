#pragma once
// An image of an image list as an icon, for menus and item views.

#include <QIcon>

class TImageList;

// A null icon without a list or for an index outside it.
QIcon ImageListIcon(const TImageList *AImages, int AIndex);
