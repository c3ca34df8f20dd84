// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/qt_start.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ground/compositor_frames.h"

namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

std::string Quoted(const char* value) { return std::string("\"") + value + "\""; }

// What Qt's own fatal error says when no window system plugin could start.
constexpr char kPlatformFatal[] = "no Qt platform plugin could be initialized";
// What Qt says before it, after the plugin's name, when the plugin is there but did not start:
// its library did not load, or it loaded and could not reach its window system.
constexpr char kPluginFailed[] = "\" in \"\" even though it was found";

// Standard error while Qt starts: the real one, and the file that holds what is written to it
// until the start has succeeded.
struct HeldErrorOutput {
  int real = -1;
  int held = -1;
};

// What the message handler needs during the start; set only while StartQtApplication runs.
struct StartState {
  std::string program;
  HeldErrorOutput output;
  QtMessageHandler previous = nullptr;
  std::string failed_plugin;  // the name of a plugin that was there but did not start
};
StartState* start_state = nullptr;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Sends standard error into a memory file of its own; where that cannot be had, leaves it.
HeldErrorOutput HoldErrorOutput() {
  HeldErrorOutput output;
  output.held = memfd_create("start-messages", MFD_CLOEXEC);
  if (output.held < 0) return output;
  output.real = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (output.real < 0 || dup2(output.held, STDERR_FILENO) < 0) {
    if (output.real >= 0) close(output.real);
    close(output.held);
    return {};
  }
  return output;
}

// Puts the real standard error back and, if `pass_on`, writes to it what was held.
void ReleaseErrorOutput(HeldErrorOutput& output, bool pass_on) {
  if (output.held < 0) return;
  dup2(output.real, STDERR_FILENO);
  close(output.real);
  if (pass_on) {
    char buffer[4096];
    off_t offset = 0;
    ssize_t got;
    while ((got = pread(output.held, buffer, sizeof buffer, offset)) > 0) {
      WriteAll(STDERR_FILENO, buffer, static_cast<std::size_t>(got));
      offset += got;
    }
  }
  close(output.held);
  output = {};
}

// The plugin's name in Qt's message that it was there but did not start, or empty.
std::string FailedPlugin(const QString& message) {
  const qsizetype end = message.indexOf(QLatin1String(kPluginFailed));
  if (end < 0) return {};
  const qsizetype start = message.lastIndexOf(QLatin1Char('"'), end - 1);
  return start < 0 ? std::string() : message.mid(start + 1, end - start - 1).toStdString();
}

// Whether a window system's plugin library (plugins/platforms/libq*.so) is loaded. Qt keeps the
// one it tried loaded, also when it could not reach its window system.
bool PlatformPluginLoaded() {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, std::size_t, void*) {
               return info->dlpi_name != nullptr &&
                              std::strstr(info->dlpi_name, "/platforms/libq") != nullptr
                          ? 1
                          : 0;
             },
             nullptr) != 0;
}

unsigned long long AddressSpaceLimit() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (start_state->failed_plugin.empty()) start_state->failed_plugin = FailedPlugin(message);
  if (type == QtFatalMsg && message.contains(QLatin1String(kPlatformFatal))) {
    ReleaseErrorOutput(start_state->output, false);
    // A plugin that loaded and did not start could not reach its window system; one whose
    // library is not even loaded never tried.
    const std::string& plugin = start_state->failed_plugin;
    const std::string line =
        (plugin.empty() || PlatformPluginLoaded()
             ? NoWindowSystemText(start_state->program, std::getenv("QT_QPA_PLATFORM"),
                                  std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))
             : UnloadablePluginText(start_state->program, plugin, AddressSpaceLimit())) +
        "\n";
    WriteAll(STDERR_FILENO, line.data(), line.size());
    _exit(1);
  }
  // Any other fatal error ends the process in Qt's usual way, after everything said before it.
  if (type == QtFatalMsg) ReleaseErrorOutput(start_state->output, true);
  start_state->previous(type, context, message);
}

