// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "e2e/desktop_session.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "e2e/game_screen.h"
#include "e2e/mutter_keyboard.h"

namespace e2e {

namespace {

using std::chrono::seconds;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("cannot make the folder " + path);
  }
}

// The first line of a file, or empty while it has none.
std::string FirstLine(const std::string& path) {
  const std::string text = harness::ReadTextFile(path);
  const auto end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(0, end);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The variables a desktop's own programs run with: everything in its folder, nothing of the
// desktop the tests run in.
std::map<std::string, std::string> DesktopEnvironment(const std::string& folder) {
  return {{"HOME", folder + "/home"},
          {"XDG_CONFIG_HOME", folder + "/config"},
          {"XDG_DATA_HOME", folder + "/data"},
          {"XDG_CACHE_HOME", folder + "/cache"},
          {"XDG_RUNTIME_DIR", folder + "/runtime"},
          {"GSETTINGS_BACKEND", "memory"}};
}

// The name of the user this process runs as.
std::string UserName() {
  const passwd* user = getpwuid(geteuid());
  if (user == nullptr) throw std::runtime_error("this process's user has no name");
  return user->pw_name;
}

// An X11 window manager on a private Xvfb.
class XvfbDesktop : public Desktop {
 public:
  XvfbDesktop(const std::string& name, const std::string& folder, const std::string& session_bus,
              const std::vector<std::string>& argv, const std::string& current_desktop,
              std::map<std::string, std::string> extra)
      : Desktop(name, WindowSystem::kX11, folder) {
    x_server_ =
        std::make_unique<harness::VirtualServer>(kScreenWidth, kScreenHeight, folder + "/xvfb.log");
    logs_.push_back(folder + "/xvfb.log");
    std::map<std::string, std::string> environment = DesktopEnvironment(folder);
    environment["DBUS_SESSION_BUS_ADDRESS"] = session_bus;
    environment.insert(extra.begin(), extra.end());
    logs_.push_back(folder + "/" + name + ".log");
    x_server_->StartWindowManager(argv, environment, logs_.back());
    environment_ = {{"DISPLAY", x_server_->Name()},
                    {"XDG_SESSION_TYPE", "x11"},
                    {"XDG_CURRENT_DESKTOP", current_desktop}};
    unset_ = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"};
  }

  // Xvfb has no compositor: its root window holds what the screen shows.
  std::optional<QImage> Shot(const QRect& area) const override { return x_server_->Grab(area); }
};

// X keysyms.
constexpr unsigned kAltLeft = 0xffe9;
constexpr unsigned kSuperLeft = 0xffeb;
constexpr unsigned kF4 = 0xffc1;
constexpr unsigned kUp = 0xff52;

// mutter as GNOME runs it on Wayland, headless, with its Xwayland. mutter draws no frames for
// Wayland clients, so the game, left to choose, puts its fixed window on Xwayland, where mutter
// frames it by its hints. Its own shortcuts (Alt+F4, Super+Up) are pressed through its remote
// desktop service.
class MutterDesktop : public Desktop {
 public:
  MutterDesktop(const std::string& name, const std::string& folder, const std::string& session_bus,
                bool through_xwayland, const std::map<std::string, std::string>& sound)
      : Desktop(name, WindowSystem::kX11, folder) {
    std::map<std::string, std::string> environment = DesktopEnvironment(folder);
    environment["DBUS_SESSION_BUS_ADDRESS"] = session_bus;
    environment.insert(sound.begin(), sound.end());
    const std::string told = folder + "/session";
    // Its first client tells what mutter gives the programs it starts, then waits to be ended.
    Launch("mutter.log",
           {"mutter", "--wayland", "--headless", "--virtual-monitor", "1280x1024",
            "--wayland-display", "wayland-marrowtide", "--", "sh", "-c",
            "printf '%s %s %s\\n' $$ \"$DISPLAY\" \"$XAUTHORITY\" > " + told +
                "; exec sleep infinity"},
           environment);
    const std::vector<std::string> session = Words(WaitForLine(told, "mutter's first client"));
    if (session.size() != 3) throw std::runtime_error("mutter started its client without X");
    reporter_ = std::atoi(session[0].c_str());
    // This process reads the windows on mutter's Xwayland as the session's programs do.
    setenv("XAUTHORITY", session[2].c_str(), 1);
    ConnectToX(session[1]);
    environment_ = {{"DISPLAY", session[1]},
                    {"XAUTHORITY", session[2]},
                    {"WAYLAND_DISPLAY", folder + "/runtime/wayland-marrowtide"},
                    {"XDG_SESSION_TYPE", "wayland"},
                    {"XDG_CURRENT_DESKTOP", "GNOME"}};
    if (through_xwayland) environment_["QT_QPA_PLATFORM"] = "xcb";
    unset_ = {"QT_QPA_PLATFORM"};
    keyboard_ = std::make_unique<MutterKeyboard>(session_bus);
  }

  // On the focused window, which the game's is: a new window takes the focus.
  bool RequestMaximize(pid_t) override {
    keyboard_->Chord({kSuperLeft, kUp});
    return true;
  }
  bool RequestClose(pid_t, unsigned long) override {
    keyboard_->Chord({kAltLeft, kF4});
    return true;
  }

  ~MutterDesktop() override {
    if (reporter_ > 0) kill(reporter_, SIGTERM);
  }

 private:
  pid_t reporter_ = 0;
  std::unique_ptr<MutterKeyboard> keyboard_;
};

// sway (wlroots), headless, with its Xwayland. It refuses to run as root, so as root it runs as
// the user nobody; the game, as the test's user, reaches its sockets all the same.
class SwayDesktop : public Desktop {
 public:
  SwayDesktop(const std::string& name, const std::string& folder, bool through_xwayland)
      : Desktop(name, through_xwayland ? WindowSystem::kX11 : WindowSystem::kWayland, folder) {
    std::map<std::string, std::string> environment = DesktopEnvironment(folder);
    const std::string told = environment["XDG_RUNTIME_DIR"] + "/session";
    const std::string config = folder + "/sway.conf";
    const std::string first_client = folder + "/first-client.sh";
    {
      std::ofstream out(config);
      out << "xwayland enable\n"
          << "output HEADLESS-1 resolution " << kScreenWidth << "x" << kScreenHeight << "\n"
          << "exec sh " << first_client << "\n";
      // Its Xwayland lets in only its own user's programs; the game and this process may be
      // another's (root's).
      std::ofstream script(first_client);
      if (through_xwayland) {
        script << "xhost +si:localuser:" << UserName() << " > /dev/null || exit 1\n";
      }
      script << "printf '%s %s %s\\n' \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" \"$DISPLAY\" > " << told
             << "\n";
    }
    std::vector<std::string> argv = {"sway", "--config", config};
    if (geteuid() == 0) {
      // nobody reaches its folders through the desktop's folder and the one holding that.
      const std::filesystem::path own_folder(folder);
      for (const std::filesystem::path& through : {own_folder, own_folder.parent_path()}) {
        if (chmod(through.c_str(), 0711) != 0) {
          throw std::runtime_error("cannot open the folder " + through.string() + " to nobody");
        }
      }
      for (const char* own : {"home", "config", "data", "cache", "runtime"}) {
        if (chown((folder + "/" + own).c_str(), 65534, 65534) != 0) {
          throw std::runtime_error("cannot give the user nobody the folder " + folder);
        }
      }
      argv.insert(argv.begin(),
                  {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
    }
    environment.insert({{"WLR_BACKENDS", "headless"},
                        {"WLR_LIBINPUT_NO_DEVICES", "1"},
                        {"WLR_RENDERER", "pixman"}});
    Launch("sway.log", argv, environment);
    const std::vector<std::string> session = Words(WaitForLine(told, "sway's first client"));
    if (session.size() != 3) throw std::runtime_error("sway started its client without X");
    socket_ = session[1];
    environment_ = {{"WAYLAND_DISPLAY", environment["XDG_RUNTIME_DIR"] + "/" + session[0]},
                    {"DISPLAY", session[2]},
                    {"SWAYSOCK", socket_},
                    {"XDG_SESSION_TYPE", "wayland"},
                    {"XDG_CURRENT_DESKTOP", "sway"}};
    if (through_xwayland) {
      environment_["QT_QPA_PLATFORM"] = "xcb";
      // Xwayland starts when its first client comes; this process is one.
      ConnectToX(session[2]);
    }
    unset_ = {"QT_QPA_PLATFORM", "XAUTHORITY"};
  }

  bool TellsViews() const override { return true; }

  std::optional<WaylandView> ViewOf(pid_t pid) const override {
    const harness::RunResult tree = Ask({"-t", "get_tree", "-r"});
    if (tree.exit_code != 0) return std::nullopt;
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(tree.output)).object();
    std::optional<WaylandView> found;
    std::function<void(const QJsonObject&)> look = [&](const QJsonObject& node) {
      if (node.value("pid").toInt() == pid && node.contains("geometry")) {
        // The container's place, and inside it the room for the window, without the title bar
        // and the borders.
        const QRect container = RectIn(node, "rect");
        const QRect room = RectIn(node, "window_rect");
        found = WaylandView{
            node.value("name").toString().toStdString(), RectIn(node, "geometry").size(),
            node.value("fullscreen_mode").toInt() != 0, room.translated(container.topLeft())};
      }
      for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(children).toArray()) look(child.toObject());
      }
    };
    look(root);
    return found;
  }

  bool RequestSize(pid_t pid, QSize size) override {
    return Command(
        pid, "resize set " + std::to_string(size.width()) + " " + std::to_string(size.height()));
  }
  bool RequestFullscreen(pid_t pid) override { return Command(pid, "fullscreen enable"); }
  bool RequestTiling(pid_t pid) override { return Command(pid, "floating disable"); }
  bool RequestClose(pid_t pid, unsigned long) override { return Command(pid, "kill"); }

  // grim reads the output through wlroots' screencopy, as sway composes it.
  std::optional<QImage> Shot(const QRect& area) const override {
    harness::ChildOptions options;
    options.environment = {{"WAYLAND_DISPLAY", environment_.at("WAYLAND_DISPLAY")}};
    const harness::RunResult shot =
        harness::Run({"grim", "-t", "ppm", "-g",
                      std::to_string(area.x()) + "," + std::to_string(area.y()) + " " +
                          std::to_string(area.width()) + "x" + std::to_string(area.height()),
                      "-"},
                     options, seconds(5));
    const QImage image = QImage::fromData(QByteArray::fromStdString(shot.output), "PPM");
    if (shot.exit_code != 0 || image.size() != area.size()) {
      throw std::runtime_error("grim could not read the screen (exit status " +
                               std::to_string(shot.exit_code) + ")");
    }
    return image.convertToFormat(QImage::Format_RGB32);
  }

 private:
  static QRect RectIn(const QJsonObject& node, const char* name) {
    const QJsonObject rect = node.value(name).toObject();
    return {rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
            rect.value("height").toInt()};
  }

  harness::RunResult Ask(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"swaymsg", "-s", socket_});
    return harness::Run(arguments, {}, seconds(5));
  }
  bool Command(pid_t pid, const std::string& command) const {
    return Ask({"[pid=" + std::to_string(pid) + "] " + command}).exit_code == 0;
  }

  std::string socket_;
};

