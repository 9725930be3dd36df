#include "shell/qt/window_slider.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSlider>

#include "shell/window.h"
#include "shell/window_events.h"
#include "shell/qt/window_state.h"
#include "shell/window_layout.h"

namespace {

// Every key, wheel step, click on the channel and step of a drag is one action, and each of
// them is closed by one more event when it ends: the release of the key, of the mouse button
// (on the thumb or the channel), or at once for a wheel step.
class VolumeSliderWidget final : public QSlider {
 public:
  explicit VolumeSliderWidget(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    connect(this, &QSlider::actionTriggered, this, [this] {
      actionOpen_ = true;
      QueueWidgetEvent(VolumeSlider, SliderStep);
    });
    // A press on the thumb that never moves it still ends with the release.
    connect(this, &QSlider::sliderPressed, this, [this] { actionOpen_ = true; });
  }

 protected:
  void keyReleaseEvent(QKeyEvent* event) override {
    QSlider::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) EndAction();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QSlider::mouseReleaseEvent(event);
    EndAction();
  }
  void wheelEvent(QWheelEvent* event) override {
    QSlider::wheelEvent(event);
    EndAction();
  }

 private:
  void EndAction() {
    if (!actionOpen_) return;
    actionOpen_ = false;
    QueueWidgetEvent(VolumeSlider, SliderRelease);
  }

  bool actionOpen_ = false;  // an action has raised its steps and not yet its ending
};

}  // namespace

QSlider* CreateVolumeSlider(QWidget* parent) {
  auto* slider = new VolumeSliderWidget(parent);
  slider->setRange(SliderLowest, SliderHighest);
  slider->setValue(0);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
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