// Qt's own title bar on Wayland, drawn where the compositor draws none (GNOME's mutter, weston),
// offers maximize and resizing to every window whatever its size limits, while the window
// manager of the desktop's X server (Xwayland) frames each window by its hints. So where the
// player names no window system, the compositor draws no frames and an X server is offered, Qt
// tries X first, and Wayland should X not start.
bool PreferXServer() {
  return !IsSet(std::getenv("QT_QPA_PLATFORM")) && IsSet(std::getenv("DISPLAY")) &&
         CompositorDrawsFrames() == false;
}

// The arguments Qt starts with when it is told its platforms: the program's, with "-platform"
// after the first. Qt keeps them for as long as the application lives. (Not the environment:
// threads that read it run already.)
struct PlatformArguments {
  int count = 0;
  std::vector<char*> values;
};

PlatformArguments& WithXServerFirst(int argc, char** argv) {
  static char option[] = "-platform";
  static char platforms[] = "xcb;wayland";
  static PlatformArguments arguments;
  arguments.values.assign(argv, argv + argc);
  arguments.values.insert(arguments.values.begin() + 1, {option, platforms});
  arguments.values.push_back(nullptr);
  arguments.count = argc + 2;
  return arguments;
}

}  // namespace

std::unique_ptr<QApplication> StartQtApplication(int& argc, char** argv, const char* program) {
  StartState state{program != nullptr ? program : "", HoldErrorOutput(), nullptr, {}};
  start_state = &state;
  state.previous = qInstallMessageHandler(OnStartMessage);
  std::unique_ptr<QApplication> application;
  if (argc >= 1 && PreferXServer()) {
    PlatformArguments& arguments = WithXServerFirst(argc, argv);
    application = std::make_unique<QApplication>(arguments.count, arguments.values.data());
  } else {
    application = std::make_unique<QApplication>(argc, argv);
  }
  qInstallMessageHandler(state.previous);
  start_state = nullptr;
  ReleaseErrorOutput(state.output, true);
  return application;
}

std::string UnloadablePluginText(const std::string& program, const std::string& plugin,
                                 unsigned long long address_space_limit) {
  const std::size_t slash = program.rfind('/');
  const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  const std::string failed = name + ": cannot open a window: the window system's plugin " +
                             Quoted(plugin.c_str()) + " is installed but could not be loaded";
  if (address_space_limit != RLIM_INFINITY) {
    return failed + " for want of memory: the limit on address space (RLIMIT_AS, ulimit -v) is " +
           std::to_string(address_space_limit / 1024) +
           " KiB; raise it (ulimit -v unlimited) and start it again.";
  }
  return failed +
         " (QT_DEBUG_PLUGINS=1 shows why); reinstall Qt, or set QT_QPA_PLATFORM to "
         "another window system.";
}

std::string NoWindowSystemText(const std::string& program, const char* platform,
                               const char* display, const char* wayland_display) {
  std::string missing;
  const std::string x_server =
      IsSet(display) ? "no X server answers at DISPLAY " + Quoted(display) : "DISPLAY is not set";
  const std::string compositor =
      IsSet(wayland_display)
          ? "no Wayland compositor answers at WAYLAND_DISPLAY " + Quoted(wayland_display)
          : "WAYLAND_DISPLAY is not set";
  if (IsSet(platform)) {
    const std::string name = platform;
    missing = "the window system " + Quoted(platform) + " named by QT_QPA_PLATFORM cannot start";
    if (name.rfind("wayland", 0) == 0) missing += " (" + compositor + ")";
    if (name.rfind("xcb", 0) == 0) missing += " (" + x_server + ")";
  } else if (!IsSet(display) && !IsSet(wayland_display)) {
    missing = "no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  } else {
    missing = IsSet(wayland_display) ? compositor : "";
    if (IsSet(display)) missing += (missing.empty() ? "" : " and ") + x_server;
  }
  const std::size_t slash = program.rfind('/');
  const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  return name + ": cannot open a window: " + missing +
         "; run it in a desktop session, or set DISPLAY (X11), WAYLAND_DISPLAY (Wayland) or "
         "QT_QPA_PLATFORM (such as xcb or wayland).";
}
