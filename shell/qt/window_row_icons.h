#pragma once
// The two row icons, loaded once by LoadRowIcons and shared by every row that carries them.
#include <QIcon>

#include "shell/window.h"

// The icon at the lists' icon size, or a null icon when its file was missing or unreadable
// (and for any id other than the two images).
QIcon RowIcon(ImageId image);

void ReleaseRowIcons();

// The size the lists show row icons at: the small-icon size.
constexpr int RowIconSize = 16;
