// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/loading/form_reader.h"

#include <sstream>

#include "platform/components/form.h"
#include "platform/ground/exceptions.h"
#include "platform/ground/font_preparation.h"
#include "platform/pictures/graphic.h"
#include "platform/properties/component_factory.h"
#include "platform/properties/property_table.h"

namespace {

// Strips spaces, tabs and a carriage return from both ends, so text with Windows line ends reads
// the same as text without. A line of blanks alone gives an empty string, which the callers test
// for.
std::string Trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

struct ObjectHeader {
  std::string name;
  std::string class_name;
};

// Reads "object Name: TClass"; false if the line is not an object header.
bool ParseObjectHeader(const std::string& line, ObjectHeader& header) {
  // rfind with position 0 matches only at the start of the line, so it serves as a prefix test.
  if (line.rfind("object ", 0) != 0) return false;
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) throw EReadError("expected \"object Name: TClass\"");
  // 7 is the length of "object ". For "object Image1: TImage" the colon is at 13, so the name is
  // the 6 characters from 7, "Image1", and the class is what follows the colon.
  header.name = Trim(line.substr(7, colon - 7));
  header.class_name = Trim(line.substr(colon + 1));
  if (header.name.empty() || header.class_name.empty()) {
    throw EReadError("expected \"object Name: TClass\"");
  }
  return true;
}

// Takes the description one line at a time, with a stack of the objects still open: a setting goes
// to the object on top, and "end" takes it off. The stack is at most two deep, the form and one
// component on it. ReadFormDescription calls CheckComplete and then Finish once the last line is
// read, so nothing is told it is loaded while the text may still prove incomplete.
class DescriptionReader {
 public:
  DescriptionReader(TForm& form, const PictureLoader& pictures)
      : form_(form), context_{form, form.Bindings(), pictures, read_pictures_} {}

  void ReadLine(const std::string& line) {
    ObjectHeader header;
    if (ParseObjectHeader(line, header)) {
      BeginObject(header);
    } else if (line == "end") {
      if (open_objects_.empty()) throw EReadError("\"end\" without an object");
      open_objects_.pop_back();
    } else {
      // The first "=" divides the line, so a value may hold more of them: "Caption = 'a=b'" gives
      // the name "Caption" and the value " 'a=b'".
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) throw EReadError("expected \"Property = Value\"");
      if (open_objects_.empty()) throw EReadError("setting outside an object");
      const std::string name = Trim(line.substr(0, equals));
      const DescriptionValue value = ParseDescriptionValue(line.substr(equals + 1));
      // The setter comes from the component's own table and runs at once, so settings take effect
      // in the order of the lines.
      TComponent& component = *open_objects_.back();
      const PropertySetter<TComponent>* setter = component.Properties().Find(name);
      if (setter == nullptr) throw EReadError("unknown property " + name);
      (*setter)(component, PropertyValue(value, context_));
    }
  }

  // Checks that the text held the form and closed every object it opened.
  void CheckComplete() const {
    // root_read_ stays true after the form's "end", which tells a finished description from one
    // that held no object; both leave the stack empty.
    if (!root_read_) throw EReadError("no object");
    if (!open_objects_.empty()) throw EReadError("missing \"end\"");
  }

  void Finish() {
    // Labels measure their text as they learn they are loaded.
    AwaitPreparedFonts();
    // An exception from one Loaded() ends the loop: the components after it, and the form, are
    // then not told.
    for (TComponent* component : form_.Components()) component->Loaded();
    form_.Loaded();
  }

 private:
  void BeginObject(const ObjectHeader& header) {
    if (!root_read_) {
      if (header.class_name != form_.Bindings().class_name) {
        throw EReadError("the description is of " + header.class_name + ", not of " +
                         form_.Bindings().class_name);
      }
      root_read_ = true;
      form_.SetName(header.name);
      form_.BeginLoading();
      open_objects_.push_back(&form_);
      return;
    }
    // With the root read, an empty stack means the form was already closed, and more than one
    // entry means a component is still open.
    if (open_objects_.empty()) throw EReadError("a second form");
    if (open_objects_.size() > 1) throw EReadError("components lie directly on the form");
    TComponent* component = CreateComponent(header.class_name, &form_);
    if (component == nullptr) throw EReadError("unknown class " + header.class_name);
    component->SetName(header.name);
    component->BeginLoading();
    // A component without a matching field is still created and read. Where there is a field, bind
    // refuses a component that does not fit it.
    if (const FormBindings::Field* field = form_.Bindings().FindField(header.name)) {
      if (!field->bind(form_, *component)) {
        throw EReadError("field " + header.name + " is not of class " + header.class_name);
      }
    }
    open_objects_.push_back(component);
  }

  TForm& form_;
  // Must stay declared before context_, which is given it at construction: members are built in
  // the order of declaration.
  ReadPictures read_pictures_;
  PropertyContext context_;
  // Does not own what it points to. The form is at the bottom.
  std::vector<TComponent*> open_objects_;
  bool root_read_ = false;
};

}  // namespace

void ReadFormDescription(TForm& form, const std::string& text, const std::string& source,
                         const PictureLoader& pictures,
                         const DamagedPictureHandler& on_damaged_picture) {
  DescriptionReader reader(form, pictures);
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  try {
    while (std::getline(lines, raw)) {
      ++number;
      const std::string line = Trim(raw);
      // The line is already trimmed, so indented comments are skipped too. Skipped lines have been
      // counted, which keeps the numbers in errors equal to those of the text.
      if (line.empty() || line.rfind("//", 0) == 0) continue;
      try {
        reader.ReadLine(line);
      } catch (const EDamagedPicture& error) {
        // The rethrown error reaches the outer handler below, which adds the line. With a handler
        // given, the open objects are untouched and the next line is read as usual.
        if (!on_damaged_picture) throw;
        on_damaged_picture(error.file,
                           source + " line " + std::to_string(number) + ": " + error.what());
      }
    }
    // A missing "end" shows at the last line; what the components do once loaded has no line.
    reader.CheckComplete();
    number = 0;
    reader.Finish();
  } catch (const std::exception& error) {
    const std::string where = number > 0 ? source + " line " + std::to_string(number) : source;
    throw EReadError(where + ": " + error.what());
  }
}
