/*
 * Swaps a screenplay's music id and restores it; back depends on an earlier run, which alone
 * captures the replaced id.
 */
#include "engine/player/EditBgMusicOperation.h"

#include "engine/player/OperationType.h"
#include "engine/player/Screenplay.h"

namespace tarvine {

EditBgMusicOperation::EditBgMusicOperation(std::string newId) : mNew(std::move(newId)) {
  mType = OperationType::EDIT_BG_MUSIC;
}

int EditBgMusicOperation::run(Screenplay& screenPlay) {
  // No music is remembered as an empty id.
  mOld = screenPlay.bgMusic().value_or("");
  screenPlay.changeBgMusic(mNew);
  return Operation::run(screenPlay);
}

void EditBgMusicOperation::back(Screenplay& screenPlay) {
  screenPlay.changeBgMusic(mOld);
}

// Sets the music without recording or touching mOld.
void EditBgMusicOperation::apply(Screenplay& screenPlay) {
  screenPlay.changeBgMusic(mNew);
}

void EditBgMusicOperation::dispose() {
  mOld.clear();
  mNew.clear();
  Operation::dispose();
}

}  // namespace tarvine
