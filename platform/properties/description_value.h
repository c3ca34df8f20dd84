// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

// One setting's value as a stored window description writes it. The accessors check the
// kind and throw EReadError describing what was expected.
struct DescriptionValue {
  enum class Kind { kInteger, kString, kIdentifier, kSet, kPicture };

  Kind kind = Kind::kInteger;
  long long integer = 0;
  std::string text;                // a string, an identifier, or a picture's graphic kind
  std::vector<std::string> items;  // the members of a set
  std::string file;                // a picture's file name

  int AsInt() const;
  unsigned AsUnsigned() const;
  bool AsBool() const;
  const std::string& AsString() const;
  const std::string& AsIdentifier() const;
  const std::vector<std::string>& AsSet() const;
};

// Parses a value as written after "Name = ". Throws EReadError on bad syntax.
DescriptionValue ParseDescriptionValue(const std::string& written);
