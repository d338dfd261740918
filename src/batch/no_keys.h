// The keyboard of a mode that is never interrupted: no key ever waits.
#pragma once

#include "console/key_source.h"

namespace tmguess {

class NoKeys : public KeySource {
 public:
  int readKey(int) override { return 0; }
};

}  // namespace tmguess
