#pragma once
// The change of a film's background music: run sets the new music id and
// remembers the one it replaced; back sets the old one again.

#include <string>

#include "engine/player/Operation.h"

namespace tarvine {

class EditBgMusicOperation : public Operation {
 public:
  explicit EditBgMusicOperation(std::string newId);

  // Remembers the screenplay's music, sets the new one, records the operation.
  int run(Screenplay& screenPlay) override;
  void back(Screenplay& screenPlay) override;
  void apply(Screenplay& screenPlay) override;
  // The two ids become "", then the base dispose.
  void dispose() override;

  const std::string& newId() const { return mNew; }
  const std::string& oldId() const { return mOld; }

 private:
  std::string mNew;
  std::string mOld;
};

}  // namespace tarvine
