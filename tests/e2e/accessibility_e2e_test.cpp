// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The real game binary read and played through AT-SPI, as a screen reader or another assistive
// tool does: on its own X server and its own session and accessibility buses, the tool finds
// the window's frame and captions, presses Start, waits for a target to come up, hits it by its
// action and reads the score, and hears of each change through the events it listens for; a
// value it sets on the slider lands within the slider's ends.

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <QRect>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "e2e/accessible.h"
#include "e2e/game_screen.h"
#include "harness/child_process.h"
#include "harness/x_display.h"

// MARROWTIDE_EXECUTABLE comes from the build (tests/e2e/CMakeLists.txt).

namespace {

using e2e::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

using e2e::Accessible;
using e2e::ChildNamed;
using e2e::ChildrenOf;
using e2e::DescriptionOf;
using e2e::DoAction;
using e2e::ExtentsOf;
using e2e::NameOf;
using e2e::Ref;
using e2e::RoleOf;
using e2e::Showing;
using e2e::Take;
using e2e::TextOf;

// One event a listening tool was told of: its type, the name of its source, its first detail
// and, for text changes, the text.
struct Heard {
  std::string type;
  std::string source;
  int detail = 0;
  std::string text;
};

std::vector<Heard>& HeardEvents() {
  static std::vector<Heard> heard;
  return heard;
}

void Listen(AtspiEvent* event, void*) {
  Heard heard{event->type != nullptr ? event->type : "", NameOf(event->source), event->detail1, {}};
  if (G_VALUE_HOLDS_STRING(&event->any_data)) heard.text = g_value_get_string(&event->any_data);
  HeardEvents().push_back(std::move(heard));
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

bool HeardOne(const std::string& type, const std::string& source, int detail) {
  for (const Heard& heard : HeardEvents()) {
    if (heard.type == type && heard.source == source && heard.detail == detail) return true;
  }
  return false;
}

template <typename Condition>
bool PollUntil(milliseconds timeout, Condition condition) {
  return e2e::PollAccessibleUntil(timeout, condition);
}

class GameThroughAtSpi : public testing::Test {
 protected:
  // This process as the assistive tool: the private session and accessibility buses, libatspi
  // on them, and its listener. libatspi can be set up once in a process, so the first test makes
  // this and the others use it; it goes after the last.
  struct Tool {
    harness::TempDirectory folder;
    std::unique_ptr<e2e::AccessibilityTool> tool;
    AtspiEventListener* listener = nullptr;
  };
  static std::unique_ptr<Tool>& TheTool() {
    static std::unique_ptr<Tool> tool;
    return tool;
  }

  static void TearDownTestSuite() {
    std::unique_ptr<Tool>& tool = TheTool();
    if (!tool) return;
    if (tool->listener != nullptr) {
      atspi_event_listener_deregister_from_callback(Listen, nullptr, nullptr, nullptr);
      g_object_unref(tool->listener);
    }
    tool.reset();
  }

  void StartTheTool() {
    if (TheTool()) return;
    TheTool() = std::make_unique<Tool>();
    Tool& tool = *TheTool();
    try {
      tool.tool = std::make_unique<e2e::AccessibilityTool>(tool.folder.Path());
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
    // Listening before the game starts, so the game knows from its first moment to send these.
    tool.listener = atspi_event_listener_new(Listen, nullptr, nullptr);
    for (const char* type :
         {"object:state-changed:showing", "object:property-change:accessible-name",
          "object:text-changed:insert"}) {
      ASSERT_TRUE(atspi_event_listener_register(tool.listener, type, nullptr)) << type;
    }
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartTheTool());
    HeardEvents().clear();
    temp_ = std::make_unique<harness::TempDirectory>();
    try {
      server_ = std::make_unique<harness::VirtualServer>(800, 600, temp_->Path() + "/xvfb.log");
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
    harness::ChildOptions game;
    game.environment = {{"DISPLAY", server_->Name()}, {"QT_QPA_PLATFORM", "xcb"},
                        {"QT_ACCESSIBILITY", "1"},    {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                        {"SDL_AUDIODRIVER", "dummy"}, {"XDG_RUNTIME_DIR", temp_->Path()}};
    game.output_file = temp_->Path() + "/game.log";
    try {
      game_ = std::make_unique<harness::ChildProcess>(
          std::vector<std::string>{MARROWTIDE_EXECUTABLE}, game);
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }

  void TearDown() override {
    if (HasFailure() && temp_) {
      const Tool* tool = TheTool().get();
      std::cerr << "--- game output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/game.log")
                << (tool != nullptr && tool->tool ? tool->tool->Bus().Logs() : "") << "---\n";
    }
    game_.reset();
    server_.reset();
    temp_.reset();
  }

  // The game's frame (not one an earlier test's game left there).
  Accessible FindFrame() { return e2e::FrameOf(game_->Pid()); }

  std::unique_ptr<harness::TempDirectory> temp_;
  std::unique_ptr<harness::VirtualServer> server_;
  std::unique_ptr<harness::ChildProcess> game_;
};

TEST_F(GameThroughAtSpi, ToolFindsTheCaptionsHitsAnUpTargetAndReadsTheScore) {
  Accessible frame;
  ASSERT_TRUE(PollUntil(seconds(20), [&] {
    frame = FindFrame();
    return static_cast<bool>(frame) || !game_->Running();
  })) << "no frame named Marrowtide on the accessibility bus within 20 s";
  ASSERT_TRUE(game_->Running()) << "the game ended at start";
  const QRect window = ExtentsOf(frame.get());
  EXPECT_EQ(window.width(), e2e::kClientArea.width());
  EXPECT_EQ(window.height(), e2e::kClientArea.height());

  // The captions and the two windowed controls, with the roles a screen reader announces.
  struct Expected {
    const char* name;
    const char* role;
    bool showing;
  };
  const Expected before_start[] = {
      {"Marrowtide", "label", true},      {"Скорость -->", "label", true},
      {"Старт", "push button", true},     {"Скорость", "slider", true},
      {"Мишень 1", "push button", false}, {"Мишень 5", "push button", false},
  };
  for (const Expected& expected : before_start) {
    SCOPED_TRACE(expected.name);
    const Accessible child = ChildNamed(frame.get(), expected.name);
    ASSERT_TRUE(child) << "not in the frame";
    EXPECT_EQ(RoleOf(child.get()), expected.role);
    EXPECT_EQ(Showing(child.get()), expected.showing);
  }
  EXPECT_EQ(TextOf(ChildNamed(frame.get(), "Скорость -->").get()), "Скорость -->");
  // The score: told by its description while it is still empty.
  Accessible score;
  for (Accessible& child : ChildrenOf(frame.get())) {
    if (child && DescriptionOf(child.get()) == "Счёт") score = std::move(child);
  }
  ASSERT_TRUE(score) << "no control described as the score";
  EXPECT_EQ(RoleOf(score.get()), "label");
  EXPECT_EQ(NameOf(score.get()), "");
  EXPECT_TRUE(Showing(score.get()));

  const Accessible title = ChildNamed(frame.get(), "Marrowtide");
  ASSERT_EQ(DoAction(ChildNamed(frame.get(), "Старт").get()), "");
  ASSERT_TRUE(PollUntil(seconds(10), [&] { return !Showing(title.get()); }))
      << "the title still shows 10 s after Start was pressed";
  EXPECT_TRUE(PollUntil(seconds(5), [] {
    return HeardOne("object:state-changed:showing", "Marrowtide", 0);
  })) << "no event told that the title went";

  // Ticks are random: wait for a target to come up, hit it by its action; a tick may take it
  // down before the click arrives, so a miss is tried again with the next one.
  const auto deadline = Clock::now() + seconds(40);
  int presses = 0;
  bool scored = false;
  bool saw_target = false;
  while (!scored && Clock::now() < deadline) {
    Accessible target;
    int slot = -1;
    PollUntil(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), [&] {
      for (slot = 0; slot < 5; ++slot) {
        target = ChildNamed(frame.get(), "Мишень " + std::to_string(slot + 1));
        if (target && Showing(target.get())) return true;
      }
      return !game_->Running();
    });
    ASSERT_TRUE(game_->Running()) << "the game ended while waiting for a target";
    if (slot == 5) break;
    if (!saw_target) {
      saw_target = true;
      EXPECT_EQ(ExtentsOf(target.get()).translated(-window.topLeft()), e2e::kTargets[slot])
          << "the target's extents are not its box in the window";
      const std::string name = "Мишень " + std::to_string(slot + 1);
      EXPECT_TRUE(
          PollUntil(seconds(5), [&] { return HeardOne("object:state-changed:showing", name, 1); }))
          << "no event told that " << name << " came up";
    }
    ASSERT_EQ(DoAction(target.get()), "");
    ++presses;
    scored = PollUntil(seconds(3), [&] { return NameOf(score.get()) == "1" || !game_->Running(); });
    ASSERT_TRUE(game_->Running()) << "the game ended on the hit";
  }
  ASSERT_TRUE(saw_target) << "no target came up within 40 s of Start";
  ASSERT_TRUE(scored) << "no score after pressing " << presses << " up target(s)";
  EXPECT_EQ(TextOf(score.get()), "1");
  EXPECT_TRUE(PollUntil(seconds(5), [] {
    return HeardOne("object:property-change:accessible-name", "1", 0);
  })) << "no event told that the score's name changed";
  bool heard_text = false;
  for (const Heard& heard : HeardEvents()) {
    heard_text = heard_text || (heard.type == "object:text-changed:insert" && heard.text == "1");
  }
  EXPECT_TRUE(heard_text) << "no event told that the score's text became 1";
  std::cout << "[a11y e2e] scored after " << presses << " press(es); " << HeardEvents().size()
            << " events heard\n";
}

TEST_F(GameThroughAtSpi, SliderValueSetByAToolIsRoundedAndHeldWithinItsEnds) {
  Accessible frame;
  ASSERT_TRUE(PollUntil(seconds(20), [&] {
    frame = FindFrame();
    return static_cast<bool>(frame) || !game_->Running();
  })) << "no frame named Marrowtide on the accessibility bus within 20 s";
  const Accessible slider = ChildNamed(frame.get(), "Скорость");
  ASSERT_TRUE(slider) << "no slider named Скорость in the frame";
  Ref<AtspiValue> value(atspi_accessible_get_value_iface(slider.get()));
  ASSERT_TRUE(value) << "the slider has no value";
  EXPECT_EQ(atspi_value_get_minimum_value(value.get(), nullptr), 500.0);
  EXPECT_EQ(atspi_value_get_maximum_value(value.get(), nullptr), 1000.0);
  const double inf = std::numeric_limits<double>::infinity();
  // In turn, each from where the one before left the slider (it starts at 1000).
  const struct {
    double set;
    double position;
  } steps[] = {{600.4, 600},        {-1e12, 500}, {2147483648.0, 1000}, {-inf, 500},
               {std::nan(""), 500}, {inf, 1000},  {750.5, 751},         {-2147483649.0, 500}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.set);
    GError* error = nullptr;
    atspi_value_set_current_value(value.get(), step.set, &error);
    ASSERT_EQ(Take(nullptr, error), "");
    EXPECT_EQ(atspi_value_get_current_value(value.get(), nullptr), step.position);
    ASSERT_TRUE(game_->Running()) << "the game ended";
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
