#pragma once
// The two row icons, loaded by LoadRowIcons, and each list's image list that holds them at the
// small-icon size of the window's scale.
#include "shell/win32/window_state.h"
#include "shell/window.h"

// The image's entry in the list's image list: the image list is created at the first call with
// a loaded image, with a blank, fully transparent entry 0, and each image is added once. -1
// for an image whose file was missing or unreadable, and for any id other than the two images.
int RowImageEntry(ListViewParts& list, ImageId image);

// Empties the list's image list down to its blank entry.
void ClearRowImages(ListViewParts& list);

// Makes the list's images again at the small-icon size of the window's scale, each at the entry
// it had, from the size of the icon file that suits that scale best.
void FitRowImagesToScale(ListViewParts& list);

void ReleaseRowIcons();
