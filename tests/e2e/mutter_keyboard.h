// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Keys pressed through mutter's remote desktop service, as gnome-remote-desktop presses them:
// the one way a headless mutter takes input. (No Qt here: GIO's headers and Qt's keywords do
// not mix.)

#pragma once

#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;
typedef struct _GVariantType GVariantType;

namespace e2e {

class MutterKeyboard {
 public:
  // Opens a remote desktop session of the mutter on `session_bus`. Throws std::runtime_error
  // with the reason when it cannot.
  explicit MutterKeyboard(const std::string& session_bus);
  // The session ends with the connection that made it.
  ~MutterKeyboard();
  MutterKeyboard(const MutterKeyboard&) = delete;
  MutterKeyboard& operator=(const MutterKeyboard&) = delete;

  // Presses the keys (X keysyms) in order and lets them go in the reverse order.
  void Chord(const std::vector<unsigned>& keysyms);

 private:
  void Key(unsigned keysym, bool pressed);
  GVariant* Call(const std::string& path, const char* interface, const char* method,
                 GVariant* arguments, const GVariantType* reply);

  GDBusConnection* bus_ = nullptr;
  std::string session_;
};

}  // namespace e2e
