// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// A shared library opened at run time by its soname, as SDL opens its own backends: for a
// library only one way to sound needs, so that a start that goes another way never loads it.
// It is opened with every symbol bound at once and kept to itself (RTLD_NOW | RTLD_LOCAL), and
// never closed: libpulse and SDL keep threads and exit handlers of their own for the life of
// the process. Opening a soname the process has already loaded gives that same library.
//
// Threads: any thread, one object per thread; the tables built on it load once per process,
// each in a function-local static.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Whether the library itself was found and loaded.
  bool Opened() const { return handle_ != nullptr; }
  // Sets `slot` to the function `name`, or leaves it null and notes that it is missing. Once
  // anything is missing, nothing more is looked up.
  template <typename Function>
  void Find(const char* name, Function*& slot) {
    slot = reinterpret_cast<Function*>(Lookup(name));
  }
  // Empty while the library and every function asked for were found; otherwise the text the
  // player reads, naming the library and what was missing: the library itself, a library it
  // needs (in the loader's words), or a function in it.
  const std::string& Failure() const { return failure_; }

 private:
  void* Lookup(const char* name);

  std::string soname_;
  void* handle_ = nullptr;
  std::string failure_;
};

// A table of a library's functions, `Table`, holding a `failure` text and the functions that
// `find_all(library, table)` looks up: the functions, or why not in `failure`.
template <typename Table, typename FindAll>
Table LoadLibraryTable(const char* soname, FindAll find_all) {
  Table table;
  SharedLibrary library(soname);
  find_all(library, table);
  table.failure = library.Failure();
  return table;
}

// Declares a table's member for a library function, typed from the library's own header.
#define MARROWTIDE_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
// Looks the member up in `library` into `table`, as `find_all` does.
#define MARROWTIDE_FIND_LIBRARY_FUNCTION(name) library.Find(#name, table.name);