// weston with its desktop shell on the headless backend; it takes no input at all.
class WestonDesktop : public Desktop {
 public:
  WestonDesktop(const std::string& name, const std::string& folder)
      : Desktop(name, WindowSystem::kWayland, folder) {
    std::map<std::string, std::string> environment = DesktopEnvironment(folder);
    // --debug lets weston-debug read its scene graph, the only account weston gives of its
    // windows.
    Launch("weston.log",
           {"weston", "--backend=headless-backend.so", "--width=" + std::to_string(kScreenWidth),
            "--height=" + std::to_string(kScreenHeight), "--socket=wayland-marrowtide",
            "--idle-time=0", "--debug"},
           environment);
    environment_ = {{"WAYLAND_DISPLAY", environment["XDG_RUNTIME_DIR"] + "/wayland-marrowtide"},
                    {"XDG_SESSION_TYPE", "wayland"},
                    {"XDG_CURRENT_DESKTOP", "weston"}};
    unset_ = {"DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"};
    // Up once its shell has put the panel on the output.
    if (!PollUntil(seconds(20),
                   [&] {
                     return SceneGraph().find("panel for output") != std::string::npos ||
                            !programs_.back()->Running();
                   }) ||
        !programs_.back()->Running()) {
      throw std::runtime_error("weston did not show its desktop within 20 s; logs:\n" + Logs());
    }
  }

