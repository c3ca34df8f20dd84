// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Errors that escape a handler: one dispatch point catches them and the application shows
// them in a modal box; the program then goes on.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

#include "platform/ground/dispatch.h"
#include "platform/ground/error_text.h"
#include "platform/ground/exceptions.h"
#include "platform/loading/application.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

// The last character decides. In character order '-' comes just before '.' and '/' just after it,
// so "a-" stays as it is while "a/" becomes "a/."; '!', ')' and the space also sort before it.
// Cyrillic letters sort after it, and an empty message stays empty.
TEST(ErrorText, FullStopOnlyAfterCharactersThatSortAfterIt) {
  struct Case {
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"abc", "abc."},  {"x1", "x1."},      {"done.", "done."},
      {"wow!", "wow!"}, {"(see)", "(see)"}, {"trailing ", "trailing "},
      {"a-", "a-"},     {"a/", "a/."},      {"нет звука", "нет звука."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Dispatch, ErrorsOfAnyKindAreReportedAndGoNoFurther) {
  TObject sender;
  Dispatch([](TObject*) { throw EMCIDeviceError("No MCI device open"); }, &sender);
  Dispatch([](TObject*) { throw std::runtime_error("plain"); }, &sender);
  Dispatch([](TObject*) { throw 42; }, &sender);
  Dispatch(TNotifyEvent(), &sender);  // no handler: nothing happens
  // Four dispatches leave three entries, in the order thrown: the empty handler adds none. A
  // thrown int carries no message, hence the fixed text.
  const std::vector<std::string> expected = {"No MCI device open.", "plain.", "Unknown error."};
  EXPECT_EQ(TakeReportedErrors(), expected);
}

TEST(Dispatch, HandlerGetsItsSender) {
  TObject sender;
  TObject* seen = nullptr;
  Dispatch([&seen](TObject* s) { seen = s; }, &sender);
  EXPECT_EQ(seen, &sender);
}

// The real default report, with the recording hook taken away for the test.
class DefaultReport : public testing::Test {
 protected:
  // With no OnException hook, HandleException takes the default path that shows the box. The
  // Application object is shared by the tests in this process, so TearDown puts the recording hook
  // back for those that read TakeReportedErrors.
  void SetUp() override { Application->OnException = nullptr; }
  void TearDown() override { RecordReportedErrors(); }
};

TEST_F(DefaultReport, ModalBoxOverTheWindowCaptionedWithTheTitle) {
  GameWindow game;
  struct Seen {
    bool found = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool window_still_open = false;
  } seen;
  // Queued before HandleException because that call does not return until the box is closed; the
  // timer fires in the box's own event loop. What the box shows is copied into `seen` there, while
  // the box still exists, and the click on OK comes last because it ends the box.
  QTimer::singleShot(0, [&seen, &game] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.found = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.modality = box->windowModality();
    seen.window_still_open = game.form().Showing();
    box->button(QMessageBox::Ok)->click();
  });
  Application->HandleException(EMCIDeviceError("Couldn't open /nowhere/gunshot.wav"));
  // If the callback met no message box, the other fields still hold their defaults and comparing
  // them would tell nothing, so the test stops here.
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Marrowtide");
  // The message ends in 'v', which sorts after '.', so the box text gains a full stop by the rule
  // tested in ErrorText.
  EXPECT_EQ(seen.text, "Couldn't open /nowhere/gunshot.wav.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_TRUE(seen.window_still_open);
  // After OK the program carries on: the window still works.
  game.PressStart();
  EXPECT_TRUE(game.form().Timer1->Enabled());
}

}  // namespace
