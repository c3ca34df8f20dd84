// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

class TComponent;

// Makes a component of one class, owned by `owner`.
using ComponentMaker = TComponent* (*)(TComponent* owner);

// Makes the class `class_name` known to CreateComponent. Each component class does it once,
// from its own file, through a RegisteredComponentClass.
void RegisterComponentClass(const std::string& class_name, ComponentMaker make);

// Creates a component of the named class owned by `owner`; null for a class not registered.
TComponent* CreateComponent(const std::string& class_name, TComponent* owner);

// Registers `Component` under `class_name` when the program starts: one of these, at namespace
// scope in the class's own file, is all a component class needs to be read from a description.
template <class Component>
class RegisteredComponentClass {
 public:
  explicit RegisteredComponentClass(const char* class_name) {
    RegisterComponentClass(class_name,
                           [](TComponent* owner) -> TComponent* { return new Component(owner); });
  }
};