  bool TellsViews() const override { return true; }

  // Its scene graph names each view's role, process and title, then its place and the part of
  // it that is opaque: the window's content, its decorations being drawn partly transparent.
  std::optional<WaylandView> ViewOf(pid_t pid) const override {
    const QRegularExpression view(
        QString::fromStdString("View \\d+ \\(role xdg_toplevel, PID " + std::to_string(pid) +
                               ", surface ID \\d+, top-level window '([^']*)'[^\\n]*\\n"
                               "[^\\n]*\\n\\s*\\[opaque: \\((-?\\d+), (-?\\d+)\\) -> "
                               "\\((-?\\d+), (-?\\d+)\\)\\]"));
    const QRegularExpressionMatch match = view.match(QString::fromStdString(SceneGraph()));
    if (!match.hasMatch()) return std::nullopt;
    const auto number = [&](int i) { return match.captured(i).toInt(); };
    return WaylandView{match.captured(1).toStdString(),
                       QSize(number(4) - number(2), number(5) - number(3)),
                       false,
                       {}};
  }

 private:
  std::string SceneGraph() const {
    harness::ChildOptions options;
    options.environment = {{"WAYLAND_DISPLAY", environment_.empty()
                                                   ? folder_ + "/runtime/wayland-marrowtide"
                                                   : environment_.at("WAYLAND_DISPLAY")}};
    return harness::Run({"weston-debug", "scene-graph"}, options, seconds(5)).output;
  }
};

}  // namespace

