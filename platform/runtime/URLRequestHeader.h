#pragma once
// One HTTP header: a request header to send or a response header received.

#include <string>

namespace platform {

struct URLRequestHeader {
  std::string name;
  std::string value;

  // A name made of HTTP token characters and a value without CR, LF or NUL,
  // so that neither can add header lines of its own.
  bool isValid() const;
};

}  // namespace platform
