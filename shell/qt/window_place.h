#pragma once
// A place of the layout as the toolkit takes it.
#include <QRect>

#include "shell/window_layout.h"

inline QRect QtRect(const WidgetPlace& place) { return QRect(place.x, place.y, place.width, place.height); }
