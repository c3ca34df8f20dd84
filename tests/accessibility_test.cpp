// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What an assistive tool sees of the game's window and what it can do there: the accessible
// tree of the real form, the events sent as targets come and go and the score changes, and the
// press action that hits a target.

#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEvent>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_rules.h"
#include "platform/components/graphic_control.h"
#include "platform/loading/form_reader.h"
#include "platform/properties/component_factory.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

// What one event said, in words: its kind, and the name of the object it is about.
std::vector<std::string>& SeenEvents() {
  static std::vector<std::string> seen;
  return seen;
}

std::string Utf8(const QString& text) { return text.toStdString(); }

// Records the events about objects that have no QObject, the graphic controls' (widgets send
// many of their own, about focus and the like).
void RecordEvent(QAccessibleEvent* event) {
  QAccessibleInterface* about = event->accessibleInterface();
  if (about == nullptr || about->object() != nullptr) return;
  const std::string name = "'" + Utf8(about->text(QAccessible::Name)) + "'";
  switch (event->type()) {
    case QAccessible::ObjectShow:
      SeenEvents().push_back("shown " + name);
      break;
    case QAccessible::ObjectHide:
      SeenEvents().push_back("hidden " + name);
      break;
    case QAccessible::NameChanged:
      SeenEvents().push_back("name of " + name);
      break;
    case QAccessible::TextUpdated: {
      const auto* text = static_cast<QAccessibleTextUpdateEvent*>(event);
      SeenEvents().push_back("text '" + Utf8(text->textRemoved()) + "' to '" +
                             Utf8(text->textInserted()) + "' at " +
                             std::to_string(text->changePosition()));
      break;
    }
    default:
      SeenEvents().push_back("other " + name);
  }
}

std::vector<std::string> TakeSeenEvents() {
  std::vector<std::string> seen;
  seen.swap(SeenEvents());
  return seen;
}

// Offscreen Qt has no bridge to an assistive tool that would switch accessibility on: the test
// switches it on itself, as Qt's own tests do, through the platform's accessibility object.
void SwitchAccessibility(bool on) {
  QPlatformAccessibility* accessibility =
      QGuiApplicationPrivate::platformIntegration()->accessibility();
  ASSERT_NE(accessibility, nullptr) << "the Qt platform has no accessibility";
  accessibility->setActive(on);
  ASSERT_EQ(QAccessible::isActive(), on);
}

class Accessibility : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SwitchAccessibility(true));
    previous_handler_ = QAccessible::installUpdateHandler(RecordEvent);
    game_ = std::make_unique<GameWindow>();
    TakeSeenEvents();
    TakeReportedErrors();
  }
  void TearDown() override {
    game_.reset();
    QAccessible::installUpdateHandler(previous_handler_);
    SwitchAccessibility(false);
    TakeSeenEvents();
  }

  TForm1& form() const { return game_->form(); }
  QAccessibleInterface* Window() const {
    return QAccessible::queryAccessibleInterface(form().Handle());
  }
  // The thirteen components less the timer, in creation order, as the window lists them.
  std::vector<TControl*> Controls() const {
    return {form().back,   form().Image1,  form().Image2,       form().Image3,
            form().Image4, form().Image5,  form().Label1,       form().Label2,
            form().Label3, form().Button1, form().MediaPlayer1, form().TrackBar1};
  }
  // The accessible object the window lists for `control`.
  QAccessibleInterface* Accessible(const TControl* control) const {
    const std::vector<TControl*> controls = Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i] == control) return Window()->child(static_cast<int>(i));
    }
    return nullptr;
  }
  QAccessibleInterface* Target(int slot) const { return Accessible(game_->Target(slot)); }
  // The box of a control on the screen.
  QRect OnScreen(const TControl* control) const {
    const TRect& box = control->BoundsRect();
    return QRect(box.left, box.top, box.width, box.height)
        .translated(form().Handle()->mapToGlobal(QPoint(0, 0)));
  }
  void BringUp(int slot) const {
    ArrangeNextTick(slot, (slot + 1) % 5);
    game_->Tick();
    ASSERT_TRUE(game_->TargetUp(slot));
  }
  static void Press(QAccessibleInterface* accessible) {
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  }

  QAccessible::UpdateHandler previous_handler_ = nullptr;
  std::unique_ptr<GameWindow> game_;
};