Desktop::Desktop(std::string name, WindowSystem window_system, std::string folder)
    : name_(std::move(name)), window_system_(window_system), folder_(std::move(folder)) {
  for (const char* own : {"home", "config", "data", "cache", "runtime"}) {
    MakeFolder(folder_ + "/" + own);
  }
}

Desktop::~Desktop() {
  x_server_.reset();
  while (!programs_.empty()) {
    programs_.back()->Stop(seconds(5));
    programs_.pop_back();
  }
}

std::optional<WaylandView> Desktop::ViewOf(pid_t) const { return std::nullopt; }
bool Desktop::RequestSize(pid_t, QSize) { return false; }
bool Desktop::RequestFullscreen(pid_t) { return false; }
bool Desktop::RequestMaximize(pid_t) { return false; }
bool Desktop::RequestTiling(pid_t) { return false; }
std::optional<QImage> Desktop::Shot(const QRect&) const { return std::nullopt; }

bool Desktop::RequestClose(pid_t, unsigned long x_window) {
  if (x_server_ == nullptr || x_window == 0) return false;
  // As a taskbar asks: the window manager then sends the window WM_DELETE_WINDOW.
  x_server_->RequestOfWindowManager(x_window, "_NET_CLOSE_WINDOW", {0, 2});
  return true;
}

std::string Desktop::Logs() const {
  std::string text;
  for (const std::string& log : logs_) {
    text += "--- " + std::filesystem::path(log).filename().string() + " ---\n" +
            harness::ReadTextFile(log);
  }
  return text;
}

harness::ChildProcess& Desktop::Launch(const std::string& log_name,
                                       const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment) {
  harness::ChildOptions options;
  options.environment = environment;
  options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SWAYSOCK",
                               "DBUS_SESSION_BUS_ADDRESS"};
  options.output_file = folder_ + "/" + log_name;
  logs_.push_back(options.output_file);
  programs_.push_back(std::make_unique<harness::ChildProcess>(argv, options));
  return *programs_.back();
}

void Desktop::ConnectToX(const std::string& display) {
  try {
    x_server_ = std::make_unique<harness::VirtualServer>(display);
  } catch (const std::exception& error) {
    throw std::runtime_error(name_ + ": " + error.what() + "; logs:\n" + Logs());
  }
}

std::string Desktop::WaitForLine(const std::string& path, const std::string& what) const {
  std::string line;
  if (!PollUntil(seconds(20),
                 [&] {
                   line = FirstLine(path);
                   return !line.empty() || !programs_.back()->Running();
                 }) ||
      line.empty()) {
    throw std::runtime_error(name_ + ": " + what + " did not start within 20 s; logs:\n" + Logs());
  }
  return line;
}

std::vector<std::string> DesktopNames() {
  return {"openbox",        "xfwm4",         "kwin_x11",     "mutter_xwayland",
          "mutter_wayland", "sway_xwayland", "sway_wayland", "weston"};
}

std::unique_ptr<Desktop> StartDesktop(const std::string& name, const std::string& folder,
                                      const std::string& session_bus,
                                      const std::map<std::string, std::string>& sound) {
  if (name == "openbox") {
    return std::make_unique<XvfbDesktop>(name, folder, session_bus,
                                         std::vector<std::string>{"openbox", "--sm-disable"},
                                         "openbox", std::map<std::string, std::string>{});
  }
  if (name == "xfwm4") {
    // Its settings come from xfconfd, which the session bus starts for it.
    return std::make_unique<XvfbDesktop>(name, folder, session_bus,
                                         std::vector<std::string>{"xfwm4", "--sm-client-disable"},
                                         "XFCE", std::map<std::string, std::string>{});
  }
  if (name == "kwin_x11") {
    MakeFolder(folder + "/config");
    std::ofstream(folder + "/config/kwinrc")
        << "[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n";
    return std::make_unique<XvfbDesktop>(
        name, folder, session_bus, std::vector<std::string>{"kwin_x11"}, "KDE",
        std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"},
                                           {"KDE_FULL_SESSION", "true"}});
  }
  if (name == "mutter_xwayland" || name == "mutter_wayland") {
    return std::make_unique<MutterDesktop>(name, folder, session_bus, name == "mutter_xwayland",
                                           sound);
  }
  if (name == "sway_xwayland" || name == "sway_wayland") {
    return std::make_unique<SwayDesktop>(name, folder, name == "sway_xwayland");
  }
  if (name == "weston") return std::make_unique<WestonDesktop>(name, folder);
  throw std::runtime_error("no desktop named " + name);
}

}  // namespace e2e
