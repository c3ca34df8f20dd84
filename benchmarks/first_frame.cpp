// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "first_frame.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace bench {

Started StartAndWaitForFrame(ScreenWatch& screen, const Program& program, const Picture& picture,
                             const harness::ChildOptions& options) {
  // Rows clear of the title, the targets and the score label, through the whole picture.
  static const std::vector<int> rows = {6, 60, 226, 276};
  screen.Drain();
  Started started;
  // Taken before the child is created, so map_ms and frame_ms both include the cost of creating
  // the process.
  const std::int64_t t0 = NowNs();
  started.child = std::make_unique<harness::ChildProcess>(program.argv, options);
  // One deadline covers both waits: a window mapped after 15 s leaves 5 s for its picture to
  // appear.
  const std::int64_t deadline = t0 + 20'000'000'000LL;
  started.window = screen.WaitForMap(kGameWidth, kGameHeight, deadline);
  if (started.window == 0)
    throw std::runtime_error(program.label + " mapped no window; see " + options.output_file);
  started.map_ms = (NowNs() - t0) / 1e6;
  while (!screen.ShowsPicture(started.window, picture, rows, kGameWidth)) {
    // Tested only after a failed look, so a picture found late still counts. The throw destroys
    // started and the ChildProcess it owns.
    if (NowNs() > deadline) {
      throw std::runtime_error(program.label + " never showed the background; see " +
                               options.output_file);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  started.frame_ms = (NowNs() - t0) / 1e6;
  // Read once frame_ms is fixed, so this work does not lengthen it.
  started.memory = MemoryOf(started.child->Pid());
  return started;
}

}  // namespace bench
