// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/components/form.h"
#include "platform/properties/form_bindings.h"

// A form of its own, class "TTestForm", for descriptions written in a test: no fields, no
// handlers.
class TTestForm : public TForm {
 public:
  using TForm::TForm;
  const FormBindings& Bindings() const override {
    static const FormBindings kBindings{"TTestForm", {}, {}};
    return kBindings;
  }
};
