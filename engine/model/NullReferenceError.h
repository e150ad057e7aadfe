#pragma once
// Thrown by the record readers and containers when a required object, list
// or element is missing (null or undefined), as reading a member of null does
// in a dynamic language.

#include <stdexcept>
#include <string>

namespace tarvine {

class NullReferenceError : public std::runtime_error {
 public:
  static constexpr const char* MESSAGE = "Error #1009: Cannot access a property or method of a null object reference.";
  NullReferenceError() : std::runtime_error(MESSAGE) {}
  explicit NullReferenceError(const std::string& what) : std::runtime_error(std::string(MESSAGE) + " " + what) {}
};

}  // namespace tarvine
