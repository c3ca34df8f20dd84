// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/component.h"

#include <algorithm>

#include "platform/properties/property_table.h"

// Keeps both ends of an ownership link in step: construction appends to the owner's list, and
// destruction empties the component's own list before telling its owner and leaving it.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) {
    owner_->OwnedComponentDestroyed(this);
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// Rereads the list on each pass, so it copes with destructors that change it.
void TComponent::DestroyComponents() {
  while (!components_.empty()) delete components_.back();  // unlinks itself
}

const PropertyTable& TComponent::Properties() const {
  static const PropertyTable none;
  return none;
}
