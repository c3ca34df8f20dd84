// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/dispatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/ground/exceptions.h"

namespace {

// Runs event handlers and brings what they throw to one process-wide report function, or to
// standard error while none is installed. Errors can also be queued for the event loop.
ErrorReport& InstalledReport() {
  static ErrorReport report;
  return report;
}

}  // namespace

void SetErrorReport(ErrorReport report) { InstalledReport() = std::move(report); }

void Dispatch(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (const std::exception& error) {
    ReportError(error);
  } catch (...) {
    // Something thrown that is not a std::exception has no text to pass on.
    ReportError(Exception("Unknown error"));
  }
}

void ReportError(const std::exception& error) {
  const ErrorReport& report = InstalledReport();
  if (report) {
    report(error);
  } else {
    std::fprintf(stderr, "%s\n", error.what());
  }
}

void ReportErrorLater(const std::exception& error) {
  // The text is copied because the error object may be gone when the timer fires; the report then
  // gets a plain Exception, whatever the original type.
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [text = std::string(error.what())] { ReportError(Exception(text)); });
}
