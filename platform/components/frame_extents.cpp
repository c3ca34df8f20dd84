// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/frame_extents_p.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

// After Qt's headers: Xlib's macros (Bool, Status, None, ...) would break them.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long the window manager has to answer.
constexpr auto kAnswerTime = std::chrono::milliseconds(300);

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

xcb_atom_t InternedAtom(xcb_connection_t* connection, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A 32-bit property of `window` of the given type; empty when it is not set.
Reply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
  if (reply && reply->format != 32) reply.reset();
  return reply;
}

// Whether a window manager runs: it names a check window on the root window, which names
// itself. A manager that has gone may leave the root window's name behind.
bool ManagerRuns(xcb_connection_t* connection, xcb_window_t root) {
  const xcb_atom_t check = InternedAtom(connection, "_NET_SUPPORTING_WM_CHECK");
  const auto named = Property(connection, root, check, XCB_ATOM_WINDOW);
  if (!named || xcb_get_property_value_length(named.get()) != 4) return false;
  const auto window = *static_cast<const xcb_window_t*>(xcb_get_property_value(named.get()));
  const auto itself = Property(connection, window, check, XCB_ATOM_WINDOW);
  return itself && xcb_get_property_value_length(itself.get()) == 4 &&
         *static_cast<const xcb_window_t*>(xcb_get_property_value(itself.get())) == window;
}

// Whether the running window manager lists `feature` among the desktop conventions it supports.
bool Supports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
  if (!ManagerRuns(connection, root)) return false;
  const auto reply =
      Property(connection, root, InternedAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  if (!reply) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + count, feature) != atoms + count;
}

std::optional<QMargins> Extents(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t extents) {
  const auto reply = Property(connection, window, extents, XCB_ATOM_CARDINAL);
  if (!reply || xcb_get_property_value_length(reply.get()) != 16) return std::nullopt;
  // Left, right, top, bottom.
  const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                  static_cast<int>(sides[1]), static_cast<int>(sides[3]));
}

// Qt's connection to the X server; null on any other windowing system.
const QNativeInterface::QX11Application* X11() {
  // The offscreen platform may offer an X11 interface too, without a connection.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr && x11->connection() != nullptr ? x11 : nullptr;
}

}  // namespace

std::optional<QMargins> FrameExtentsBeforeShow(const QWindow& window) {
  const auto* x11 = X11();
  if (x11 == nullptr) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
  if (!tree) return std::nullopt;
  const xcb_atom_t request = InternedAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = InternedAtom(connection, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
      !Supports(connection, tree->root, request)) {
    return std::nullopt;
  }
  // The window manager answers by setting the window's frame extents property. Qt's own thread
  // takes every event of Qt's connection, so the change is watched for on a connection of this
  // function's own to the same display, which asks for the window's property changes and then
  // sends the request: the server handles the two in that order, so no answer goes unseen.
  Display* const display = x11->display();
  const Connection watch(
      xcb_connect(display != nullptr ? DisplayString(display) : nullptr, nullptr));
  if (xcb_connection_has_error(watch.get()) != 0) return std::nullopt;
  const std::uint32_t property_changes = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(watch.get(), id, XCB_CW_EVENT_MASK, &property_changes);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(watch.get(), 0, tree->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  // Frame extents set before the request was handled may not be set again.
  if (std::optional<QMargins> frame = Extents(watch.get(), id, extents)) return frame;
  const auto deadline = Clock::now() + kAnswerTime;
  pollfd readable{xcb_get_file_descriptor(watch.get()), POLLIN, 0};
  for (;;) {
    while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(watch.get())}) {
      if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
      const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (change->window != id || change->atom != extents) continue;
      if (std::optional<QMargins> frame = Extents(watch.get(), id, extents)) return frame;
    }
    if (xcb_connection_has_error(watch.get()) != 0) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    poll(&readable, 1, static_cast<int>(left.count()));
  }
}

bool ManagerTellsFrameExtents(const QWindow& window) {
  const auto* x11 = X11();
  if (x11 == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
      connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window.winId())), nullptr));
  const xcb_atom_t extents = InternedAtom(connection, "_NET_FRAME_EXTENTS");
  return tree && extents != XCB_ATOM_NONE && Supports(connection, tree->root, extents);
}

std::optional<QMargins> FrameExtentsToldIn(const QWindow& window, const QByteArray& event_type,
                                           void* message) {
  if (event_type != "xcb_generic_event_t" || message == nullptr) return std::nullopt;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return std::nullopt;
  const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
  const auto* x11 = X11();
  if (x11 == nullptr || change->state != XCB_PROPERTY_NEW_VALUE ||
      change->window != static_cast<xcb_window_t>(window.winId())) {
    return std::nullopt;
  }
  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t extents = InternedAtom(connection, "_NET_FRAME_EXTENTS");
  if (change->atom != extents) return std::nullopt;
  return Extents(connection, change->window, extents);
}
