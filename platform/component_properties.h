// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/description_value.h"
#include "platform/exceptions.h"
#include "platform/form_reader.h"

class TComponent;
class TForm;
class TGraphic;

// Creates a component of the named class owned by `owner`; null for a class not known here.
TComponent* CreateComponent(const std::string& class_name, TComponent* owner);

// The pictures read so far while reading one description, by graphic kind and file name.
using ReadPictures = std::map<std::string, std::unique_ptr<TGraphic>>;

// What a setting may need beyond its value: the form whose handlers events name, the source
// of picture files, and the pictures already read from them: a setting that names a picture
// read before gets a clone of it, sharing its pixels, rather than a second decode.
struct PropertyContext {
  TForm& form;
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

// Applies one stored setting to `component` (or to the form itself). Throws EReadError for a
// property the component's class does not have or a value it cannot take, EDamagedPicture for
// a damaged picture.
void ApplyProperty(TComponent& component, const std::string& name, const DescriptionValue& value,
                   const PropertyContext& context);
