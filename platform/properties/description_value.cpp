// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/properties/description_value.h"

#include <cctype>
#include <climits>

#include "platform/ground/exceptions.h"

namespace {

// Parses one written setting value into a DescriptionValue, whose accessors then check its kind.
// ParseDescriptionValue chooses a reader by the first character that is not a space or tab. The
// readers share one position: each starts at it and leaves it just after what it consumed, so the
// caller can check what follows. Bad syntax and a wrong kind both end in EReadError.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// Dots count after the first character, so a name such as a.b is read as one identifier.
bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Reads a quoted string at `pos` ('' stands for one quote); leaves `pos` after it.
std::string ReadQuoted(const std::string& s, std::size_t& pos) {
  std::string text;
  ++pos;  // opening quote
  while (true) {
    if (pos >= s.size()) throw EReadError("unterminated string");
    if (s[pos] == '\'') {
      // A doubled quote has to be tested before a closing one: 'it''s' gives it's, while '' alone
      // gives empty text.
      if (pos + 1 < s.size() && s[pos + 1] == '\'') {
        text += '\'';
        pos += 2;
        continue;
      }
      ++pos;
      return text;
    }
    text += s[pos++];
  }
}

std::string ReadIdentifier(const std::string& s, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < s.size() && IsIdentifierChar(s[pos])) ++pos;
  return s.substr(start, pos - start);
}

void SkipSpaces(const std::string& s, std::size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

DescriptionValue ParseSet(const std::string& s, std::size_t& pos) {
  DescriptionValue value;
  value.kind = DescriptionValue::Kind::kSet;
  ++pos;  // '['
  SkipSpaces(s, pos);
  // Only here can a set be empty. In the loop a member must follow each comma, so [a,] is
  // rejected.
  if (pos < s.size() && s[pos] == ']') {
    ++pos;
    return value;
  }
  while (true) {
    SkipSpaces(s, pos);
    if (pos >= s.size() || !IsIdentifierStart(s[pos])) throw EReadError("bad set member");
    value.items.push_back(ReadIdentifier(s, pos));
    SkipSpaces(s, pos);
    if (pos < s.size() && s[pos] == ',') {
      ++pos;
      continue;
    }
    if (pos < s.size() && s[pos] == ']') {
      ++pos;
      return value;
    }
    throw EReadError("unterminated set");
  }
}

DescriptionValue ParseInteger(const std::string& s, std::size_t& pos) {
  const std::size_t start = pos;
  if (s[pos] == '-') ++pos;
  // Rejects a lone minus sign, and a space between the sign and the digits.
  if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos]))) {
    throw EReadError("bad number");
  }
  DescriptionValue value;
  const bool negative = s[start] == '-';
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    value.integer = value.integer * 10 + (s[pos++] - '0');
    // Checked after each digit, so the long long cannot overflow however many digits follow. The
    // bound is one above INT_MAX to let 2147483648 through, the magnitude of INT_MIN.
    if (value.integer > INT_MAX + 1LL) throw EReadError("number out of range");
  }
  if (negative) value.integer = -value.integer;
  // The sign is known now: 2147483648 is refused here, while -2147483648 passes.
  if (value.integer > INT_MAX) throw EReadError("number out of range");
  return value;
}

}  // namespace

DescriptionValue ParseDescriptionValue(const std::string& written) {
  std::size_t pos = 0;
  SkipSpaces(written, pos);
  if (pos >= written.size()) throw EReadError("missing value");
  DescriptionValue value;
  const char first = written[pos];
  if (first == '\'') {
    value.kind = DescriptionValue::Kind::kString;
    value.text = ReadQuoted(written, pos);
  } else if (first == '[') {
    value = ParseSet(written, pos);
  } else if (first == '-' || std::isdigit(static_cast<unsigned char>(first))) {
    value = ParseInteger(written, pos);
  } else if (IsIdentifierStart(first)) {
    value.kind = DescriptionValue::Kind::kIdentifier;
    value.text = ReadIdentifier(written, pos);
    // A name followed by a quoted string is a picture, as in TBitmap 'a.bmp': text keeps the name
    // and file the string. Without the string it stays an identifier.
    SkipSpaces(written, pos);
    if (pos < written.size() && written[pos] == '\'') {
      value.kind = DescriptionValue::Kind::kPicture;
      value.file = ReadQuoted(written, pos);
    }
  } else {
    throw EReadError("bad value");
  }
  SkipSpaces(written, pos);
  // Each reader stops at the first character it does not take, so this is what rejects 12abc.
  if (pos != written.size()) throw EReadError("unexpected text after the value");
  return value;
}

int DescriptionValue::AsInt() const {
  if (kind != Kind::kInteger) throw EReadError("expected a number");
  // ParseInteger has already held the number to the range of int, so the cast loses nothing from a
  // parsed value.
  return static_cast<int>(integer);
}

unsigned DescriptionValue::AsUnsigned() const {
  if (kind != Kind::kInteger || integer < 0) throw EReadError("expected a number of 0 or more");
  return static_cast<unsigned>(integer);
}

bool DescriptionValue::AsBool() const {
  // The comparison is case-sensitive, so true is not accepted.
  if (kind == Kind::kIdentifier && text == "True") return true;
  if (kind == Kind::kIdentifier && text == "False") return false;
  throw EReadError("expected True or False");
}

const std::string& DescriptionValue::AsString() const {
  if (kind != Kind::kString) throw EReadError("expected a quoted string");
  return text;
}

const std::string& DescriptionValue::AsIdentifier() const {
  if (kind != Kind::kIdentifier) throw EReadError("expected a name");
  return text;
}

const std::vector<std::string>& DescriptionValue::AsSet() const {
  if (kind != Kind::kSet) throw EReadError("expected a set in brackets");
  return items;
}
