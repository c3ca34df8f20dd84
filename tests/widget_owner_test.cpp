// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A windowed control's widget is deleted exactly once, whichever of the control and the
// widget's parent goes first. The sanitizer build reports a second delete.

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>

#include "platform/components/button.h"
#include "platform/components/form.h"

namespace {

TEST(WidgetOwner, AControlDestroyedAloneTakesItsWidgetOffTheWindow) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  const QPointer<QWidget> widget = button->Handle();
  ASSERT_EQ(widget->parentWidget(), form.Handle());
  delete button;
  EXPECT_TRUE(widget.isNull());
  EXPECT_TRUE(form.Handle()->findChildren<QPushButton*>().isEmpty());
}

// A container widget that goes before the controls on it, as a panel's would.
TEST(WidgetOwner, AParentWidgetGoingFirstLeavesTheControlNothingToDeleteAgain) {
  auto button = std::make_unique<TButton>(nullptr);
  auto container = std::make_unique<QWidget>();
  button->Handle()->setParent(container.get());
  container.reset();
  EXPECT_EQ(button->Handle(), nullptr);
  button.reset();
}

TEST(WidgetOwner, AFormGoingTakesItsControlsAndTheirWidgetsOnce) {
  auto form = std::make_unique<TForm>(nullptr);
  const QPointer<QWidget> widget = (new TButton(form.get()))->Handle();
  form.reset();
  EXPECT_TRUE(widget.isNull());
}

}  // namespace
