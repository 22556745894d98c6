// The images of the preview's tool bar and menus, drawn by the program itself
// at 16 x 16, looked up by their index in the preview image list.
#pragma once

#include <QIcon>

// An empty icon for an index that has no image.
QIcon PreviewIcon(int imageIndex);
