// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

class SoundOutput;

// The outcome of a sound command: success, or the text the player reads about its failure.
class [[nodiscard]] SoundResult {
 public:
  static SoundResult Success() { return SoundResult(std::nullopt); }
  static SoundResult Failure(std::string text) { return SoundResult(std::move(text)); }

  bool Succeeded() const { return !failure_.has_value(); }
  // Why it failed; empty on success.
  const std::string& FailureText() const {
    static const std::string kNone;
    return failure_ ? *failure_ : kNone;
  }

 private:
  explicit SoundResult(std::optional<std::string> failure) : failure_(std::move(failure)) {}

  std::optional<std::string> failure_;
};

// Why an output could not be opened: what the player reads, and whether there was nothing to
// ask at all (no such server running), so that the next way to an output may be tried.
struct OutputFailure {
  bool absent = false;
  std::string text;
};

// What opening an output gives: the output, ready and silent, or why not.
using OpenedOutput = std::variant<std::unique_ptr<SoundOutput>, OutputFailure>;
