// The slider and the button: one event for each user action, as the toolkit delivers it.
#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QKeyEvent>
#include <QWheelEvent>

#include "shell/qt/window_access.h"
#include "tests/shell/qt/window_test_support.h"

namespace {

using Types = std::vector<int>;

QSlider* Slider() { return static_cast<QSlider*>(WidgetObject(VolumeSlider)); }

QRect SliderPart(QStyle::SubControl part) {
  QSlider* slider = Slider();
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
}

void TurnWheel(QWidget* widget, int angle) {
  QPointF centre = QRectF(widget->rect()).center();
  QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

// Dragging from 50 towards 80: an event at every step that moves the thumb and one at the
// release; the position follows the mouse.
TEST_F(WindowTest, DraggingTheThumbRaisesOneEventPerStepAndOneAtTheRelease) {
  QSlider* slider = Slider();
  QPoint point = SliderPart(QStyle::SC_SliderHandle).center();
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, point);
  const int steps = 5;
  int lastPosition = SliderPosition();
  for (int step = 0; step < steps; ++step) {
    point.rx() += 12;
    QTest::mouseMove(slider, point);
    EXPECT_GT(SliderPosition(), lastPosition) << "step " << step;
    lastPosition = SliderPosition();
  }
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, point);
  Types expected(steps, SliderStep);
  expected.push_back(SliderRelease);
  EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), expected);
  EXPECT_GE(SliderPosition(), 75);
  EXPECT_LE(SliderPosition(), 85);
}

struct KeyCase {
  Qt::Key key;
  int positionAfter;  // from 50
};

// Each action raises its step and then the notification that ends it.
const Types StepAndEnd = {SliderStep, SliderRelease};

TEST_F(WindowTest, EachKeyOnTheSliderRaisesAStepAndItsEnd) {
  const int pageStep = Slider()->pageStep();
  const KeyCase cases[] = {
      {Qt::Key_Right, 51}, {Qt::Key_Left, 49},  {Qt::Key_PageUp, 50 + pageStep}, {Qt::Key_PageDown, 50 - pageStep},
      {Qt::Key_Home, 0},   {Qt::Key_End, 100},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    SetSliderPosition(50);
    QTest::keyPress(Slider(), c.key);
    EXPECT_EQ(SliderPosition(), c.positionAfter);
    EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), Types{SliderStep});
    // Held down, the key repeats its step, and the window system's repeated releases end
    // nothing; the real release ends it, once.
    for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
      QKeyEvent repeat(type, c.key, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(Slider(), &repeat);
    }
    EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), Types{SliderStep});
    QTest::keyRelease(Slider(), c.key);
    EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), Types{SliderRelease});
  }
}

TEST_F(WindowTest, EachWheelStepRaisesAStepAndItsEnd) {
  for (int angle : {120, -120}) {
    SCOPED_TRACE(angle);
    SetSliderPosition(50);
    TurnWheel(Slider(), angle);
    EXPECT_NE(SliderPosition(), 50);
    EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), StepAndEnd);
  }
}

// The press moves the thumb a page, the release ends the action.
TEST_F(WindowTest, AClickOnTheChannelRaisesAStepAndItsEnd) {
  QSlider* slider = Slider();
  QRect groove = SliderPart(QStyle::SC_SliderGroove);
  QPoint channel(groove.right() - 2, groove.center().y());
  ASSERT_FALSE(SliderPart(QStyle::SC_SliderHandle).contains(channel));
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, channel);
  EXPECT_EQ(SliderPosition(), 50 + slider->pageStep());
  EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), Types{SliderStep});
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, channel);
  EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), Types{SliderRelease});
}

// A key release with no step of its own, such as that of the Tab which brought the focus
// here, ends nothing.
TEST_F(WindowTest, AKeyReleaseWithoutAStepRaisesNothing) {
  QTest::keyRelease(Slider(), Qt::Key_Tab);
  QTest::keyRelease(Slider(), Qt::Key_Right);
  EXPECT_EQ(TakeEvents(), std::vector<Event>{});
}

// NextEvent waits for the window system and turns what it delivers into our events.
TEST_F(WindowTest, NextEventWaitsForInput) {
  QTimer::singleShot(20, [] { static_cast<QPushButton*>(WidgetObject(ViewToggleButton))->click(); });
  Event event = NextEvent();
  EXPECT_EQ(event, (Event{WidgetEvent, ViewToggleButton, ButtonClicked}));
}

}  // namespace
