#pragma once

#include <string>

#include "platform/description_value.h"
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

// Applies one stored setting to `component` (or to the form itself). Throws EReadError for a
// property the component's class does not have or a value it cannot take.
void ApplyProperty(TComponent& component, const std::string& name, const DescriptionValue& value,
                   const PropertyContext& context);
