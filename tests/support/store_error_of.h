// Test helper: the message of the StoreError an action throws.
#pragma once

#include <string>

#include "base/line_store.h"

namespace besedka::test_support {

// The message of the StoreError that action throws, or "<no error>".
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const StoreError& error) {
    return error.what();
  }
  return "<no error>";
}

}  // namespace besedka::test_support
