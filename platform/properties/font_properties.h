// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <utility>

#include "platform/ground/font.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

// The settings of a font by name (Name, Height, Color, Style, Charset), each changing `font`.
const PropertyList<TFont>& FontSettings();

// `settings` with the "Font.X" settings of a class that has Font() and SetFont(): each sets a
// copy of the font with X changed.
template <class Component>
PropertyList<Component> WithFontProperties(PropertyList<Component> settings) {
  for (const auto& [name, setting] : FontSettings()) {
    settings.emplace_back("Font." + name,
                          [apply = &setting](Component& component, const PropertyValue& value) {
                            TFont font = component.Font();
                            (*apply)(font, value);
                            component.SetFont(font);
                          });
  }
  return settings;
}
