// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/properties/property_table.h"

// Searches the class's own table before those it extends, so a setting defined again in a subclass
// hides the inherited one.
const PropertySetter<TComponent>* PropertyTable::Find(const std::string& name) const {
  for (const PropertyTable* table = this; table != nullptr; table = table->base_) {
    auto it = table->setters_.find(name);
    if (it != table->setters_.end()) return &it->second;
  }
  return nullptr;
}
