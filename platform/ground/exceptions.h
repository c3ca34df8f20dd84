// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <stdexcept>
#include <string>

// Base of every error the component layer raises. The text is UTF-8 and is what the
// player reads in the error box (after the full-stop rule is applied).
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A media player command failed; the text is the audio system's own.
class EMCIDeviceError : public Exception {
 public:
  using Exception::Exception;
};

// A system resource (such as a timer) could not be had.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

// Picture data that cannot be read as its graphic kind.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// The JPEG library rejected the background data: "JPEG error #N".
class EJPEG : public Exception {
 public:
  using Exception::Exception;
};

// A stored window description that cannot be read; the text names the line.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};
