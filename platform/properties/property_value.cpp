// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/properties/property_value.h"

#include "platform/pictures/bitmap.h"
#include "platform/pictures/jpeg_image.h"
#include "platform/properties/form_bindings.h"

// Checks a stored setting's value against what a setter accepts and converts it, throwing
// EReadError on a mismatch. Names are looked up in the caller's sets, a fixed colour table or the
// form's bindings. Pictures pass through a cache in the shared context, so accessors on different
// values can reuse one decode.
const std::string& PropertyValue::AsIdentifierOf(const std::set<std::string>& known) const {
  const std::string& name = value_.AsIdentifier();
  if (known.count(name) == 0) throw EReadError("unknown value " + value_.text);
  return name;
}

// Stops at the first unknown member, so no partial set is returned; repeated members collapse into
// one.
std::set<std::string> PropertyValue::AsSetOf(const std::set<std::string>& known) const {
  std::set<std::string> members;
  for (const std::string& member : value_.AsSet()) {
    if (!known.contains(member)) throw EReadError("unknown set member " + member);
    members.insert(member);
  }
  return members;
}

TColor PropertyValue::AsColor() const {
  if (value_.kind == DescriptionValue::Kind::kInteger) {
    // Both ends are allowed: 16777215 passes, while -1 and 16777216 throw.
    if (value_.integer < 0 || value_.integer > 0xFFFFFF) throw EReadError("colour out of range");
    return static_cast<TColor>(value_.integer);
  }
  return AsEnum<TColor>({{"clBlack", clBlack},
                         {"clRed", clRed},
                         {"clWhite", clWhite},
                         {"clBtnFace", clBtnFace},
                         {"clWindowText", clWindowText}});
}

TNotifyEvent PropertyValue::AsHandler() const {
  const FormBindings::Handler* handler = context_.bindings.FindHandler(value_.AsIdentifier());
  if (handler == nullptr) throw EReadError("unknown handler " + value_.text);
  return handler->make(context_.form);
}

std::unique_ptr<TGraphic> PropertyValue::AsPicture() const {
  if (value_.kind != DescriptionValue::Kind::kPicture) {
    throw EReadError("expected a graphic kind and a file name");
  }
  // Indexing adds a null entry for a new key, and null means not decoded yet. A failure below
  // leaves it null, so a later request tries again.
  std::unique_ptr<TGraphic>& read = context_.read_pictures[value_.text + ' ' + value_.file];
  if (read != nullptr) return read->Clone();
  std::unique_ptr<TGraphic> graphic;
  if (value_.text == "TBitmap") {
    graphic = std::make_unique<TBitmap>();
  } else if (value_.text == "TJPEGImage") {
    graphic = std::make_unique<TJPEGImage>();
  } else {
    throw EReadError("unknown graphic kind " + value_.text);
  }
  // Outside the try, so a loader's own error is not turned into EDamagedPicture.
  const std::vector<std::uint8_t> bytes = context_.pictures(value_.file);
  try {
    graphic->LoadFromBytes(bytes);
  } catch (const std::exception& error) {
    throw EDamagedPicture(value_.file, error.what());
  }
  // Stored only after a successful load; the caller owns a separate object.
  read = graphic->Clone();
  return graphic;
}

std::vector<std::uint8_t> PropertyValue::AsFileBytes() const {
  return context_.pictures(value_.AsString());
}
