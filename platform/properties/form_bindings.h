// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ground/object.h"

class TComponent;
class TForm;

// What a form class offers its stored description: the fields that receive the components
// it creates, and the handler methods its events name. Both are looked up by name.
struct FormBindings {
  // The form's class, as the description's root object names it.
  std::string class_name;
  struct Field {
    std::string name;
    // Stores the component in the field; false when it is not of the field's class.
    std::function<bool(TForm& form, TComponent& component)> bind;
  };
  struct Handler {
    std::string name;
    // Makes the event handler that calls the method on `form`.
    std::function<TNotifyEvent(TForm& form)> make;
  };
  std::vector<Field> fields;
  std::vector<Handler> handlers;

  const Field* FindField(const std::string& name) const;
  const Handler* FindHandler(const std::string& name) const;
};

// A field binding for `Form::*member`, named `name`.
template <class Form, class Component>
FormBindings::Field BindField(std::string name, Component* Form::*member) {
  return {std::move(name), [member](TForm& form, TComponent& component) {
            auto* typed = dynamic_cast<Component*>(&component);
            if (typed == nullptr) return false;
            static_cast<Form&>(form).*member = typed;
            return true;
          }};
}

// A handler binding for the method `Form::*method`, named `name`.
template <class Form>
FormBindings::Handler BindHandler(std::string name, void (Form::*method)(TObject*)) {
  return {std::move(name), [method](TForm& form) -> TNotifyEvent {
            Form* self = &static_cast<Form&>(form);
            return [self, method](TObject* sender) { (self->*method)(sender); };
          }};
}