TEST_F(Accessibility, BeforeStartTheFrameListsEveryControlInCreationOrder) {
  QAccessibleInterface* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);  // a frame to AT-SPI
  EXPECT_EQ(Utf8(window->text(QAccessible::Name)), "Marrowtide");
  EXPECT_FALSE(window->state().invisible);

  struct Expected {
    std::optional<QAccessible::Role> role;  // none: any role
    std::string name;
    std::string description;
    bool showing;
  };
  const Expected expected[] = {
      {QAccessible::Graphic, "", "", true},
      {QAccessible::Button, "Мишень 1", "", false},
      {QAccessible::Button, "Мишень 2", "", false},
      {QAccessible::Button, "Мишень 3", "", false},
      {QAccessible::Button, "Мишень 4", "", false},
      {QAccessible::Button, "Мишень 5", "", false},
      {QAccessible::StaticText, "", "Счёт", true},
      {QAccessible::StaticText, "Marrowtide", "", true},
      {QAccessible::StaticText, "Скорость -->", "", true},
      {QAccessible::Button, "Старт", "", true},
      {std::nullopt, "", "", false},
      {QAccessible::Slider, "Скорость", "", true},
  };
  const std::vector<TControl*> controls = Controls();
  ASSERT_EQ(window->childCount(), static_cast<int>(controls.size()));
  for (int i = 0; i < window->childCount(); ++i) {
    SCOPED_TRACE(controls[static_cast<std::size_t>(i)]->Name());
    QAccessibleInterface* child = window->child(i);
    ASSERT_NE(child, nullptr);
    if (expected[i].role) {
      EXPECT_EQ(child->role(), *expected[i].role);
    }
    EXPECT_EQ(Utf8(child->text(QAccessible::Name)), expected[i].name);
    EXPECT_EQ(Utf8(child->text(QAccessible::Description)), expected[i].description);
    EXPECT_EQ(!child->state().invisible, expected[i].showing);
    // Qt gives a hidden widget no box; a graphic control keeps its box while down, so a tool
    // that found a target before it came up can still tell where it is.
    if (child->object() == nullptr || expected[i].showing) {
      EXPECT_EQ(child->rect(), OnScreen(controls[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(child->parent(), window);
    EXPECT_EQ(window->indexOfChild(child), i);
  }
}

TEST_F(Accessibility, LabelsReadTheirCaptionAsText) {
  for (const TLabel* label : {form().Label2, form().Label3}) {
    SCOPED_TRACE(label->Name());
    QAccessibleTextInterface* text = Accessible(label)->textInterface();
    ASSERT_NE(text, nullptr);
    const QString caption = QString::fromStdString(label->Caption());
    EXPECT_EQ(text->characterCount(), caption.size());
    EXPECT_EQ(text->text(0, text->characterCount()), caption);
    // The characters lie side by side from the label's left edge, each at its own offset.
    const QRect box = OnScreen(label);
    EXPECT_EQ(text->characterRect(0).left(), box.left());
    for (int offset = 0; offset < caption.size(); ++offset) {
      const QRect character = text->characterRect(offset);
      if (character.isEmpty()) continue;  // a zero-width space
      EXPECT_EQ(text->offsetAtPoint(character.center()), offset) << offset;
    }
    EXPECT_TRUE(text->characterRect(static_cast<int>(caption.size())).isEmpty());
    EXPECT_EQ(text->offsetAtPoint(box.topLeft() - QPoint(1, 1)), -1);
  }
}

TEST_F(Accessibility, AfterATickAndAHitTheTreeShowsTheTargetThenTheScore) {
  game_->PressStart();
  EXPECT_TRUE(Accessible(form().Label2)->state().invisible) << "the title still shows";
  ASSERT_NO_FATAL_FAILURE(BringUp(2));
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(!Target(slot)->state().invisible, slot == 2) << slot;
  }
  const QPoint middle = OnScreen(game_->Target(2)).center();
  EXPECT_EQ(Window()->childAt(middle.x(), middle.y()), Target(2));
  EXPECT_EQ(Target(2)->rect(), OnScreen(game_->Target(2)));

  game_->ClickTarget(2);
  EXPECT_TRUE(Target(2)->state().invisible);
  EXPECT_EQ(Window()->childAt(middle.x(), middle.y()), Accessible(form().back));
  QAccessibleInterface* score = Accessible(form().Label1);
  EXPECT_EQ(Utf8(score->text(QAccessible::Name)), "1");
  ASSERT_NE(score->textInterface(), nullptr);
  EXPECT_EQ(Utf8(score->textInterface()->text(0, score->textInterface()->characterCount())), "1");
  EXPECT_EQ(score->rect(), OnScreen(form().Label1));
}

TEST_F(Accessibility, WindowedControlsAnswerForTheirAreaAboveGraphicOnes) {
  // The button lies over the background's last row.
  const QRect button = OnScreen(form().Button1);
  const QPoint on_last_row(button.left() + 5, OnScreen(form().back).bottom());
  EXPECT_EQ(Window()->childAt(on_last_row.x(), on_last_row.y()), Accessible(form().Button1));
  const QPoint speed_caption = OnScreen(form().Label3).center();
  EXPECT_EQ(Window()->childAt(speed_caption.x(), speed_caption.y()), Accessible(form().Label3));
}

// A desktop that holds the window larger than its fixed size (a tiling one) leaves the form in
// the window's middle: each box a tool reads is where the control is drawn there.
TEST_F(Accessibility, InAWindowTheDesktopHoldsLargerEachBoxIsWhereTheFormShowsItsControl) {
  game_->PressStart();
  ASSERT_NO_FATAL_FAILURE(BringUp(2));
  QWindow* window = form().Handle()->windowHandle();
  QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
      window, QRect(window->position(), QSize(600, 500)));
  ASSERT_EQ(form().Handle()->size(), QSize(600, 500));
  const QPoint form_in_window((600 - 352) / 2, (500 - 325) / 2);
  for (const TControl* control : Controls()) {
    SCOPED_TRACE(control->Name());
    if (!control->Visible()) continue;
    EXPECT_EQ(Accessible(control)->rect(), OnScreen(control).translated(form_in_window));
  }
  const QPoint target = OnScreen(game_->Target(2)).translated(form_in_window).center();
  EXPECT_EQ(Window()->childAt(target.x(), target.y()), Target(2));
  // The margin holds no control.
  const QPoint margin = form().Handle()->mapToGlobal(QPoint(form_in_window.x() / 2, 250));
  EXPECT_EQ(Window()->childAt(margin.x(), margin.y()), nullptr);
}

TEST_F(Accessibility, StartTicksAndHitsSendTheEventsToolsListenFor) {
  game_->PressStart();
  EXPECT_EQ(TakeSeenEvents(), std::vector<std::string>{"hidden 'Marrowtide'"});

  // Slot 2 comes up; slot 0, already down, sends nothing.
  ArrangeNextTick(2, 0);
  game_->Tick();
  EXPECT_EQ(TakeSeenEvents(), std::vector<std::string>{"shown 'Мишень 3'"});
  // Up, then down again in the same tick.
  ArrangeNextTick(4, 4);
  game_->Tick();
  EXPECT_EQ(TakeSeenEvents(), (std::vector<std::string>{"shown 'Мишень 5'", "hidden 'Мишень 5'"}));

  game_->ClickTarget(2);
  EXPECT_EQ(TakeSeenEvents(),
            (std::vector<std::string>{"hidden 'Мишень 3'", "name of '1'", "text '' to '1' at 0"}));
  ASSERT_NO_FATAL_FAILURE(BringUp(0));
  TakeSeenEvents();
  game_->ClickTarget(0);
  EXPECT_EQ(TakeSeenEvents(),
            (std::vector<std::string>{"hidden 'Мишень 1'", "name of '2'", "text '1' to '2' at 0"}));
}

// The two ways to hit: the mouse and the press action. Both must do the same.
enum class HitBy { kClick, kAction };

class HitByAction : public Accessibility, public testing::WithParamInterface<HitBy> {};

TEST_P(HitByAction, HitScoresTakesTheTargetDownAndPlaysTheShot) {
  int shots_ended = 0;
  form().MediaPlayer1->OnNotify = [&shots_ended](TObject*) { ++shots_ended; };
  game_->PressStart();
  ASSERT_NO_FATAL_FAILURE(BringUp(3));
  ASSERT_EQ(Target(3)->actionInterface()->actionNames(),
            QStringList{QAccessibleActionInterface::pressAction()});
  if (GetParam() == HitBy::kClick) {
    game_->ClickTarget(3);
  } else {
    ASSERT_NO_FATAL_FAILURE(Press(Target(3)));
  }
  ASSERT_TRUE(QTest::qWaitFor([] { return Score == 1; }, 5000)) << "no hit";
  EXPECT_FALSE(game_->TargetUp(3));
  EXPECT_EQ(form().Label1->Caption(), "1");
  EXPECT_TRUE(QTest::qWaitFor([&shots_ended] { return shots_ended == 1; }, 5000))
      << "the shot did not play to its end";
  EXPECT_EQ(form().MediaPlayer1->NotifyValue(), TMPNotifyValues::nvSuccessful);
  EXPECT_TRUE(TakeReportedErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(ClickOrAction, HitByAction, testing::Values(HitBy::kClick, HitBy::kAction),
                         [](const testing::TestParamInfo<HitBy>& info) {
                           return info.param == HitBy::kClick ? "Click" : "Action";
                         });

TEST_F(Accessibility, ActionThatACursorCouldNotHitDoesNothing) {
  struct Case {
    const char* what;
    // Presses target slot 0 in some situation where a mouse click could not hit it.
    std::function<void()> press;
  };
  const Case cases[] = {
      {"hidden before Start", [this] { Press(Target(0)); }},
      {"hidden after Start",
       [this] {
         game_->PressStart();
         Press(Target(0));
       }},
      {"taken down before the click arrives",
       [this] {
         game_->PressStart();
         ASSERT_NO_FATAL_FAILURE(BringUp(0));
         ASSERT_NO_FATAL_FAILURE(Press(Target(0)));
         ArrangeNextTick(2, 0);
         game_->Tick();
       }},
      {"behind a modal window",
       [this] {
         game_->PressStart();
         ASSERT_NO_FATAL_FAILURE(BringUp(0));
         QDialog modal(form().Handle());
         modal.setModal(true);
         modal.show();
         Press(Target(0));
         // The click is delivered while the modal window is up, as a mouse click would be.
         QCoreApplication::processEvents();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_.reset();  // one window at a time: it is the game's Form1
    game_ = std::make_unique<GameWindow>();
    ASSERT_NO_FATAL_FAILURE(c.press());
    game_->PressStart();
    const bool target_was_up = game_->TargetUp(0);
    // A hit that is delivered later than the press: slot 3, pressed after slot 0.
    ASSERT_NO_FATAL_FAILURE(BringUp(3));
    ASSERT_NO_FATAL_FAILURE(Press(Target(3)));
    ASSERT_TRUE(QTest::qWaitFor([] { return Score >= 1; }, 5000)) << "the second press missed";
    QCoreApplication::processEvents();
    EXPECT_EQ(Score, 1);
    EXPECT_EQ(game_->TargetUp(0), target_was_up);
    EXPECT_TRUE(TakeReportedErrors().empty());
  }
}

TEST_F(Accessibility, SliderSetByAToolSetsTheTickPeriodAsTheUserWould) {
  // AT-SPI's Increase and Decrease go through the value too.
  QAccessibleValueInterface* speed = Accessible(form().TrackBar1)->valueInterface();
  ASSERT_NE(speed, nullptr);
  struct Case {
    int set;
    unsigned period;  // what the timer then ticks at
  };
  for (const Case& c : {Case{600, 600}, Case{400, 500}, Case{1000, 1000}, Case{999, 999}}) {
    SCOPED_TRACE(c.set);
    speed->setCurrentValue(c.set);
    EXPECT_EQ(form().TrackBar1->Position(), static_cast<int>(c.period));
    EXPECT_EQ(form().Timer1->Interval(), c.period);
  }
}

TEST_F(Accessibility, SliderValueFromAToolIsRoundedAndHeldWithinItsEnds) {
  QAccessibleValueInterface* speed = Accessible(form().TrackBar1)->valueInterface();
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->minimumValue().toInt(), 500);
  EXPECT_EQ(speed->maximumValue().toInt(), 1000);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double set;
    int position;  // where the slider then stands; 750 is where it stood
    unsigned period;
  };
  const Case cases[] = {
      {-1e12, 500, 500},         {2147483648.0, 1000, 1000}, {inf, 1000, 1000},
      {-inf, 500, 500},          {600.4, 600, 600},          {600.5, 601, 601},
      {499.5, 500, 500},         {1000.4, 1000, 1000},       {-2147483649.0, 500, 500},
      {std::nan(""), 750, 1000},  // refused: nothing moves, nothing is told
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    form().TrackBar1->SetPosition(750);
    form().Timer1->SetInterval(1000);
    speed->setCurrentValue(c.set);
    EXPECT_EQ(form().TrackBar1->Position(), c.position);
    EXPECT_EQ(speed->currentValue().toInt(), c.position);
    EXPECT_EQ(form().Timer1->Interval(), c.period);
  }
}

TEST_F(Accessibility, PicturesWithoutAClickHandlerOfferNoAction) {
  EXPECT_EQ(Accessible(form().back)->actionInterface(), nullptr);
  EXPECT_EQ(Accessible(form().Label2)->actionInterface(), nullptr);
}

// A form of its own, holding one control of class `Control` that its description names Only.
template <class Control>
class TOneControlForm : public TForm {
 public:
  using TForm::TForm;
  Control* Only = nullptr;
  const FormBindings& Bindings() const override {
    static const FormBindings kBindings{
        "TOneControlForm", {BindField("Only", &TOneControlForm::Only)}, {}};
    return kBindings;
  }
};

// Reads a description that names no pictures into `form` and shows it.
void ReadAndShow(TForm& form, const std::string& description) {
  ReadFormDescription(form, description, "test.txt",
                      [](const std::string&) -> std::vector<std::uint8_t> {
                        throw std::logic_error("no pictures here");
                      });
  form.Show();
}

TEST_F(Accessibility, LabelWithAStoredNameKeepsItWhileItsTextChanges) {
  // A label that is named apart from its caption.
  TOneControlForm<TLabel> form(nullptr);
  ReadAndShow(form, R"(object Test: TOneControlForm
  object Only: TLabel
    Caption = '7'
    AccessibleName = 'Очки'
    AccessibleDescription = 'за попадания'
  end
end
)");
  QAccessibleInterface* points = QAccessible::queryAccessibleInterface(form.Handle())->child(0);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(Utf8(points->text(QAccessible::Name)), "Очки");
  EXPECT_EQ(Utf8(points->text(QAccessible::Description)), "за попадания");
  TakeSeenEvents();
  form.Only->SetCaption("8");
  EXPECT_EQ(Utf8(points->text(QAccessible::Name)), "Очки");
  EXPECT_EQ(points->textInterface()->text(0, 1), "8");
  EXPECT_EQ(TakeSeenEvents(), std::vector<std::string>{"text '7' to '8' at 0"});
}

// A graphic control the accessibility layer has never heard of: a plain box.
class TSwatch : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Paint(QPainter&) override {}
};

TEST_F(Accessibility, ANewKindOfGraphicControlGetsTheCommonFace) {
  RegisterComponentClass<TSwatch>("TSwatch");
  TOneControlForm<TSwatch> form(nullptr);
  ReadAndShow(form, R"(object Test: TOneControlForm
  object Only: TSwatch
    Width = 20
    Height = 10
    AccessibleName = 'Образец'
  end
end
)");
  QAccessibleInterface* swatch = QAccessible::queryAccessibleInterface(form.Handle())->child(0);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(Utf8(swatch->text(QAccessible::Name)), "Образец");
  EXPECT_EQ(swatch->role(), QAccessible::Graphic);
  EXPECT_EQ(swatch->actionInterface(), nullptr);
  form.Only->OnClick = [](TObject*) {};
  EXPECT_EQ(swatch->role(), QAccessible::Button);
  EXPECT_NE(swatch->actionInterface(), nullptr);
  TakeSeenEvents();
  form.Only->SetVisible(false);
  form.Only->SetAccessibleName("Мишень");
  EXPECT_EQ(TakeSeenEvents(), (std::vector<std::string>{"hidden 'Образец'", "name of 'Мишень'"}));
}

TEST_F(Accessibility, ObjectsOfGraphicControlsGoWithTheWindow) {
  std::vector<QAccessible::Id> ids;
  for (TControl* control : Controls()) ids.push_back(QAccessible::uniqueId(Accessible(control)));
  game_.reset();
  for (QAccessible::Id id : ids) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr) << id;
}

}  // namespace
