// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/properties/component_factory.h"

#include <map>

namespace {

// Filled by the registrations; made on first use, so that it is there whoever registers first.
std::map<std::string, ComponentMaker>& Makers() {
  static std::map<std::string, ComponentMaker> makers;
  return makers;
}

}  // namespace

void RegisterComponentClass(const std::string& class_name, ComponentMaker make) {
  Makers()[class_name] = make;
}

TComponent* CreateComponent(const std::string& class_name, TComponent* owner) {
  auto it = Makers().find(class_name);
  return it == Makers().end() ? nullptr : it->second(owner);
}
