// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

class TComponent;

// Makes a component of one class, owned by `owner`.
using ComponentMaker = TComponent* (*)(TComponent* owner);

// Makes the class `class_name` known to CreateComponent; registering a name again replaces its
// maker. The platform's classes are registered in one list (see RegisterPlatformClasses), a
// program's or a test's own ones by whoever defines them, before a description names them.
// UI thread.
void RegisterComponentClass(const std::string& class_name, ComponentMaker make);

// Registers `Component`, made with its owner, under `class_name`.
template <class Component>
void RegisterComponentClass(const std::string& class_name) {
  RegisterComponentClass(class_name,
                         [](TComponent* owner) -> TComponent* { return new Component(owner); });
}

// Creates a component of the named class owned by `owner`; null for a class not registered.
TComponent* CreateComponent(const std::string& class_name, TComponent* owner);
