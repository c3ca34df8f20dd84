// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/properties/property_value.h"

class TForm;

// Told of a picture file whose data cannot be read as its graphic kind: the file's name and the
// error's text, which names the line.
using DamagedPictureHandler =
    std::function<void(const std::string& file, const std::string& message)>;

// Builds `form` from a stored window description: the root object's settings go to the form,
// each nested object creates a component of its class owned by the form, in the order given,
// with its settings and pictures, stores it in the form's field of that name, and binds its
// events to the form's handlers by name. Then every component, and the form last, is told it
// is loaded. `source` names the description in errors.
//
// The text has one item a line:
//   object Name: TClass        starts a component (the first line starts the form)
//   Property = Value           a setting: 12, -11, 'text' ('' for a quote), True, clRed,
//                              [fsBold, fsItalic], or for pictures: TBitmap 'file.bmp'
//   end                        closes the object
// Blank lines and lines starting with "//" are skipped. Anything else, an unknown class,
// property, value, handler or picture kind, or a missing picture, raises EReadError naming
// the line. So does a damaged picture (a file whose data cannot be read as its kind), unless
// `on_damaged_picture` is given: then that setting is skipped, leaving the image (or the form's
// icon) without a picture, the handler is told, and reading goes on.
void ReadFormDescription(TForm& form, const std::string& text, const std::string& source,
                         const PictureLoader& pictures,
                         const DamagedPictureHandler& on_damaged_picture = nullptr);
