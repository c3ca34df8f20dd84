// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ground/color.h"
#include "platform/ground/exceptions.h"
#include "platform/ground/object.h"
#include "platform/properties/description_value.h"

class TForm;
class TGraphic;
struct FormBindings;

// Gives the bytes of a picture file that a description names; throws when there is none.
using PictureLoader = std::function<std::vector<std::uint8_t>(const std::string& name)>;

// The pictures read so far while reading one description, by graphic kind and file name.
using ReadPictures = std::map<std::string, std::unique_ptr<TGraphic>>;

// What a setting may need beyond its value: the form whose handlers events name, the source
// of picture files, and the pictures already read from them: a setting that names a picture
// read before gets a clone of it, sharing its pixels, rather than a second decode.
struct PropertyContext {
  TForm& form;
  const FormBindings& bindings;
  const PictureLoader& pictures;
  ReadPictures& read_pictures;
};

// A picture file that was found but whose data cannot be read as its graphic kind; the text
// is the graphic's own error. The setting is then not applied.
class EDamagedPicture : public EReadError {
 public:
  EDamagedPicture(std::string file_name, const std::string& message)
      : EReadError(message), file(std::move(file_name)) {}
  std::string file;
};

// One stored setting's value as a component's setter takes it: checked and converted to the
// type the setter needs. Each accessor throws EReadError describing what was expected.
class PropertyValue {
 public:
  PropertyValue(const DescriptionValue& value, const PropertyContext& context)
      : value_(value), context_(context) {}

  int AsInt() const { return value_.AsInt(); }
  unsigned AsUnsigned() const { return value_.AsUnsigned(); }
  bool AsBool() const { return value_.AsBool(); }
  const std::string& AsString() const { return value_.AsString(); }

  // One of the identifiers `names` maps.
  template <class Enum>
  Enum AsEnum(const std::map<std::string, Enum>& names) const {
    auto it = names.find(value_.AsIdentifier());
    if (it == names.end()) throw EReadError("unknown value " + value_.text);
    return it->second;
  }
  // One of the identifiers `known`.
  const std::string& AsIdentifierOf(const std::set<std::string>& known) const;
  // A set, every member of which is one of `known`.
  std::set<std::string> AsSetOf(const std::set<std::string>& known) const;
  // A colour: a number from 0 to 0xFFFFFF, or a colour's name.
  TColor AsColor() const;
  // The handler of the form that the identifier names.
  TNotifyEvent AsHandler() const;
  // A picture: a graphic kind and the file it is read from. Throws EDamagedPicture for a file
  // whose data the kind cannot read.
  std::unique_ptr<TGraphic> AsPicture() const;
  // The bytes of the picture file the string names.
  std::vector<std::uint8_t> AsFileBytes() const;

 private:
  const DescriptionValue& value_;
  const PropertyContext& context_;
};
