#pragma once
// An appendable text held as UTF-8 bytes. length counts bytes; substring and
// substr count characters.

#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"

namespace tarvine {

class StringBuffer {
 public:
  static constexpr int kMaxInt = 2147483647;

  explicit StringBuffer(const platform::Value& str = platform::Value());

  // Appends the text of x unless x is null or undefined.
  StringBuffer& append(const platform::Value& x);
  StringBuffer& println(const platform::Value& x = platform::Value());
  std::string toString() const;
  int length() const { return static_cast<int>(buf.length()); }
  // Characters [start, end): negatives count as 0, positions past the end as
  // the end, and the two are swapped when start > end.
  std::string substring(int start = 0, int end = kMaxInt) const;
  // len characters from start; a negative start counts back from the end.
  std::string substr(int start = 0, int len = kMaxInt) const;
  void clear();

  platform::ByteArray buf;
};

}  // namespace tarvine
