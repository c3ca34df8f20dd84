// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/reported_errors.h"

#include "platform/ground/error_text.h"
#include "platform/loading/application.h"

namespace {

// The one list that the handler fills and TakeReportedErrors empties, created on first use.
std::vector<std::string>& Recorded() {
  static std::vector<std::string> texts;
  return texts;
}

}  // namespace

void RecordReportedErrors() {
  Application->OnException = [](const std::exception& error) {
    Recorded().push_back(ErrorBoxText(error.what()));
  };
}

std::vector<std::string> TakeReportedErrors() {
  std::vector<std::string> texts;
  // Swapping with an empty vector hands over the texts and clears the list in one step.
  texts.swap(Recorded());
  return texts;
}
