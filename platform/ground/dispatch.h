// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <exception>
#include <functional>

#include "platform/ground/object.h"

// Where errors that escape event handlers go: the application installs its error report here
// while it exists. Without one, the error's text goes to standard error.
using ErrorReport = std::function<void(const std::exception& error)>;
void SetErrorReport(ErrorReport report);

// The one way into an event handler: runs `handler(sender)` if set, and hands any error it
// raises to the error report instead of letting it reach the toolkit.
void Dispatch(const TNotifyEvent& handler, TObject* sender);

// Hands `error` to the error report now.
void ReportError(const std::exception& error);
// The same, from the next pass of the event loop (for errors met while painting, where a modal
// box cannot open).
void ReportErrorLater(const std::exception& error);
