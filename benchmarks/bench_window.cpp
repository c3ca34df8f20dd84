// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "bench_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/loading/application.h"
#include "window/form1.h"

void OpenShownWindow() {
  Application->CreateForm(Form1);
  Form1->Label2->SetVisible(false);
  Form1->Show();
  // The offscreen platform exposes and paints the new window within a few passes.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void CloseWindow() {
  delete Form1;
  Form1 = nullptr;
}

TImage* Target(int slot) {
  TImage* const targets[] = {Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4,
                             Form1->Image5};
  return targets[slot];
}

QRect Box(int slot) {
  const TImage* target = Target(slot);
  return QRect(target->Left(), target->Top(), target->Width(), target->Height());
}
