// The program's arguments as UTF-8 text, whatever the platform hands to main().
#pragma once

#include <string>
#include <vector>

namespace kt {

// Linux passes its arguments through as they are. On Windows, main()'s argv is in the ANSI
// code page, which loses every character outside it (a folder named in Chinese on an English
// system); there the wide command line is read and turned into UTF-8.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int argc() const { return static_cast<int>(texts_.size()); }
  // Null-terminated, as main()'s argv is; valid while this object lives.
  char** argv() { return pointers_.data(); }

 private:
  void point() {
    for (auto& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace kt
