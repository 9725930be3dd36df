#include "shell/window_slider.h"

#include <QSignalBlocker>
#include <QSlider>

#include "shell/window.h"
#include "shell/window_events.h"
#include "shell/window_state.h"

QSlider* CreateVolumeSlider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setGeometry(170, 5, 220, 20);
  slider->setRange(0, 100);
  slider->setValue(0);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  // Every key, wheel step, click on the channel and step of a drag is one action; the release
  // of the thumb closes a drag.
  QObject::connect(slider, &QSlider::actionTriggered, slider, [] { QueueWidgetEvent(VolumeSlider, SliderStep); });
  QObject::connect(slider, &QSlider::sliderReleased, slider, [] { QueueWidgetEvent(VolumeSlider, SliderRelease); });
  slider->show();
  return slider;
}

int SliderPosition() {
  QSlider* slider = TheWindow().volumeSlider;
  return slider != nullptr ? slider->value() : 0;
}

void SetSliderPosition(int position) {
  QSlider* slider = TheWindow().volumeSlider;
  if (slider == nullptr) return;
  // A position set by the program is no user action.
  QSignalBlocker quiet(slider);
  slider->setValue(position);
}
