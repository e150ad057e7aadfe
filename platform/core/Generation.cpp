/*
 * Starts a new generation by ending the last, so the first ticket taken is 2.
 */
#include "platform/core/Generation.h"

namespace platform {

Generation::Ticket Generation::take() {
  drop();
  return current();
}

}  // namespace platform
