// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "e2e/mutter_keyboard.h"

#include <gio/gio.h>

#include <stdexcept>

namespace e2e {

namespace {

// Both the bus name every call is sent to and the interface that creates sessions; kSession is
// only an interface, on the object that CreateSession returns.
constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kSession = "org.gnome.Mutter.RemoteDesktop.Session";

// Takes over `error` on failure: the message is copied before the error is freed, since the throw
// leaves the function.
void Check(bool done, GError* error, const std::string& what) {
  if (done) return;
  const std::string reason = error != nullptr ? error->message : "no reason given";
  if (error != nullptr) g_error_free(error);
  throw std::runtime_error(what + " failed: " + reason);
}

}  // namespace

MutterKeyboard::MutterKeyboard(const std::string& session_bus) {
  GError* error = nullptr;
  // A connection opened by address must ask for the message bus handshake itself; without it the
  // bus would not route calls by service name.
  bus_ = g_dbus_connection_new_for_address_sync(
      session_bus.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  Check(bus_ != nullptr, error, "connecting to the session bus");
  GVariant* created = Call("/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession", nullptr,
                           G_VARIANT_TYPE("(o)"));
  const char* path = nullptr;
  // "&o" borrows the path from `created`, so it is copied into session_ before the unref.
  g_variant_get(created, "(&o)", &path);
  session_ = path;
  g_variant_unref(created);
  g_variant_unref(Call(session_, kSession, "Start", nullptr, nullptr));
}

MutterKeyboard::~MutterKeyboard() {
  if (bus_ != nullptr) g_object_unref(bus_);
}

// For {Ctrl, C}: Ctrl down, C down, C up, Ctrl up.
void MutterKeyboard::Chord(const std::vector<unsigned>& keysyms) {
  for (const unsigned keysym : keysyms) Key(keysym, true);
  for (auto key = keysyms.rbegin(); key != keysyms.rend(); ++key) Key(*key, false);
}

// The call consumes the floating arguments; only the reply needs releasing.
void MutterKeyboard::Key(unsigned keysym, bool pressed) {
  g_variant_unref(Call(session_, kSession, "NotifyKeyboardKeysym",
                       g_variant_new("(ub)", keysym, pressed), nullptr));
}

// Blocks for at most 5 s. The caller owns the result, never null; a reply not of type `reply`
// throws, and a null `reply` accepts any type.
GVariant* MutterKeyboard::Call(const std::string& path, const char* interface, const char* method,
                               GVariant* arguments, const GVariantType* reply) {
  GError* error = nullptr;
  GVariant* result =
      g_dbus_connection_call_sync(bus_, kService, path.c_str(), interface, method, arguments, reply,
                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  Check(result != nullptr, error, std::string("mutter's remote desktop ") + method);
  return result;
}

}  // namespace e2e
