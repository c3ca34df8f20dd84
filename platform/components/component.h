// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

#include "platform/ground/object.h"

class PropertyTable;

// A named object with an owner. The owner destroys every component it still owns when it is
// destroyed, the last created first; a component destroyed earlier removes itself from its
// owner. Components read from a stored description are "loading" until Loaded() is called.
//
// TComponent's destructor runs after the members of the class derived from it are gone. An
// owner whose components use what such a member holds (a form's window, the application's
// toolkit) calls DestroyComponents() first in its own destructor. A windowed control's widget
// is deleted once whatever the order (see TWinControl).
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The components this one owns, in creation order.
  const std::vector<TComponent*>& Components() const { return components_; }

  // The stored settings the component's class takes, its base classes' included; a class with
  // settings of its own overrides this (see PropertyTable). A bare component takes none.
  virtual const PropertyTable& Properties() const;

  // True while the component's stored settings are being read.
  bool Loading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  // Called once all stored settings are read; components act on their settings from here on.
  virtual void Loaded() { loading_ = false; }

 protected:
  // Destroys every owned component now, the last created first.
  void DestroyComponents();
  // Told by an owned component that is being destroyed, before it leaves Components(); by then
  // only its address is of use.
  virtual void OwnedComponentDestroyed(TComponent*) {}

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
  bool loading_ = false;
};
