#pragma once
class QSlider;
class QWidget;

// The volume slider, 0..100 with a tick for every value below the channel, thumb at 0. It
// raises an event for each user action and one more for the end of each.
QSlider* CreateVolumeSlider(QWidget* parent);
