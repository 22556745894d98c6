// The images of the preview's tool bar and menus, drawn by the program itself
// at 16 x 16, looked up by their index in the preview image list.
#pragma once

#include <QIcon>
#include <QPixmap>

// An empty icon for an index that has no image.
QIcon PreviewIcon(int imageIndex);

// A sheet with a letter on it, upright or on its side, as the page settings
// show the chosen orientation (32 x 32).
QPixmap OrientationPicture(bool landscape);
