// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/properties/form_bindings.h"

#include <algorithm>

namespace {

// Finds a form's fields and handlers by exact name with a linear search. The first of two equal
// names wins, and the pointer returned is into the vector, so it holds only until that vector is
// changed.
template <class Entry>
const Entry* FindByName(const std::vector<Entry>& entries, const std::string& name) {
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&name](const Entry& entry) { return entry.name == name; });
  return it == entries.end() ? nullptr : &*it;
}

}  // namespace

const FormBindings::Field* FormBindings::FindField(const std::string& name) const {
  return FindByName(fields, name);
}

const FormBindings::Handler* FormBindings::FindHandler(const std::string& name) const {
  return FindByName(handlers, name);
}
