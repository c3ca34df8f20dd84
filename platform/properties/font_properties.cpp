// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/properties/font_properties.h"

// Maps the name of each font setting to a function that changes a TFont. The list is built on the
// first call and lives until the program ends. WithFontProperties relies on that, as its setters
// keep pointers to the entries.
const PropertyList<TFont>& FontSettings() {
  static const PropertyList<TFont> settings = {
      {"Name", [](TFont& font, const PropertyValue& value) { font.name = value.AsString(); }},
      {"Height", [](TFont& font, const PropertyValue& value) { font.height = value.AsInt(); }},
      {"Color", [](TFont& font, const PropertyValue& value) { font.color = value.AsColor(); }},
      {"Style",
       [](TFont& font, const PropertyValue& value) {
         const auto style = value.AsSetOf({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
         // Each flag is assigned, not just switched on, so a style left out of the set is cleared.
         font.bold = style.contains("fsBold");
         font.italic = style.contains("fsItalic");
         font.underline = style.contains("fsUnderline");
         font.strike_out = style.contains("fsStrikeOut");
       }},
      // Qt's fonts are Unicode; the character set only has to be one we know.
      {"Charset",
       [](TFont&, const PropertyValue& value) {
         value.AsEnum<int>({{"DEFAULT_CHARSET", 1}, {"ANSI_CHARSET", 0}, {"RUSSIAN_CHARSET", 204}});
       }},
  };
  return settings;
}
