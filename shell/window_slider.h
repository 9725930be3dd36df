#pragma once
class QSlider;
class QWidget;

// The volume slider, 0..100 with a tick for every value below the channel, thumb at 0. It
// raises an event for each user action and for the release that ends a drag.
QSlider* CreateVolumeSlider(QWidget* parent);
