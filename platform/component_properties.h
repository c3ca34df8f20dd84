// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <utility>

#include "platform/description_value.h"
#include "platform/exceptions.h"
#include "platform/form_reader.h"

class TComponent;
class TForm;

// Creates a component of the named class owned by `owner`; null for a class not known here.
TComponent* CreateComponent(const std::string& class_name, TComponent* owner);

// What a setting may need beyond its value: the form whose handlers events name, and the
// source of picture files.
struct PropertyContext {
  TForm& form;
  const PictureLoader& pictures;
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
