// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class PropertyValue;
class TComponent;

// Applies one stored setting to a component of class `Component`.
template <class Component>
using PropertySetter = std::function<void(Component& component, const PropertyValue& value)>;

// The stored settings of a component class `Component`, each by name with its setter.
template <class Component>
using PropertyList = std::vector<std::pair<std::string, PropertySetter<Component>>>;

// A setter that reads the value with `read` and passes it to `set`, as in
// SetWith(&TLabel::SetCaption, &PropertyValue::AsString).
template <class Component, class Parameter, class Read>
PropertySetter<Component> SetWith(void (Component::*set)(Parameter),
                                  Read (PropertyValue::*read)() const) {
  return [set, read](Component& component, const PropertyValue& value) {
    (component.*set)((value.*read)());
  };
}

// A setter that reads the value with `read` and stores it in `field`, as in
// StoreWith(&TControl::OnClick, &PropertyValue::AsHandler).
template <class Component, class Field, class Read>
PropertySetter<Component> StoreWith(Field Component::*field, Read (PropertyValue::*read)() const) {
  return [field, read](Component& component, const PropertyValue& value) {
    component.*field = (value.*read)();
  };
}

// The stored settings a component class takes, by name, followed by those of the class it
// extends. A class with settings of its own makes its table once, in its own file, on its base
// class's table, and returns it from Properties():
//
//   const PropertyTable& TButton::Properties() const {
//     static const PropertyTable properties = PropertyTable::Of<TButton>(
//         TWinControl::Properties(),
//         {{"Caption", SetWith(&TButton::SetCaption, &PropertyValue::AsString)}});
//     return properties;
//   }
class PropertyTable {
 public:
  // A table without settings, extending none.
  PropertyTable() = default;

  // The table of `Component`, extending the class whose table is `base` (which must outlive
  // it). The setters are only ever called with a `Component`.
  template <class Component>
  static PropertyTable Of(const PropertyTable& base, PropertyList<Component> settings) {
    PropertyTable table;
    table.base_ = &base;
    for (auto& [name, setter] : settings) {
      table.setters_.emplace(
          std::move(name),
          [setter = std::move(setter)](TComponent& component, const PropertyValue& value) {
            setter(static_cast<Component&>(component), value);
          });
    }
    return table;
  }

  // The setter of the setting `name`, from this table or the tables it extends; null if none
  // has it.
  const PropertySetter<TComponent>* Find(const std::string& name) const;

 private:
  const PropertyTable* base_ = nullptr;
  std::map<std::string, PropertySetter<TComponent>> setters_;
};
